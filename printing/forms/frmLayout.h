// frmLayout: the print-options dialog "Page Layouts": print options of graphs
// (Graphs tab) and tables (Tables tab), the page margins (Margins tab), and the
// Worksheets and Power Charts tabs, which this program never shows.
//
// The dialog edits a PrintOptions value that its caller keeps: the controls
// start from the value; OK writes the controls into the value and saves it to
// the store; Cancel leaves the value alone, except for a dialog asked to stay
// loaded (keep-loaded bit), whose Cancel reloads the value from the store so
// that the print code reads the stored options.
//
// The tab request (tag): bits 0-7 the usable tabs (bit i = tab i), bits 8-11
// the tab shown plus 1, bit 12 keep-loaded. The openers pass 273 (page layout
// of a graph window), 4369 (its print), 281 (print current graph), 4626
// (tables). Help topics 21610, 21620, 21630, 21640, 21650 by tab.
#pragma once

#include "app/HelpTopic.h"
#include "printing/PrintOptions.h"

#include <QDialog>
#include <QHash>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;
class QTabWidget;
class QToolButton;
class QListWidget;

class frmLayout : public QDialog {
    Q_OBJECT
public:
    enum Tab {
        GraphsTab = 0,
        TablesTab = 1,
        WorksheetsTab = 2,
        PowerChartsTab = 3,
        MarginsTab = 4
    };

    // The dialog over the caller's options value (not owned; it must outlive
    // the dialog), configured by the tab request. sortOrder is the result
    // order of the graphs printed (0 adverse-event major, else drug major): it
    // names what "Isolate" keeps apart, and a kept dialog's Cancel reloads the
    // options for it.
    frmLayout(PrintOptions& options, int sortOrder, int tag, QWidget* parent = nullptr);

    [[nodiscard]] int tag() const { return m_tag; }
    [[nodiscard]] bool keepLoaded() const { return m_keepLoaded; }
    // The help topic of the tab shown.
    [[nodiscard]] HelpTopic helpTopic() const;

    // Opens the graphs-per-page dialog (set by the graph print code; without
    // one the button does nothing).
    static void setGraphicalLayoutOpener(void (*opener)(QWidget* parent));

    // While true, a click on "Screen Safe" does not rebuild the font list.
    bool Loading = false;

protected:
    [[nodiscard]] bool eventFilter(QObject* watched, QEvent* event) override;
    // The window goes (OK, Cancel, Escape): a box that loses the keys as it
    // closes is not checked any more.
    void done(int result) override;
    void showEvent(QShowEvent* event) override;

private slots:
    void cmdOK_Click();
    void cmdCancel_Click();
    void cmdHelp_Click();
    void cmdGraphicalLayout_Click();
    void chkPlotSafe_Click();
    void chkMultiplePerPage_Click();
    void tabLayout_Click();

private:
    // The controls, tab by tab, then the buttons; then their handlers connected.
    void build();
    [[nodiscard]] QWidget* buildGraphsTab();
    [[nodiscard]] QWidget* buildTablesTab();
    [[nodiscard]] QWidget* buildWorksheetsTab();
    [[nodiscard]] QWidget* buildPowerChartsTab();
    [[nodiscard]] QWidget* buildMarginsTab();
    [[nodiscard]] QGroupBox* orientationFrame(int index);
    [[nodiscard]] QHBoxLayout* buildButtons();
    void connectControls();
    void activate();
    void showOptions(); // the value into the controls
    void readOptions(); // the controls into the value
    void optOrient_Click(int index);
    void imgOrient_Click(int index);
    void imgTableNum_Click(int index);
    void marginLostFocus(QLineEdit* box);
    // True when the box takes its text (which is then remembered as the box's last
    // value); else says why, puts the last value back and gives false.
    bool checkBox(QLineEdit* box);
    void rememberBoxes(); // the number boxes' texts as their last values
    void DrawMarginPages();
    static void fillCombo(QComboBox* combo, const Print::FontList& list);
    [[nodiscard]] static Print::FontList listOf(const QComboBox* combo);

    PrintOptions& options;
    int m_sortOrder = 0;
    int m_tag = 0;
    bool m_keepLoaded = false;
    int PowerOrient = 1, WorkOrient = 0, TableOrient = 0;
    QHash<QLineEdit*, QString> lastTaken; // each number box's last value it took
    bool refusedJustNow = false;          // a box refused its text in the event under way
    bool telling = false;                 // a refusal is on the screen
    bool leaving = false;                 // the window is closing

public:
    // Controls, named as their objectName.
    QTabWidget* tabLayout;
    QComboBox* cboPlotFont;
    QCheckBox* chkPlotSafe;
    QCheckBox* chkIncludeTitles;
    QCheckBox* chkFixHoriz;
    QCheckBox* chkFixVert;
    QCheckBox* chkPlotInColor;
    QCheckBox* chkIsolateCon;
    QCheckBox* chkLocationLegend;
    QSlider* sldSymbol[1];
    QSlider* sldLine[2];
    QRadioButton* optYScaling[3];
    QRadioButton* optYOffset[3];
    QPushButton* cmdGraphicalLayout;
    QComboBox* cboTableFont;
    QLineEdit* txtFontSize;
    QSpinBox* updTableFontSize;
    QRadioButton* optOrient[6];
    QToolButton* imgOrient[6];
    QCheckBox* chkLockColumn;
    QRadioButton* optFootnotes[2];
    QRadioButton* optPageSequence[2];
    QToolButton* imgTableNum[2];
    QFrame* shpOptFocus[2];
    QComboBox* cboWorkFont;
    QCheckBox* chkMultiplePerPage;
    QCheckBox* chkIsolateWrkCon;
    QComboBox* cboPowerFont;
    QCheckBox* chkPowerSafe;
    QCheckBox* chkShowPowerGrid;
    QCheckBox* chkIsolatePowerCon;
    QCheckBox* chkPowerInColor;
    QPushButton* cmdPowerLayout;
    QLabel* picLayout[2];
    QLineEdit* txtPortMargin[4];
    QLineEdit* txtLandMargin[4];
    QListWidget* lstCon;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;
    QPushButton* cmdHelp;
};
