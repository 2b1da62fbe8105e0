// frmTimeChild: the time-series and scatter-plot window, a child of the main
// window showing one plot document: the title and user text on top, the plot
// (drawn into a cached picture), the off-scale list, and the two legend lists
// of the left-axis and right-axis series with their marker strips. No menu
// opens it: the view dispatcher (MainTravenor::ShowPlotWindow) makes it
// through the factory RegisterTimeSeriesWindow() installs.
//
// The legend lists mirror the document: row r of list s is line r + 1 of side
// s, and after every command the lists' counts equal the side counts and the
// axes' line numbers.
#pragma once

#include "app/HelpTopic.h"
#include "app/forms/MdiChildMenus.h"
#include "app/forms/TimeSeriesWindow.h"
#include "timeseries/model/PlotDocument.h"
#include "timeseries/model/PlotDocumentStore.h"
#include "timeseries/operations/TimeChildLayout.h"

#include <QHash>
#include <QImage>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>

class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QMdiArea;
class QMenu;
class QPlainTextEdit;
class QScrollBar;
class QStringListModel;
class TimePlotPicture;

class frmTimeChild : public QWidget, public TimeSeriesWindow, public MdiChildMenus {
    Q_OBJECT
public:
    explicit frmTimeChild(QWidget* parent = nullptr);
    ~frmTimeChild() override;

    // --- what the dispatcher uses (TimeSeriesWindow) ---
    [[nodiscard]] QWidget* widget() override { return this; }
    void setCongraph(bool on) override;
    [[nodiscard]] bool Congraph() const { return Document.ConGraph; }
    void setMajorItem(const QString& item) override;
    [[nodiscard]] QString MajorItem() const override { return Document.MajorItem; }
    void setScatterGraph(bool on) override;
    [[nodiscard]] bool ScatterGraph() const override { return Document.PlotInfo.ScatterGraph; }
    void setScatterConGraph(bool on) { Document.PlotInfo.ScatterConGraph = on; }
    [[nodiscard]] bool ScatterConGraph() const { return Document.PlotInfo.ScatterConGraph; }
    // Stored as the scatter X adverse event or drug by ScatterConGraph now.
    void setScatterMajorItem(const QString& item);
    [[nodiscard]] QString ScatterMajorItem() const;
    void SetCaption() override;
    void Add(QString& itemSpec) override;
    [[nodiscard]] bool GetMajor() override;
    // Reads a saved plot into the window; false (after the corrupt-file
    // message, the window unchanged) when the file cannot be read.
    [[nodiscard]] bool OpenFile(const QString& file) override;

    // Re-reads ("Database": every line from the study; "Dates": after a change
    // of date selections; other texts read nothing), takes the axis settings
    // axes when given (the Plot Options dialog's), rescales and redraws. False
    // when the study check stopped a "Database" refresh (the plot is left as
    // it was, not redrawn) or a read failed (told once, the plot left as it
    // was).
    bool RefreshView(const QString& what, const PlotInfo* axes = nullptr);
    // The layout pass (also asked for by other code after a change).
    void Form_Resize();
    // Redraws the plot into its picture (nothing while minimised).
    void Form_Paint();

    // --- series ---
    void AppendLine(const QString& constituentName, const QString& wellName);
    void RemoveLine(int row, int side);
    void DeleteSelectedLines(int side);
    // The legend's drag: moves a series, which becomes the one selected
    // series of both lists, current in its list, and that list the active one.
    void MoveLine(int fromRow, int fromSide, int toRow, int toSide);
    void FillLegendLists();
    // Adds series picked in the selection dialog, or gives the selected series
    // the picked item (replaceSelected; bothSides: of both lists).
    // help: the topic F1 in the picker opens; None: that of Insert Series, or
    // of Set Wells / Set Constituents when replacing.
    void AddSeries(bool replaceSelected, bool bothSides, HelpTopic help = HelpTopic::None);
    // The single pickers of the major item: the picked name or "". help: the
    // topic F1 in the picker opens (the section of the command that asks).
    [[nodiscard]] QString PickConstituent(
        const QString& currentName, const QString& caption, HelpTopic help);
    [[nodiscard]] QString PickWell(
        const QString& currentName, const QString& caption, HelpTopic help);

    // True when closing would lose something: a plot without a file that has
    // a series; one with a file that differs from it and from the plot as it
    // was opened (compared by the document code).
    [[nodiscard]] bool DocumentChanged() const;
    // Save (Save As without a file name) and Save As; true when written.
    bool mnuSave_Click();
    bool mnuSaveAs_Click();
    // Asks for a file and writes the document there; true when written.
    [[nodiscard]] bool SaveDocumentAs();

    // The series options of the legend's popup (false) and Edit menu (true).
    void ToggleRegressionLine(bool bothLists);
    void SetSeriesDates(bool bothLists);
    void SetSeriesSymbol(bool bothLists);
    void SetSeriesColour(bool bothLists);
    // The regression summary and the sample view in the record picker.
    void mnuSummary_Click();
    void mnuPopPickSamples_Click();
    // Plot Options opened with a mode value (page mask + 256 x page code), on
    // a copy of the plot's settings.
    void OpenPlotOptions(int tag);
    void mnuOptions_Click();
    void mnuManualOutliers_Click();
    void mnuPageLayout_Click();
    void mnuPrint_Click();

    // The record picker that shows a table and hands back its edits in it:
    // true after OK. Set by the program's wiring (tests set their own);
    // without one the summary and the sample view show nothing.
    using RecordPicker = std::function<bool(MemoryRecordset& rows, const QString& caption,
        const QString& instructions, HelpTopic help)>;
    static void setRecordPicker(RecordPicker picker);
    // Page Layouts words its captions by the sort order of the result window
    // activated last in this window's area; the program's wiring has it follow
    // the main window's area, so that the order outlives the last result
    // window there.
    static void followResultWindows(QMdiArea* area);
    // Tests choose the symbol instead of the Select Symbol dialog: the code, or
    // nothing for Cancel. Empty: the dialog.
    using SymbolChooser = std::function<std::optional<qint16>(qint16 initial)>;
    static void setSymbolChooser(SymbolChooser chooser);
    // Saving the document, as the document code provides it; the close
    // question uses them. Unset: nothing is saved (the window stays open).
    void setSaveHooks(std::function<bool()> save, std::function<bool()> saveAs);
    // The print command (Ctrl+P); set by the printing code.
    void setPrintHook(std::function<void()> print) { printHook = std::move(print); }
    // Where popups are shown; tests record them instead.
    void setPopupShower(std::function<void(QMenu*, const QPoint&)> shower);

    [[nodiscard]] QList<QMenu*> childMenus() const override;
    [[nodiscard]] QAction* action(const QString& name) const { return actions.value(name); }

    // --- state (read by tests and the other window code) ---
    PlotDocument Document;
    std::array<int, 2> VisibleRows {0, 0};
    double LegendItemHeight = 0; // twips
    bool PopupReady = true;
    std::array<int, 2> CurrentLine {0, 0};
    int DragRow = 0;
    int DragSide = 0;
    int DropRow = 0;
    int ActiveLegend = 0;
    int NextSeriesNumber = 1;
    bool ScrHorHasFocus = false;
    bool ScrVertHasFocus = false;

    // The Edit-menu and popup commands of the legend.
    void mnuEmptyAdd_Click();
    void mnuSetMajor_Click();
    void mnuEdit_Click();
    void mnuView_Click();
    // View Samples and View Summary: enabled while a legend lists a series.
    void UpdateViewItems();
    void UpdateLegendMenus();
    void SetLegendSelection(int side, bool selected);

    // The legend's mouse handlers (x, y in twips relative to list index; button
    // 1 left, 2 right); Shift+F10 calls the release with the right button.
    void lstLegend_MouseDown(int index, int button, double x, double y);
    void lstLegend_MouseMove(int index, double x, double y);
    // True when the release ended a drag that moved a series.
    bool lstLegend_MouseUp(int index, int button, double x, double y);
    // The plot's right click, x and y in the plot's scale (plot area 0..1).
    void picMem_MouseUp(int button, double x, double y);
    // Shift+F10: the popup of the active list's current entry.
    void ShiftF10();

    // The designed size: a new window opens at it in the main window.
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    [[nodiscard]] bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The key is the shortcut of an item the window's menus show (the Edit
    // menu of series only while the plot shows it).
    [[nodiscard]] bool MenuKey(const QKeyEvent& key) const;
    // The plot and its legend as they stand, to put back after a failed read.
    struct Snapshot {
        PlotDocument document;
        int nextSeriesNumber = 1;
        std::array<QList<QPair<QString, bool>>, 2> entries; // text, selected
        std::array<int, 2> current {-1, -1};
    };
    [[nodiscard]] Snapshot TakeSnapshot() const;
    void Restore(const Snapshot& snapshot);

    void Form_Load();
    void BuildMenus();
    void BuildDocumentMenus();
    [[nodiscard]] bool SaveTo(const QString& path);
    [[nodiscard]] QList<QPair<int, int>> SelectedLines(bool bothLists) const;
    [[nodiscard]] PlotLine* StartLine();
    QAction* addItem(QMenu* menu, const char* name, const QString& caption, HelpTopic help,
        std::function<void()> handler);
    void ApplyLayout();
    void RefreshSeries(const QList<int>& sides);
    void ShowOffScale(const QStringList& entries);
    void UpdateEditMenus();
    // Shows the Edit menu of a plot with series (else that of an empty plot)
    // and hides the other.
    void ShowSeriesEditMenu(bool series);
    void RefreshStrip(int side);
    bool LoadLine(int side, int number, bool reload, QString* error);
    [[nodiscard]] bool LoadAll(QString* error);
    void ReportFailure(const QString& text);
    // The study check before a command that reads the study
    // (StudyChecks::CheckPlotSite): true stops the command. A plot attached
    // to the open study on the way has its Database menu available at once.
    bool CheckSite(const QString& purpose);
    // The Database menu is available while the plot belongs to the open study.
    void UpdateDatabaseMenu();
    [[nodiscard]] int RowHeightPixels() const;
    void txtUserText_Change();
    // Cuts the text box to the characters the document keeps
    // (PlotDocument::UserTextWidth): what was just typed or pasted past them
    // goes, so that the box never shows more than is saved. True when it cut.
    bool KeepUserTextWidth();
    struct UserTextMeasure {
        int Lines = 1;         // lines the text wraps to in the box
        double LineHeight = 0; // twips: a line's share of the box's height for them all
    };
    [[nodiscard]] UserTextMeasure MeasureUserText(const QString& text, double width);
    void txtTitle_Change();
    [[nodiscard]] bool QueryUnload();
    // Makes this plot the active one of its area, restored when minimised.
    void BringForward();
    // Shows caption as the window's title, with ":2", ":3"... when another
    // plot of the same area already shows it, so that each plot has a name
    // of its own.
    void ShowCaption(const QString& caption);
    void mnuShowRegression(int side);
    [[nodiscard]] QString LegendEntryText(const PlotLine& line) const;
    // The picker's names, trimmed; none when the user cancelled. preselection
    // is the adverse event the adverse-event picker selects when it opens.
    [[nodiscard]] QStringList readPicks(bool constituents, bool single, const QString& caption,
        const QString& preselection, HelpTopic help);
    // The steps of AddSeries, on the legend s0 active when it began.
    // PickSeriesNames: the names picked (none when the user cancelled);
    // nothing when there is no series to replace.
    [[nodiscard]] std::optional<QStringList> PickSeriesNames(
        int s0, bool replaceSelected, HelpTopic help);
    // Gives the selected series of list s0 (bothSides: of both lists) the
    // picked name; a failed read puts the plot back as it was.
    void ReplaceSelectedSeries(int s0, const QString& name, bool bothSides);
    // Inserts the series picked before list s0's current line (after its
    // last when none); a failed read puts the plot back as it was.
    void InsertSeries(int s0, const QStringList& names);
    // Makes the series of the rows made for them from p on and reads their
    // samples; a name the reader does not know gives its row up. The failure
    // that stopped it, null when none.
    [[nodiscard]] QString FillInsertedSeries(int s, int p, const QStringList& names);

    QLineEdit* txtTitle = nullptr;
    QPlainTextEdit* txtUserText = nullptr;
    QFrame* picView = nullptr;
    TimePlotPicture* picMem = nullptr;
    QScrollBar* scrHor = nullptr;
    QScrollBar* scrVert = nullptr;
    QFrame* shpCorner = nullptr;
    std::array<QListWidget*, 2> lstLegend {};
    QLabel* lblOffScale = nullptr;
    QComboBox* cboOffScale = nullptr;
    QStringListModel* offScaleModel = nullptr;
    QWidget* picScroll = nullptr;

    QMenu* mnuEditEmpty = nullptr;
    QMenu* mnuEdit = nullptr;
    QMenu* mnuView = nullptr;
    QMenu* mnuPopup = nullptr;
    QMenu* mnuEmpty = nullptr;
    QHash<QString, QAction*> actions;
    QList<QMenu*> documentMenus; // File, then Database, Settings, Window, Help

    PlotDocumentStore::OpenedState opened; // the document file as OpenFile read it
    TimeChildLayout::Controls geometry;
    bool loaded = false;
    bool layingOut = false;
    bool settingTitle = false;
    QString ownCaption; // the caption before ShowCaption told it apart
    std::function<bool()> saveHook;
    std::function<bool()> saveAsHook;
    std::function<void()> printHook;
    std::function<void(QMenu*, const QPoint&)> popupShower;
};

// Registers the window's factory with the view dispatcher.
void RegisterTimeSeriesWindow();
