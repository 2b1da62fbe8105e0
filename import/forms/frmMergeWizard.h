// frmMergeWizard: the "Merge Data" window. The user chooses a text file, sees
// each line cut into the five fields of the current merge format with the
// merge's verdict on it, sets the format (segmentation, delimiter, date format,
// the fields' places, by the controls or by dragging in the preview headings),
// saves or restores it as a format file and merges the file into the study.
//
// The format edited is the shared CurrentMergeFormat(), restored from the
// settings store when the window opens and saved there by the Close button.
// What the window sets itself on recognising a file (the program's own
// export) is in force for that file alone (MergeFileSetup): the user's own
// format is what comes back with the next file and what is saved and kept;
// section "DataFormat" also keeps the window's place (MergePos), the split
// sizes (SplitSize) and the format file in use (Name).
//
// Where the store keeps no date format of the user's, the window starts in
// the desktop's date order, and Merge asks about a file whose dates read two
// ways in it (DateOrderLook); Close then keeps the format without that order,
// so that it is never taken for the user's choice. An entry the user picks
// in the box, the one shown included, is their choice. What the user answers
// at Merge (the dates' order, how the counts are read) is the file's alone:
// kept with the merge for its continuation files, and put in force again
// when one of them is chosen.
#pragma once

#include "app/HelpTopic.h"

#include "import/FileAnswers.h"
#include "import/MergeColumnModel.h"
#include "import/MergeFileSetup.h"
#include "import/clsMergeFormat.h"
#include "import/forms/MergePreviewGrid.h"

#include <QPointer>
#include <QWidget>

namespace DateOrderLook {
struct Reading;
struct Tally;
} // namespace DateOrderLook
class MergePreviewModel;
class MergeRunner;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStatusBar;

class frmMergeWizard : public QWidget {
    Q_OBJECT
public:
    static constexpr HelpTopic kHelpContext
        = HelpTopic::MergeData; // the help page of Database > Merge Data

    // Opens the window (restoring the format and the window's settings);
    // mainWindow, when given, is the window it is centred over the first time.
    explicit frmMergeWizard(QWidget* mainWindow = nullptr);
    ~frmMergeWizard() override;

    // The open study the Merge button merges into (not owned; may be null).
    void setMyDB(MergeRunner* NewDBWrapper) { myDB = NewDBWrapper; }

    // Opens the one wizard beside the main window, disables the main window and
    // returns when the wizard has closed. Returns at once when a wizard is
    // already open (it is brought forward instead).
    static void ShowAndWait(MergeRunner* study, QWidget* mainWindow);
    // The open wizard, or null.
    [[nodiscard]] static frmMergeWizard* instance();
    // Brings the open wizard forward and gives it the focus; nothing when none is open.
    static void ActivateWizard();

    // Read-only access for the window's users and tests.
    [[nodiscard]] const MergeColumnModel& columns() const { return cols; }
    [[nodiscard]] MergePreviewModel* previewModel() const { return preview; }
    [[nodiscard]] MergePreviewGrid* grid() const { return tdgView; }
    [[nodiscard]] QString formatFileName() const { return FormatFileName; }
    [[nodiscard]] bool isAltered() const { return Altered; }
    [[nodiscard]] QString statusText() const;

    // Column edits as the preview's headings make them (the mouse handlers call
    // these; so can tests): a press and a release of a mouse button over a
    // heading, a double click, a column sized or moved.
    void headingPressed(Qt::MouseButton button, const MergePreviewGrid::Hit& hit);
    void headingReleased(Qt::MouseButton button, const MergePreviewGrid::Hit& hit);
    void insertColumnAt(int modelColumn);
    void columnResized(int modelColumn, double cells);
    void columnMoved(int modelColumn, int newPosition);
    // Grid index of a preview model column (-1 for none).
    [[nodiscard]] int gridIndexOf(int modelColumn) const;

protected:
    void closeEvent(QCloseEvent* event) override;
    [[nodiscard]] bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // ---- commands ----
    void cmdSelect_Click();
    void cmdMerge_Click();
    void cmdOK_Click();
    void cmdSaveSettings_Click();
    void cmdRestoreSettings_Click();
    void cmdHelp_Click();
    void optSeg_Click();
    void cboDelimiter_Change();
    void cboDateFormat_Click();
    void cboNumberLanguage_Click();
    // The user picked an entry of the date or the Numbers box (part: an
    // OwnCsvExport::Part), the one shown included: that part is their choice.
    void PickedInTheBox(int part);
    // The Numbers list at least as wide as its chosen entry's text.
    void fitNumberLanguage();
    // After the window grew: moves it left as far as its frame now runs past
    // both rightEdge (where it ended before) and the screen's right edge.
    void keepOnScreen(int rightEdge);
    void chkHideSettings_Click();
    // Sets the format from the file at path when it is the program's own CSV
    // export (OwnCsvExport), and says so in the status bar.
    // Any other file brings the user's own format back.
    void TakeOwnExportFormat(const QString& path);
    // Puts in force what held for the file that the file at path continues
    // (a continuation file the study's merge log names), as the file's own.
    void TakeFileAnswers(const QString& path);
    // What of the format in force is the chosen file's own reading, kept with
    // its merge for the continuation files it makes: the parts answered for
    // it, and a date order its dates told (looked: what they were read by).
    [[nodiscard]] FileAnswers AnswersToKeep(
        const DateOrderLook::Reading& looked, const DateOrderLook::Tally& dates) const;
    // Whether the format's date order is the one every date of an older
    // export (dates not year first) was read for, set from the file.
    bool olderExportDatesRead() const;
    // The status bar's note on the parts of the format set from the file, or
    // taken from the file it continues.
    void UpdateOwnExportNote();
    // The user's own format (MergeFileSetup::own).
    [[nodiscard]] clsMergeFormat OwnFormat() const;
    // Whether the settings store holds a date format of the user's own.
    [[nodiscard]] bool DateFormatStored() const;
    // Keeps the stored format without its date format, the date order having
    // been the desktop's start rather than the user's: the next opening starts
    // in the desktop's order again.
    void ForgetStartDateFormat() const;
    // Puts fmt in force, as the program sets it, and shows it.
    void ApplyFormat(const clsMergeFormat& fmt);
    // The delimiter box refused a text: says what a delimiter is.
    void TellDelimiterRule();

    // ---- format <-> controls ----
    void InitFormatControls();
    void SetControlsFromFormat(const clsMergeFormat& fmt);
    void GetFormatFromControls(clsMergeFormat& fmt, bool Reverse) const;
    [[nodiscard]] bool LoadFormatFile(const QString& path);
    void CheckFormatAltered();
    void UpdateFormatStatus();

    // ---- the preview ----
    void showColumns(); // columns -> preview model and grid
    void recut();       // format -> every row cut again when shown
    void postRebuild(); // rebuild after a column edit, once the event is over
    void rebuildFromColumns();
    void layOut();
    [[nodiscard]] double twipsPerPixel() const;
    void saveWindowSettings();
    void buildControls();
    // The wizard's parts, made in the order the keys go through them.
    void buildPreview();
    void buildFileRow();
    void buildFormatSettings();
    void buildSegmentationStyle();
    void buildDateFormat();
    void buildNumbers();
    void buildButtons();
    void buildStatusBar();
    void connectControls();

    [[nodiscard]] QString settingsName() const;

    // Controls.
    QFrame* picView = nullptr;
    MergePreviewGrid* tdgView = nullptr;
    QLabel* lblFile = nullptr;
    QLineEdit* txtFileName = nullptr;
    QPushButton* cmdSelect = nullptr;
    QGroupBox* fraFormat = nullptr;
    QGroupBox* fraSegStyle = nullptr;
    QRadioButton* optSeg0 = nullptr;
    QRadioButton* optSeg1 = nullptr;
    QComboBox* cboDelimiter = nullptr;
    QGroupBox* fraDate = nullptr;
    QLabel* lblDateFormat = nullptr;
    QComboBox* cboDateFormat = nullptr;
    QGroupBox* fraNumbers = nullptr;        // the language the file writes its numbers in
    QComboBox* cboNumberLanguage = nullptr; // item data: the locale name, empty for the desktop's
    QPushButton* cmdSaveSettings = nullptr;
    QPushButton* cmdRestoreSettings = nullptr;
    QPushButton* cmdMerge = nullptr;
    QPushButton* cmdOK = nullptr;
    QCheckBox* chkHideSettings = nullptr;
    QPushButton* cmdHelp = nullptr;
    QStatusBar* sbrStatus = nullptr;
    QLabel* sbrStatusPanel = nullptr;
    QLabel* lblOwnExport = nullptr; // the format was set from the program's own export

    // State.
    MergeColumnModel cols;
    MergePreviewModel* preview = nullptr;
    MergeRunner* myDB = nullptr;
    QPointer<QWidget> mainWindow;
    QString DataFileName;
    QString FormatFileName;
    clsMergeFormat m_InitialFormat;
    clsMergeFormat m_LoadedFormat;
    MergeFileSetup fileSetup; // what is set from the chosen file, beside the user's format
    clsMergeFormat
        m_Shown; // the format in force as last set or seen: a change from it is the user's
    bool FormatFileLoaded = false;
    // The date format is the user's: restored, or chosen in the box. Where
    // nothing was restored the window starts in the desktop's order, which
    // reads a date such as 01.03.2019 for no file in particular.
    bool dateOrderChosen = false;
    FileAnswers continued; // what held for the file the chosen file continues
    bool merging = false;  // a merge runs: the wizard stays until it ends
    bool Altered = false;
    bool AlteredWhenOpened = false;
    bool Loading = true;
    bool UpdatingControls = false;
    bool rebuildPosted = false;
    QString StartFolder;
    std::vector<int> modelToGrid; // grid index of each preview model column
    int DownColumn = -1;          // column number, or character position, of a drag's press
    int DownHeadLine = -1;        // heading line of that press
    int dragPointer = 0;          // 9 a delimited name drag, 10 a fixed-width drag, else 0
};
