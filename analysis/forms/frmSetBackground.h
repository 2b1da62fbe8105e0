// frmSetBackground: "Set Time Windows", the modal window in which the user
// gives the drugs of the open study their time windows, in two lists (the
// intra-drug list and the background list of the inter-drug analysis), and
// sets the study's background settings: whether background windows end at the
// latest report, and the date after which reports are left out.
//
// The lists, their selections and the update live in TimeWindowEditor; the
// window reads its controls, calls it and shows the result. The date boxes
// follow the row chosen, but dates typed there and not yet applied stay when
// the rows change (Select All, a click, the other list) until Update Selected
// Drugs gives them to the rows then selected, or OK asks about them. Nothing reaches the
// study before OK (or Yes to the close question), and then everything goes in
// one transaction; a failure leaves the window open with the user's dates. The
// two display colours are kept in the settings store on every close.
#pragma once

#include "analysis/TimeScale.h"
#include "analysis/TimeWindowDates.h"
#include "analysis/TimeWindowDrawing.h"
#include "analysis/TimeWindowEditor.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableView;
class DrawingSurface;
class TimeWindowGridModel;
class clsDB32API;

class frmSetBackground : public QDialog {
    Q_OBJECT
public:
    // Loads the lists and settings of db (the open study, not owned);
    // DatabaseError when the study cannot be read.
    explicit frmSetBackground(clsDB32API* db, QWidget* parent = nullptr);
    // Unloads the help balloon also when the window goes without closing.
    ~frmSetBackground() override;

    // Closing asks "Time Window" after real changes; Yes saves, and a failed
    // save keeps the window open. Every close keeps the colours and unloads the
    // help balloon.
    void done(int result) override;

    // A window date box that holds neither nothing nor a date: says so ("Date
    // format is invalid.  Please re-enter the start date in the format
    // mm/dd/yyyy.") and puts the focus back into it. False when it complained.
    // No control of the window calls it.
    [[nodiscard]] bool CheckWindowDateFormat(int index);
    // Shows the dates of the shown list's active grid row again (from row 1
    // on the intra list); nothing while the window writes its own boxes. No
    // control of the window calls it.
    void RefreshCurrentDates();

protected:
    [[nodiscard]] bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    using List = TimeWindowEditor::List;

    void buildControls();
    // The steps of buildControls, in this order.
    void makeDateControls();
    void makeGrid();
    void makeBackgroundControls();
    void makeButtons();
    void layOutControls();
    void connectControls();
    void Form_Load();
    void Form_Unload();
    // True when the window may close (after the close question).
    [[nodiscard]] bool Form_QueryUnload();
    [[nodiscard]] bool SaveTimeWindowSettings();
    [[nodiscard]] bool backgroundChanged() const;

    [[nodiscard]] List shownList() const;
    [[nodiscard]] TimeWindowLists::BoxDates boxDates() const;
    void LoadSampleDates();
    void RestoreGridSelection();
    void ReadGridSelection();
    void SelectAllRows(bool flag);
    void ShowRowDates(bool fromFirstRow);
    void rebuildBarScale();

    // Handlers.
    void optWells_Click();
    void cmdSet_Click();
    void cmdOK_Click();
    void cmdSelectAll_Click() { SelectAllRows(true); }
    void cmdDeselectAll_Click() { SelectAllRows(false); }
    void cmdRefresh_Click();
    void cmdRebuild_Click();
    void cmdHelp_Click();
    void chkShow_Click();
    void txtWindow_GotFocus(int index);
    // False when the box's text was refused (RefuseDate).
    [[nodiscard]] bool txtWindow_Validate(int index);
    void txtIgnoreAfter_GotFocus();
    // False when the box's text was refused (RefuseDate).
    [[nodiscard]] bool txtIgnoreAfter_Validate();
    // A box left holding a text that is no date keeps the focus with the text
    // selected, and the help balloon under it names the order a date is typed
    // in. (An emptied box gets its previous date back.)
    void RefuseDate(QLineEdit* box);
    // True while the focus passes through box on its way back to another,
    // refused box: that passing is no leaving of box.
    [[nodiscard]] bool refocusing(QObject* box) const;
    void picMaster_Paint();
    void picMaster_MouseDown(const QPoint& at);
    void picColor_Click(int index);
    bool gridKeyUp(int key);
    // Paints one of the pictures (timeline, year scale, swatch) through the
    // drawing surface.
    void paintPicture(QWidget* picture);
    void drawBar(DrawingSurface& canvas, int listRow, bool hatched) const;

    clsDB32API* db;          // the open study, not owned
    TimeWindowEditor editor; // lists, selection and update
    TimeWindowGridModel* model = nullptr;
    TimeWindowDrawing::TimelinePicture timeline; // the timeline as last worked out
    TimeScaleTicks barScale;                     // the time bars' scale of the shown list
    qint32 DisplayPeriodColour = 16776960;       // 0x00BBGGRR, cyan
    qint32 TimeWindowColour = 65535;             // 0x00BBGGRR, yellow
    qint16 BackgroundTimeWindow = 0;             // the setting as loaded or saved
    qint16 SavedBackgroundTimeWindow = 0;        // at loading or the last save
    bool SavedIgnoreAfterChecked = false;        // chkIgnoreAfter at loading or the last save
    QString SavedIgnoreAfterText;                // txtIgnoreAfter at loading or the last save
    QString PreviousDateText;                    // a date box's date when it got the focus
    int ActiveDateBox = -1;                      // the window date box with the focus
    QObject* ClickedIntoBox = nullptr;           // a date box given the focus by a click
    QLineEdit* RefusedBox = nullptr;             // a refused date box taking its focus back
    bool EditorBusy = false;                     // the window writes its own boxes
    bool syncingSelection = false;               // the grid's selection is being set

    QLabel* lblWells = nullptr;
    QRadioButton* optWells[2] = {};
    QTableView* fpsTimebars = nullptr;
    QWidget* picMaster = nullptr;
    QCheckBox* chkShow = nullptr;
    QWidget* picRange = nullptr;
    QWidget* picColor[2] = {};
    QLabel* lblColor[2] = {};
    QLabel* lblWindow[3] = {};
    QLineEdit* txtWindow[3] = {};
    QPushButton* cmdSet = nullptr;
    QGroupBox* fraBackTime = nullptr;
    QRadioButton* optBackTime[2] = {};
    QLineEdit* txtAllData = nullptr; // txtAllData(1): the latest report date
    QCheckBox* chkIgnoreAfter = nullptr;
    QLineEdit* txtIgnoreAfter = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdSelectAll = nullptr;
    QPushButton* cmdDeselectAll = nullptr;
    QPushButton* cmdRefresh = nullptr;
    QPushButton* cmdRebuild = nullptr;
    QPushButton* cmdHelp = nullptr;
    QComboBox* cboCons = nullptr;
};
