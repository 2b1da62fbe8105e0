// clsDBWrapper: the owner of the open study's database object. It relays the
// object's progress events as its own signals (the program shows them in the
// progress window while one is loaded) and carries the database menu commands:
// each command opens the window that does the work and hands it the wrapper.
//
// The windows live in the forms libraries; this library names none of them.
// The program's command table reaches them (setCommandWindows), and the
// study-information dialog comes the same way (setDetailsDialog). A command
// without a window does nothing, and available() tells the menus to keep it
// disabled. Both are process-wide, so a temporary second wrapper (a new study
// made while one is open) finds the same windows.
#pragma once

#include "app/Command.h"
#include "app/HelpTopic.h"
#include "studydb/clsDB32API.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class clsDBWrapper : public QObject {
    Q_OBJECT
public:
    // How the commands reach their windows: whether a command has one, and
    // showing it for a wrapper (which the window keeps as its myDB and reaches
    // the study through as clsMyDB) until it has closed.
    struct CommandWindows {
        std::function<bool(Command)> has;
        std::function<void(Command, clsDBWrapper&)> open;
    };
    static void setCommandWindows(CommandWindows windows); // empty members unregister

    // A study's name, author and comment.
    struct StudyDetails {
        QString name;
        QString author;
        QString comment;
    };
    // Shows the study-information dialog modally, filled with `initial`, under
    // the help topic; the texts when closed with OK, no value otherwise.
    using DetailsDialog = std::function<std::optional<StudyDetails>(
        const StudyDetails& initial, HelpTopic helpContext)>;
    static void setDetailsDialog(DetailsDialog dialog); // empty unregisters
    [[nodiscard]] static bool hasDetailsDialog();

    // The windows of aliasing and record picking, for the windows library to
    // register; a missing one is as if the user had said no.
    struct AliasWindows {
        // The Yes / No / No to All question: answers 6 Yes, 7 No, 3 No to
        // All, 0 closed without an answer.
        std::function<int(const QString& title, const QString& text, bool offerNoToAll)>
            askYesNoAll;
        // The alias target chooser shown modally with the candidates (name,
        // ID): the chosen ID, no value for no choice.
        std::function<std::optional<qint32>(
            const QString& title, const QList<QPair<QString, qint32>>& targets)>
            chooseTarget;
        // The record picker shown modally on the rows under the help topic.
        std::function<void(MemoryRecordset& rows, HelpTopic helpContext)> pickRecords;
    };
    static void setAliasWindows(AliasWindows windows); // empty members unregister

    // Whether the command's window (or dialog) is there to carry it out; the
    // text form takes the command's text (Commands::text).
    [[nodiscard]] static bool available(Command command);
    [[nodiscard]] static bool available(const QString& command);

    explicit clsDBWrapper(QObject* parent = nullptr);
    // Drops both references, so the open study closes (and its backup goes).
    ~clsDBWrapper() override;

    bool MergeWizShowing = false; // true while the merge wizard of mnuMergeSampleData_Click is open

    // The open study's database object; empty when no study is open.
    [[nodiscard]] clsDB32API* clsMyDB() const { return myDB.get(); }
    // The same object, with its events connected to this wrapper. Setting it
    // sets clsMyDB too; an empty pointer closes the study unless another
    // reference keeps the object.
    [[nodiscard]] const std::shared_ptr<clsDB32API>& clsDB32() const { return db32; }
    void setClsDB32(std::shared_ptr<clsDB32API> database);

    // Makes the file the program's help file.
    void HelpFile(const QString& NewFile);
    // Asks for the merge wizard to get the focus; nothing when it is not shown.
    void ActivateWizard();
    // Offers the open study's alias targets for the source ("AE" or
    // "Constituents", "Drug" or "SamplePoints") in the chooser, titled
    // "Select Alias for " and the trimmed name; true with TargetID set when
    // one was chosen. No candidates: the message "There are no entries to
    // alias <name> to! " and false.
    [[nodiscard]] bool ChooseAliasTarget(
        const QString& TableName, const QString& SourceName, qint32 SourceID, qint32& TargetID);
    // The handlers of the study's new-name events: the Yes / No / No to All
    // question, and on Yes the chooser and the aliasing. A failure shows
    // "Database Error" and counts as No.
    void clsDB32_NewConstituent(
        const QString& strNewConstituentName, qint32 lngNewConstituentID, bool& NoToAll);
    void clsDB32_NewSamplePoint(
        const QString& strNewSamplePointName, qint32 lngNewSamplePointID, bool& NoToAll);
    // Shows the record picker on the rows under help topic 300000.
    void clsDB32_HandPickSamples(MemoryRecordset& rstSampleValues);
    // Fills the Null values of fields that must not be Null (required) by the
    // field's type: integers 0 (a field named exactly "Valence": Valence),
    // floating numbers 0, dates and times `now`, texts "". FixupIonsFields
    // does so for every row.
    static void FixupIonFields(
        QSqlRecord& row, qint16 Valence, const QDateTime& now = QDateTime::currentDateTime());
    static void FixupIonsFields(MemoryRecordset& rstIons, qint16 Valence,
        const QDateTime& now = QDateTime::currentDateTime());
    // Shows the command's window for this wrapper and returns once it has
    // closed; nothing when the command has none.
    void openWindow(Command command);

    // ---- database menu commands --------------------------------------------------
    void mnuAliasConstituents_Click();
    void mnuAliasSamplePoints_Click();
    void mnuCapitalize_Click();
    void mnuDeleteDBRecords_Click();
    void mnuEditDatabase_Click();
    // Creates a study: the save dialog (starting in File/FileOpenDir, else the
    // working folder), the study-information dialog, then the study is built
    // beside the chosen file and renamed over it only once it is whole, and
    // loaded into clsDB32. True when a study was created. Cancelling either
    // dialog leaves any existing file untouched. DatabaseError when the study
    // cannot be built or the chosen file is in use; nothing is then changed.
    bool mnuNewSite_Click();
    void mnuPrintDatabase_Click();
    void mnuSetAE_Click();
    void mnuSetBackgroundDrug_Click();
    void mnuSetComparatorDrug_Click();
    void mnuSetIntraDrug_Click();
    void mnuMergeSampleData_Click();
    // Edits the open study's name, author and comment in the study-information
    // dialog and saves them on OK, all three or none. A study that cannot take
    // them is told ("Database Error", naming the study and why) and the dialog
    // shows again with the texts the user gave, until they are saved or the
    // dialog is cancelled.
    void mnuDatabaseProperties_Click();

signals:
    // The database object's progress events, relayed with the cancel code by
    // reference (connect directly; an unhandled event keeps the code as given).
    void ProgressMessage(const QString& strStatusMessage, qint16& bCancelled);
    void AlertMessage(const QString& strStatusMessage, qint16& bCancelled);
    void InfoMessage(const QString& strStatusMessage, qint16& bCancelled);
    void PercentComplete(float Fraction, qint16& bCancelled);
    void CancelTooLate(const QString& strStatusMessage, qint16& bCancelled);
    // ActivateWizard was called.
    void wizardActivationRequested();
    // setClsDB32 has put another study in place, or none: what follows the
    // open study (a plot's Database menu) looks again.
    void studyChanged();

private:
    void newName(bool drug, const QString& name, qint32 id, bool& NoToAll);

    std::shared_ptr<clsDB32API> myDB; // clsMyDB: the open study
    std::shared_ptr<clsDB32API> db32; // clsDB32: the same object, events connected
};

// The program's one wrapper, made on first use: every part of the program
// reaches the open study as DBWrapper().clsMyDB().
clsDBWrapper& DBWrapper();
