// clsDB32API: the study database object. One instance stands for one open study
// file and is the only code that reads or writes it: connection and lifecycle,
// nested transactions, the study settings table with its option accessors, the
// identity record, time windows, the date range and the feature test.
//
// Members that find no open study return false or do nothing; failures of the
// data layer (a file that is not a study, a refused value) are thrown as
// DatabaseError. Every value from outside is bound as a parameter.
//
// Events are signals with the cancel code passed by reference: a handler
// connected directly (same thread) sets it to ask the raising operation to stop
// (0 go on, -1 cancelled, 1 cancelled keeping results, 2 cancelled undoing).
//
// A progress event (ProgressMessage, AlertMessage, InfoMessage, PercentComplete)
// is raised in the middle of the operation, often with a statement open or a
// transaction half done, and its handlers let the program's other events run
// (the progress window's Cancel, timers, window closes). For as long as one is
// being raised the object is busy: every member that would use or switch the
// study throws DatabaseError (StudyBusyText) instead, so nothing run meanwhile
// can reach the study under the operation.
#pragma once

#include "app/Command.h"
#include "import/MergeLineCutter.h"
#include "import/MergeStart.h"
#include "platform/Prompt.h"
#include "studydb/DatabaseError.h"
#include "studydb/DrugRole.h"
#include "studydb/FilteredReports.h"
#include "studydb/MemoryRecordset.h"
#include "studydb/RecordFilter.h"
#include "studydb/RecordListKeys.h"
#include "studydb/StudyContinuity.h"
#include "studydb/StudyLock.h"
#include "studydb/StudyReadFailure.h"
#include "studydb/TimeWindowRow.h"
#include "studydb/WriteDataSelection.h"
#include "studydb/backup/CommitMark.h"
#include "studydb/clsSite.h"
#include "studydb/merge/MergeLog.h"
#include "studydb/merge/MergeOverlap.h"
#include "studydb/merge/RecordsHeld.h"

#include <QDate>
#include <QHash>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class ChangeJournal;
struct sqlite3;

class ImportTextReader;
class RecordSample;
struct MergeRoad;
class QIODevice;
class SqliteStatement;
class clsMergeFormat;
struct BatchAddState;
struct BatchNamedRow;
struct BatchReportRow;

class clsDB32API : public QObject {
    Q_OBJECT
public:
    // The study connection's commit hook, which notes its own commits so that
    // they are never taken for another program's (StillAtItsPath). SQLite
    // keeps one commit hook a connection: code that sets its own on the
    // connection calls this from it, with the pointer sqlite3_commit_hook
    // returned.
    [[nodiscard]] static int NoteOwnCommit(void* study);
    // What a refusal of a study whose file has no name left (another file
    // moved over it, or it went to another disk) tells the user to do, after
    // a blank.
    [[nodiscard]] static QString NoNameLeftAdvice();

    explicit clsDB32API(QObject* parent = nullptr);
    // Deletes the study's own backup (StudyBackup) when the study file still
    // exists, then closes the study. An object that never took the study's lock
    // leaves the backup alone: it belongs to whoever holds the study.
    ~clsDB32API() override;

    // Whether the open study can be used: status 0 when it can; -1 when no
    // study is open or its file is no longer the study at its path (deleted,
    // moved or replaced: the open file would still answer, so the path
    // decides; or overwritten in place, see StillAtItsPath); -3 when
    // a probe query fails, with SQLite's error code and message in ErrorNumber
    // and ErrorString (left as they are otherwise).
    void DBOK(qint16& DBOK, qint32& ErrorNumber, QString& ErrorString);

    // The identity record, refreshed from the settings table on every call
    // (DatabaseError when the study cannot be read: the record then stays as
    // it was). Called alone, it reads the study again.
    clsSite& Site();
    // The identity record as last read (its name as last read or saved),
    // without reading the study: what an error path names (its file name is
    // the one the object was given).
    [[nodiscard]] const clsSite& SiteAsRead() const { return site; }

    // Makes the object stand for NewStudyFile. A blank path keeps the study
    // already loaded. Switching to another file first deletes the open study's
    // backup and closes it. False for a blank path with nothing loaded and for a
    // missing file; DatabaseError for a file that cannot be opened as a study
    // (nothing is then left open).
    [[nodiscard]] bool LoadSite(const QString& NewStudyFile);
    // Takes over a lock already held on the study LoadSite is to open, so that
    // the study is not let go between the checks made under it and the
    // opening. A lock on any other file is released when the study opens.
    void AdoptLock(StudyLock&& held);
    // False when the file at the study's path is no longer the open study's
    // (replaced, moved or deleted since it was opened, or overwritten in place
    // by another program) or none is open.
    //
    // A file overwritten in place is the same file at the same name, so its
    // content tells: the study's own connection notes each of its commits and
    // rollbacks, and the file (its times of change, length and the header
    // bytes every commit changes, read through the lock) is compared with what
    // was seen after the connection's own last writes; where the connection
    // wrote meanwhile, SQLite's data version tells whether another program
    // wrote as well. A file changed by another (touched, its time set back or
    // forward, written through SQLite by another program) is still the study
    // while it keeps the study's identity, its change counter and its rows'
    // numbering going forward (StudyContinuity): the study goes on with it,
    // SQLite's cached pages read again. A file that does not (another study,
    // or an older copy of this one, copied onto it) is overwritten. Once
    // found, the study stays so until it is closed: every use of the study is
    // refused then (a DatabaseError numbered StudyWriteFailure::NotTheStudy
    // that names the study's backup), where SQLite would read the other file,
    // or its cached pages mixed with the other file's and call a sound file
    // malformed. Looked at when no transaction of the connection is open and
    // no work under way holds the connection (isBusy): before each use of
    // the study.
    [[nodiscard]] bool StillAtItsPath() const;
    // Before a change is begun, or a read of the study by its file's name: a
    // DatabaseError numbered StudyWriteFailure::NotTheStudy when the open
    // study's file is no longer the study at its path (StillAtItsPath false),
    // "Couldn't <action> the study <path>: <why>. <nothingDone> Close the
    // study, then open ...", so that the step is refused as such before
    // anything looks done. Nothing when no study is open.
    void RefuseIfNotAtItsPath(const QString& action, const QString& nothingDone) const;
    // As a study whose file was replaced, moved away, deleted or overwritten in
    // place by another program while it was open closes, before the object
    // goes: keeps its backup (StudyBackup::KeepIfLeft) and, when its file has
    // no name left, copies the
    // study as it is now beside that name (StudyBackup::SaveLastState), so
    // that the changes of the session are not lost with the file; a study not
    // changed since it opened needs no copy beside its backup. The copy raises
    // ProgressMessage and PercentComplete as it goes, the object busy
    // meanwhile. What was kept, for telling it (ShowBackupKeptAtClose);
    // nothing when no study is open, when it is still at its path, or when it
    // was moved away without a backup (nothing is lost). Done once: the
    // closing then neither does nor tells it again.
    [[nodiscard]] std::optional<StudyReadFailure::KeptAtClose> KeepLeftStudy();
    // After KeepLeftStudy answered a copy that could not be made but may be
    // made by another try (kept.canRetry: the user made room on the disk),
    // tries it once more, raising the same progress; kept says what was made
    // or why not, as KeepLeftStudy does. True when the copy was made: the
    // record of the changes kept for want of it then goes with the study.
    [[nodiscard]] bool SaveLeftStudyAgain(StudyReadFailure::KeptAtClose& kept);
    // True when closing the open study will copy it (KeepLeftStudy), a step
    // as long as the study is large: for showing the progress window first.
    [[nodiscard]] bool ClosingCopiesStudy() const;
    // Starts the record of the session's changes (ChangeJournal) beside the
    // study's backup made after it was opened (a new study's): from then on
    // its changes are kept as an opened study's are. Nothing when a record is
    // kept already, or the study has no backup.
    void RecordChanges();
    // True when another program holds the open study locked (an sqlite3
    // shell's open transaction) so that it cannot be read now, found without
    // waiting: the closing then waits for it (AwaitOtherProgram). False
    // without an open study, and while work under way has the study.
    [[nodiscard]] bool HeldByAnotherProgram();
    // Waits for another program that holds the study locked to let go, as
    // long as any statement of the study waits for it (the connection's busy
    // wait), raising ProgressMessage and PercentComplete (the time waited) a
    // few times a second, so that the progress window keeps the program's
    // windows answering; a cancel code stops nothing. Where the study is
    // still held when the wait ends, the connection waits no more: the
    // closing then finds it so at once (closeBackup keeps the backup and says
    // why), without waiting a second time.
    void AwaitOtherProgram();
    // True when a study is open: the guard of every member that needs one.
    [[nodiscard]] bool hasOpenStudy() const { return cnnCurrentSiteConnection.isOpen(); }
    // True while a progress event is being raised (see above).
    [[nodiscard]] bool isBusy() const { return busyDepth > 0; }
    // True while a step is in the middle of the study: a progress event being
    // raised (isBusy) or a transaction open on the study's connection. Such a
    // step cannot be closed whole from outside it.
    [[nodiscard]] bool StepUnderWay() const;
    // Closes the study as the object's end does (its backup deleted unless it
    // must stay, the connection closed), for a closing that cannot wait until
    // every holder of the object lets it go (the display's loss); no progress
    // signal is raised meanwhile. The object then holds no study. Nothing when
    // none is open.
    void Close();
    // The refusal's text, the DatabaseError of every member used while busy.
    [[nodiscard]] static QString StudyBusyText();
    // Readies the cached recordsets of the open study; true when one is open.
    [[nodiscard]] bool RefreshMergeRecordsets();

    // Nested transactions on the study connection. BeginTrans is false with no
    // study open; CommitTrans and RollbackTrans without an open transaction do
    // nothing. Rolling back the outer level undoes the inner levels' work.
    [[nodiscard]] bool BeginTrans();
    void CommitTrans();
    // CommitTrans, the outermost level (which writes every page the
    // transaction changed and waits for the disk: seconds after a large
    // deletion) committed on a thread of its own while beat is called here
    // every few tenths of a second, so that the progress window's events run;
    // the object is busy meanwhile. A failure of the commit (or of beat) is
    // thrown once the commit has returned, the level then left open.
    void CommitTrans(const std::function<void()>& beat);
    void RollbackTrans();
    [[nodiscard]] int TransactionDepth() const { return intTransactionDepth; }

    // Creates a new study file at Pathname (after the AlertMessage " Creating new
    // study in " + Pathname, which a handler may cancel), writes the version row
    // and the study's Name, Author, Comment and a new UniqueID, and leaves the
    // file closed. Refused (DatabaseError) while a study is open here or when the
    // file exists.
    void MakeVigitraxDatabase(const QString& Pathname, float VersionNum,
        const QString& strStudyName, const QString& strAuthor, const QString& strComment);

    // Saves the study's name, author and comment together: a failure
    // (DatabaseError) leaves all three as they were. Nothing is read back.
    void SaveUserDBFields(
        const QString& strStudyName, const QString& strAuthor, const QString& strComment);
    void GetUserDBFields(QString& strStudyName, QString& strAuthor, QString& strComment);

    // The minimum patients at risk is a 32-bit number: the dialog keeps any value it takes.
    void GetStatisticalOptions(qint16& intOrder, qint32& intMin, qint16& intTrend, qint16& intConf);
    // Stores the four options together or, on a DatabaseError, none of them.
    void SaveStatisticalOptions(qint16 intOrder, qint32 intMin, qint16 intTrend, qint16 intConf);
    void GetBackgroundSettings(qint16& BackgroundWindow, bool& ClipData, QString& strIgnoreAfter);
    void SaveBackgroundSettings(
        qint16 BackgroundWindow, bool ClipData, const QString& strIgnoreAfter);

    // Per-study settings with the program store's shape and value conversion
    // (INISettings::ConvertSettingValues). No study open: reads give the
    // default, saves write nothing. A missing row is added on save.
    void ReadINISetting(const QString& strSection, const QString& strKeyName,
        const QString& strDefault, const QString& strFile, QVariantList& retval, int intNumEl,
        qint32 intType, int UseINIFile);
    void SaveINISetting(const QString& strSection, const QString& strKeyName,
        const QString& strValue, const QString& strFile, int UseINIFile);

    // The windows whose Inter flag equals boolUp, ordered by drug name; no value
    // when no study is open. Windows of drugs without a Drug row are left out.
    [[nodiscard]] std::optional<QList<TimeWindowRow>> GetTimeWindows(bool boolUp);
    // Stores three dates in the window lngIndex; nothing when no window has that
    // ID. DatabaseError when no study is open or a date is invalid.
    void SaveTimeWindows(qint32 lngIndex, const QDate& StartDisplay, const QDate& StartWindow,
        const QDate& EndWindow);
    // When either text is empty, both become the latest report date as YYYYMMDD
    // ("20010101" when the study has none). DatabaseError when no study is open
    // and a text is empty.
    void GetDateRange(QString& strStartDate, QString& strEndDate);
    // Whether studies of this kind offer a command.
    [[nodiscard]] bool Supports(Command command) const;
    // The same by the command's text (exact, case-sensitive), and the features
    // that are not commands ("Database", "INISettings").
    [[nodiscard]] bool Supports(const QString& FeatureName) const;

    // The study connection, for the other parts of the database object's
    // subsystem; invalid when no study is open. Refused while busy, as every
    // other use of the study is.
    [[nodiscard]] QSqlDatabase connection() const { return studyConnection(); }

    // ---- named recordsets (clsDB32API_Records.cpp) ----------------------------
    // Executed queries of the open study; no value when no study is open.
    // AE: ID, Name, Selected; Drug: ID, Name, Background, Comparator, Intra;
    // SampleDate: Date, forward only; each by name (NameCollation, then ID) or
    // date.
    [[nodiscard]] std::optional<QSqlQuery> DataMember(NamedRecordset member);
    // One row per report record: pkid, DrugID, "Adverse Event", Drug, Date,
    // "# of AEs", "# at Risk"; names order by NameCollation. EditGrid orders
    // by the keys given (DatabaseError for none) and may go back; PrintExport
    // takes the filtered records by adverse event, drug and date, forward
    // only, holding no rows in memory.
    [[nodiscard]] std::optional<QSqlQuery> EditGrid(const QList<RecordSortKey>& order);
    [[nodiscard]] std::optional<QSqlQuery> PrintExport(const RecordFilter& filter);
    // The records PrintExport takes, in its order (names and dates alike by
    // their IDs too, then as the reports were added), to be counted and handed
    // out a few thousand at a time (FilteredReports); none with no study open.
    // DatabaseError when the study refuses.
    [[nodiscard]] std::unique_ptr<FilteredReports> FilteredRecords(const RecordFilter& filter);
    // A record listing held in memory and ordered there (RecordListKeys.h):
    // the adverse events, drugs and report dates in order, every report record
    // by the IDs of its three, ordered by those IDs and then by its own
    // (records whose adverse event, drug or date is missing among them too:
    // the listing leaves those out), and the
    // counts of the records with the given IDs (IDs no longer there are left
    // out). Empty with no study open.
    [[nodiscard]] RecordListKeys ListKeys();
    void ReportKeys(ReportKeyList& rows);
    // The IDs of one report record's adverse event, drug and date; false (row
    // untouched) when there is no record with that ID.
    [[nodiscard]] bool ReportKey(qint32 id, ReportKeyRow& row);
    [[nodiscard]] QList<ReportCountRow> ReportCounts(const QList<qint32>& ids);
    // Streams the records of an analysis run's data file to onRow, in order
    // (adverse event and drug by name then ID, date, then the order in which
    // the reports were added); answers the number of rows (0 with no study
    // open). WriteData ranks names and dates and sorts in memory
    // (SortedReports); WriteDataByQuery hands out the same rows from one
    // ordered query, the plain reference of the other.
    [[nodiscard]] qint64 WriteData(
        const WriteDataSelection& selection, const std::function<void(const WriteDataRow&)>& onRow);
    [[nodiscard]] qint64 WriteDataByQuery(
        const WriteDataSelection& selection, const std::function<void(const WriteDataRow&)>& onRow);
    // The study file, for readers with connections of their own (on other
    // threads): empty when no study is open or this connection is inside a
    // transaction, whose changes only it can see. A study whose file is no
    // longer the study at its path is refused first (RefuseIfNotAtItsPath,
    // with action and nothingDone). *stamp is the study's file as it is now,
    // for the reader to make sure that the file it opens by that name is this
    // one, unchanged (SortedReports::ReadFile).
    [[nodiscard]] QString StudyFileToRead(
        const QString& action, const QString& nothingDone, FileStamp* stamp) const;
    // The same, with the file's header and marks as they were under the stamp
    // (none when they could not be read so), by which a reader tells a file
    // only touched meanwhile from one written (SortedReports::ReadFile).
    [[nodiscard]] QString StudyFileToRead(
        const QString& action, const QString& nothingDone, StudyContinuity::Snapshot* held) const;

    // ---- record editing and deletion (clsDB32API_Records.cpp) ------------------
    // Adds (PKId <= 0) or changes one report record, logging it first; true when
    // the record was added or changed. A missing record raises the alert "Asked
    // to updated missing drug, <PKId> ignoring" and answers false. An added
    // record's ID goes to *AddedID when given (untouched otherwise). A study no
    // longer at its path is refused first (RefuseIfNotAtItsPath).
    [[nodiscard]] bool UpdateSample(qint32 PKId, const QDate& SampleDate,
        const QString& Constituent, const QString& SamplePoint, double Result, double QLimit,
        qint32* AddedID = nullptr);
    // Deletes one report record (PKId > 0), logging it first.
    void DeleteSample(qint32 PKId);
    // Counts (DeleteFlag false) or deletes the report records the filter takes;
    // the number goes to DeletionCount. Not logged. A deletion is one
    // transaction, told to progress (the share done, 0..1) from its start,
    // the object busy meanwhile; progress answering false stops it, nothing
    // deleted, and only then the answer is true. Where the deletion is the
    // outermost level, it is committed beside this thread, progress told the
    // share done again meanwhile (its answer then stops nothing). A deletion
    // from a study no longer at its path is refused (RefuseIfNotAtItsPath).
    // A report date stays in the study only while a report has it: deleting or
    // editing the last report of a date removes the date too, so the study's
    // latest date is always its latest report's.
    [[nodiscard]] bool DeleteRecords(const RecordFilter& filter, qint32& DeletionCount,
        bool DeleteFlag, const std::function<bool(double done)>& progress = {});
    // Renames the first adverse event / drug of that name (letter case aside).
    // Always false: the answer tells nothing.
    bool SetConstituentName(
        const QString& strOrgConstituentName, const QString& strNewConstituentName);
    bool SetSamplePointName(
        const QString& strOrgSamplePointName, const QString& strNewSamplePointName);
    // Stores list choices, all or (on a DatabaseError) none: for every (row ID,
    // selected) item, the flag column
    // strField ("Selected" of "AE"; "Background", "Comparator" or "Intra" of
    // "Drug"). Items whose row is gone are skipped. DatabaseError for another
    // table or column.
    void SaveSelectionsFromListbox(const QList<QPair<qint32, bool>>& lstCons,
        const QString& strField, const QString& strTableName);
    // The same for the drugs of a role, in the role's flag column.
    void SaveDrugSelections(const QList<QPair<qint32, bool>>& lstCons, DrugRole role);
    // Name and ID of every "AE" or "Drug" row that stands for itself, is not
    // pending in a merge and is not SourceID, by name.
    [[nodiscard]] QList<QPair<QString, qint32>> GetAliasTargets(
        const QString& TableName, qint32 SourceID);

    // ---- edit log (clsDB32API_EditLog.cpp) ----------------------------------
    // Makes one row of Edits (its BatchID is its own ID) and answers the ID.
    qint32 NextEditLogRecord(
        const QString& strComment, const QString& strSettings, qint32 EditType);

    // ---- batch add (clsDB32API_Batch.cpp) -------------------------------------
    // A merge batch: StartBatchAdd, the merge's edit-log row, AddBatchSample per
    // record, then EndBatchAdd or, to discard, RemoveMergedBatch. Names are
    // matched trimmed and case-folded; the first spelling met is kept.
    [[nodiscard]] bool StartBatchAdd(qint32& MergeBatchID);
    // Adds one record of the batch; DatabaseError when the study refuses it
    // (nothing of that record is then left in the study).
    void AddBatchSample(const QDate& SampleDate, const QString& Constituent,
        const QString& SamplePoint, double Result, double QLimit, const QString& orgQLimit,
        const QString& orgResult, qint64 FileSeek, qint32 BatchID);
    // Commits the batch and makes its new adverse events and drugs final.
    void EndBatchAdd(bool DontAlias);
    // The batch's report date, adverse event or drug, added when missing: the
    // IDs are the answer. FindAddAE is true when the adverse event was there,
    // the others always true.
    bool FindAddSampleDate(const QDate& SampleDate, qint32& SampleDateIndex, qint32 BatchID);
    bool FindAddAE(const QString& Constituent, qint32& ConstituentIndex,
        qint32& ConstituentOrgIndex, qint32 EventID, bool Verbose);
    bool FindAddSamplePoint(const QString& SamplePoint, qint32& SamplePointIndex,
        qint32& SamplePointOrgIndex, qint32 EventID, bool Verbose);

    // ---- merge (clsDB32API_Merge*.cpp, clsDB32API_RecordsHeld.cpp) -------------
    // Merges an import text file into the open study as one batch, with
    // progress and cancel through the signals; see clsDB32API_Merge.cpp.
    // A start past the file's first line merges only the lines after the
    // part it names, once that part is found unchanged. A continuation file
    // not merged yet that a merge of only the records the study did not hold
    // made is merged by that road too, though no question was asked of it.
    void MergeSampleData(const QString& DatFileName, const clsMergeFormat& MergeFormat,
        const QString& strComment, const MergeStart& start = {});
    // Asks the questions a merge asks while it runs ("File Written Over"),
    // so that they are asked where the merge's other questions are (the
    // runner that started it); Prompt::show when none is set.
    using MergeAsk = std::function<Prompt::Answer(const Prompt::Message& question)>;
    void SetMergeAsk(MergeAsk ask) { mergeAsk = std::move(ask); }
    // Whether the open study can take a merge, the first thing a merge asks
    // (MergeSampleData too, before it reads a line): a study that cannot be
    // read any more, or whose file was replaced or moved while it was open,
    // raises the alert that nothing was merged and why and throws the
    // DatabaseError that names the study and the cause; one that cannot be
    // written to raises the alert naming the study and why and answers false.
    // True when the merge may go on, and when no study is open. Refused as
    // every member while busy.
    [[nodiscard]] bool StudyTakesMerge();
    // The digests of first parts the file may begin with, which EarlierMerge
    // compares (MergeLog::EarlierParts); none when no study is open.
    // DatabaseError when the study cannot be read.
    [[nodiscard]] QMultiHash<qint64, QByteArray> MergeEarlierParts(const QString& DatFileName);
    // The latest merge into the open study of lines the file begins with now,
    // whose records the study still holds (MergeLog::EarlierMergeOf), by the
    // read made before the merge or, when it is null, a read of the file;
    // nullopt for none or no study open. The records of a merge logged
    // without their count are counted as progress is told, and a count it
    // stops sets *stopped. DatabaseError when the study cannot be read.
    [[nodiscard]] std::optional<MergeLog::EarlierMerge> EarlierMerge(const QString& DatFileName,
        const MergeFileScan::Result* read = nullptr, const MergeLog::CountProgress& progress = {},
        bool* stopped = nullptr);
    // What held for the file that the continuation file DatFileName continues
    // (MergeLog::AnswersFor); empty for any other file, and when no study is
    // open. DatabaseError when the study cannot be read.
    [[nodiscard]] FileAnswers MergeAnswersFor(const QString& DatFileName);
    // Whether the study may hold records of the file: it holds reports, and
    // the file is not a continuation file a merge made and none has read yet
    // (that one is merged without a question). DatabaseError when the study
    // cannot be read.
    [[nodiscard]] bool LooksForRecordsHeld(const QString& DatFileName);
    // How many of the records of a file's sampled lines the study holds
    // (RecordsHeld::Find), cut with the merge's format. DatabaseError when
    // the study cannot be read.
    [[nodiscard]] RecordsHeld::Look RecordsHeldOf(
        const RecordSample& sample, const clsMergeFormat& MergeFormat);
    // The same look on a thread of its own, which has the study's connection
    // to itself meanwhile (the object is busy), while progress is told here
    // every few hundredths of a second how far it is (0..1: a study without
    // its report index is read through, which takes seconds in a large one),
    // so that the window's events run. False from progress stops the look,
    // and nullopt is answered; nullopt with no study open. DatabaseError when
    // the study cannot be read, or what progress threw, once the look ended.
    [[nodiscard]] std::optional<RecordsHeld::Look> RecordsHeldOf(const RecordSample& sample,
        const clsMergeFormat& MergeFormat, const std::function<bool(double done)>& progress);
    // Runs on the look's thread before it looks, with the flag that stops it:
    // tests hold the look there, as a slow disk would, until the user has done
    // what they test. Empty for none.
    using LookGate = std::function<void(const std::atomic<bool>& stop)>;
    static void setRecordsHeldGate(LookGate gate);
    // The same for the read of the study's records that a merge of only the
    // records the study does not hold begins with.
    static void setRecordsNotHeldGate(LookGate gate);
    // The same for the steps that end an unfinished merge beside the window:
    // the read of its import file, the copy of the lines it did not reach and
    // the removal of its records (also a merge's removal of its own records).
    static void setUnfinishedMergeGate(LookGate gate);
    // The line sketches of the merges whose records the study holds, for the
    // read before a merge (MergeOverlap::Sketches); none with no study open.
    // DatabaseError when the study cannot be read.
    [[nodiscard]] MergeFileScan::Sketches MergeSketches();
    // The earlier merges the file holds most of, by the read before the merge
    // and the look at its records (MergeOverlap::MostHeld); none with no study
    // open. DatabaseError when the study cannot be read.
    [[nodiscard]] QList<MergeOverlap::Merge> MergesHeldBy(
        const MergeFileScan::Result& read, const RecordsHeld::Look& look);
    // Whether the end of the last merge said where to read how numbers are
    // written in the file (its leftovers were counts written otherwise).
    [[nodiscard]] bool MergeToldNumbers() const { return mergeToldNumbers; }
    // Shortest time between two progress or percent signals of a merge; 0
    // raises them for every line.
    void SetMergeProgressInterval(int milliseconds) { mergeProgressInterval = milliseconds; }
    // Records a batch adds between two commits (tests make it small).
    void SetRecordsPerCommit(int records) { recordsPerCommit = records; }
    // A merge whose file may hold at least this many records, and at least a
    // quarter as many as the study holds already, adds them without the
    // report index "Key" and builds the index again before it ends (the
    // largest number: no merge does).
    void SetMergeIndexThreshold(qint64 records) { mergeIndexThreshold = records; }

    // ---- the report index (clsDB32API_ReportIndex.cpp) ------------------------
    // Whether the open study lacks its report index "Key": a merge that could
    // not build it again after storing its records (a full disk) leaves it so.
    // Every query gives the same rows without it, more slowly. False without
    // an open study; DatabaseError when the study cannot be read.
    [[nodiscard]] bool ReportIndexMissing();
    // Builds the missing report index, told through the progress signals from
    // its start (the gauge from 0 to 1); nothing when it is there. The index
    // must be whole, so a cancel code stops nothing. DatabaseError when it
    // cannot be built: the study is then as it was, without it. whyMissing:
    // why the study has none, as told (ReportIndex::WhyMissing); "" for a
    // merge that could not build it.
    void BuildReportIndex(const QString& whyMissing = QString());

    // ---- unfinished merges (clsDB32API_UnfinishedMerges.cpp) ------------------
    // A merge that a crash or a failure cut short: its log has no Status line,
    // or adverse events and drugs it added are still pending.
    struct UnfinishedMerge {
        qint32 batchID = 0;           // the merge's edit-log row
        QString importFile;           // from its log; "" when not recorded
        qint64 importFileLength = -1; // from its log; -1 when not recorded
        qint32 recordsMerged = 0;     // its records in the study
        qint64 lastFilePosition = -1; // FilePosition of its last record; -1 for none
        QByteArray readDigest;        // the digest of what it read by its last commit; "" unknown
        qint64 readEnd = -1;          // the offset after what it read; -1 unknown
        qint64 linesRead = 0;         // the lines it read
        // It had read every line and stored every record (its last commit
        // said so): what is left is the removal of the merges it replaces, if
        // any, and its end, which FinishUnfinishedMerge makes.
        bool storedAll = false;
        // The merges it was made in place of, by edit-log row; none for a
        // merge of another road.
        QList<qint32> replaces;
        bool replacedRemoved = false; // their records were removed already
        qint64 replacedRecords = 0;   // the records of theirs the study holds now
        QString replacedFile;         // the file the latest of them merged
        QDate replacedOn;             // the day it was merged
        // The import file now against what the merge read (LookAtImportFile).
        enum class File {
            NotLooked, // not looked at yet
            Same,      // it still begins with the lines the merge read
            Changed,   // it holds other lines now
            Missing,   // it is not there, or cannot be read
            Unchecked  // the merge's log keeps nothing to check it by (an earlier version)
        };
        File file = File::NotLooked;
        // Whether the look at the import file reads it: the file is there,
        // and the merge's log keeps a digest to check it by.
        [[nodiscard]] bool fileToRead() const;
        qint64 resumeAt = -1; // where the lines it did not reach begin; -1 when none remain
        QDate heldByLater;    // the day of a later merge that holds those lines; null for none
    };
    // The unfinished merges of the open study, oldest first; none when no
    // study is open. One cut short before it stored any record has
    // recordsMerged 0: nothing to keep or go on from.
    [[nodiscard]] QList<UnfinishedMerge> UnfinishedMerges();
    // UnfinishedMerges, their records counted (each merge's reports read,
    // seconds for a merge of millions) on a thread of their own while the
    // progress signals tell the count from its start, so that the window's
    // events run. A cancel code they bring back stops it: nullopt, with an
    // alert that the merges stay as they were.
    [[nodiscard]] std::optional<QList<UnfinishedMerge>> UnfinishedMergesBesideTheWindow();
    // Whether the open study has an unfinished merge: what UnfinishedMerges
    // finds, without counting their records (which reads each merge's
    // reports, seconds for a merge of millions). DatabaseError as that.
    [[nodiscard]] bool HasUnfinishedMerges();
    // Looks at the merge's import file: whether it still holds the lines the
    // merge read (the digest its log keeps), where the lines it did not reach
    // begin, and whether a later merge holds them already. The file is read
    // on a thread of its own (seconds for a file of millions of lines) while
    // the progress signals tell the read from its start, the gauge moving by
    // the bytes read, so that the window's events run; a file there is
    // nothing to read of (none, gone, or no digest kept) raises no signal.
    // Given stoppable, a cancel code the signals bring back stops the read:
    // false, merge.file left NotLooked, and an alert says the merge stays as
    // it was, to be asked about at the next opening. DatabaseError when the
    // study cannot be read.
    bool LookAtImportFile(UnfinishedMerge& merge, bool stoppable = false);
    // Ends an unfinished merge as a cancelled merge ends. Keep: its pending rows
    // become final, the lines after its last record go to a continuation file
    // (only while the import file still holds the lines the merge read, and
    // no later merge holds those that follow), and its log is
    // completed with "Status=Merge interrupted after N records", "RecordsMerged=N"
    // and the continuation file; answers that file's name, or "". The file is
    // looked at again (LookAtImportFile) and the lines copied beside the
    // window, the progress signals telling both. Otherwise every row it added
    // and its log row are removed, in one transaction, the progress signals
    // telling it from its start (RemoveMergedBatch, beside the window). Given
    // `stopped`, a cancel code they bring back stops the look, the copy or the
    // removal and sets *stopped, the merge then left as it was, to be found
    // again, and "" is answered. The removal's end is told: an info message
    // with the records removed and the seconds taken, or an alert that the
    // removal was cancelled and the records stay. DatabaseError when the study
    // fails; the study is then left as it was.
    [[nodiscard]] QString EndUnfinishedMerge(
        const UnfinishedMerge& merge, bool Keep, bool* stopped = nullptr);
    // Whether a merge of the file by the road `start` names (or the road of
    // the merge it continues) is undone whole by a Cancel, with no question
    // whether to keep what it merged: a merge in place of earlier merges is
    // one change, and kept in part it would leave both files' records.
    [[nodiscard]] bool MergeUndoneWholeOnCancel(
        const QString& DatFileName, const MergeStart& start);
    // Finishes an unfinished merge that stored every line it was to store
    // (storedAll, or a file with no line left after its last record): the
    // records of the merges it replaces are removed, the gauge moving, its
    // pending rows become final and its log ends as a completed merge's, in
    // one transaction, so that the study holds what the merge was to make.
    // DatabaseError when the study fails; the study is then left as it was.
    void FinishUnfinishedMerge(const UnfinishedMerge& merge);

    // ---- selection lists (clsDB32API_Selections.cpp) ---------------------------
    // Named, typed lists of rows of another table: a SelectionList row per
    // list, a Selection row per member. Types: 0 adverse events, 1 drugs, 2
    // date groups (first and last date), 3 single dates, 4 ions, 5 and 6 lists
    // of lists. Table names of the earlier product ("Constituents",
    // "SamplePoints", "SelectionLists") read as the study's ("AE", "Drug",
    // "SelectionList"). Writers work in one transaction: a failure
    // (DatabaseError) leaves the lists as they were. Nothing with no study open.
    //
    // Deletes the list of that name (letter case aside) with the lowest type.
    void DeleteSelectionListByName(const QString& ListName);
    // Deletes the list with its members and, for a list of lists, the lists
    // it holds, deepest first; each list once, however the lists refer to
    // each other.
    void DeleteSelectionList(qint32 MasterListID);
    // Replaces the list strListName (trimmed) with a new one of ListType whose
    // members are the rows of strTableName ("AE", "Drug" or "SelectionList";
    // strFieldName "Name") named by the field strFieldName of rstMembers'
    // rows from firstRow on, each the first row of that name (letter case
    // aside); names without a row add no member. DatabaseError for another
    // table or field and for a row whose field is Null.
    void SaveSelectionList(const QString& strListName, qint32 ListType, bool MenuItem,
        const MemoryRecordset& rstMembers, const QString& strFieldName, const QString& strTableName,
        int firstRow = 0);
    // The list's ID by name (letter case aside) and type; 0 when there is none.
    [[nodiscard]] qint32 FindSelectionList(const QString& name, qint32 type);

    // ---- date selections (clsDB32API_Selections.cpp) ----------------------------
    // A named choice among the study's report dates, kept as a date-group
    // list (type 2, with its settings) and a selected-dates list (type 3).
    // Fills rstDest with one row per report date (LegacyRecordsets::
    // DateSelectionFields, given to rstDest when it has no fields), by date,
    // when both lists exist; GroupDaysWithin (default 30) and ManualGrouping
    // (default false) come from the group list's settings as soon as it is
    // found. False, with rstDest untouched, when a list is missing.
    [[nodiscard]] bool GetDateSelections(const QString& strListName, MemoryRecordset& rstDest,
        qint16& GroupDaysWithin, bool& ManualGrouping);
    // Stores rows of that form under ListName (nothing for a blank name),
    // adding dates the study lacks with batch 0. A group still open after the
    // last row ends at the last row's date; a closing code with no group open
    // closes a group of its own day. DatabaseError for a row whose date is not
    // a valid YYYYMMDD. Always false: the answer tells nothing.
    bool SaveDateSelections(const QString& ListName, const MemoryRecordset& rstTree,
        qint16 GroupDaysWithin, bool ManualGrouping);

    // ---- time-series query (clsDB32API_Legacy.cpp) -------------------------------
    // The reports of one drug (Well) and one adverse event, or of a group
    // given as its name, a tab and its member list (GroupMemberList), by
    // report date: LegacyRecordsets::TimeSeriesFields with Count as Result,
    // AtRisk as Limit, the group's name or the adverse event's as
    // Constituent, boolDetected and chkIncludeSample true, boolOutlier false,
    // Unit "". Names match letter case aside. No value with no study open.
    [[nodiscard]] std::optional<MemoryRecordset> GetTSRecordset(
        const QString& Well, const QString& Constituent, bool ScatterGraph, bool ManualOutliers);

    // ---- aliasing (clsDB32API_Alias.cpp) --------------------------------------------
    // One adverse event (drug) stands for another: its reports move to the
    // target (OrgAEID / OrgDrugID keep what they were recorded with), it and
    // every row that stood for it stand for the target, and a later merge of
    // its name lands on the target. Revert moves back the reports recorded
    // with the source instead of those now under it. Destructive deletes the
    // source row (a drug's time windows with it) and re-points everything
    // recorded with or standing for it to the target. An adverse event's
    // list entries follow it into the target's place. Progress "Aliasing
    // constituent altered N sample records." / "Aliasing sample point
    // altered N sample records.". All or nothing: DatabaseError for a source
    // or target that is not in the study, and the study is left as it was.
    void AliasConstituent(
        qint32 SourceConstituentID, qint32 TargetConstituentID, bool Destructive, bool Revert);
    void UnaliasConstituent(qint32 ConstituentID);
    void AliasSamplePoint(
        qint32 SourceSamplePointID, qint32 TargetSamplePointID, bool Destructive, bool Revert);
    void UnaliasSamplePoint(qint32 SamplePointID);

    // ---- units (clsDB32API_Legacy.cpp) ----------------------------------------------
    // A study keeps no units: every adverse event's unit is 0 and has no name.
    // Readers answer that; writers and conversions between two units refuse
    // with a DatabaseError naming the missing table, before writing anything.
    [[nodiscard]] qint32 GetUnitID(qint32 TargetConstituentID);
    [[nodiscard]] QString GetUnit(const QString& ConstituentName);
    // True without writing when the target unit is the adverse event's (0).
    [[nodiscard]] bool ConvertUnits(qint32 ConstituentID, qint32 TargetUnitID);
    // Units by ID (a number) or by name (a text); "meq/l" on both sides, or
    // the same ID twice, gives factor 1 and offset 0.
    [[nodiscard]] bool GetScale(const QString& ConstituentName, const QVariant& SourceUnit,
        const QVariant& TargetUnit, bool QueryUser, double& ConvFactor, double& ConvOffset);
    [[nodiscard]] bool FindAddUnit(const QString& Unit, qint32& UnitIndex, qint32 BatchID);
    [[nodiscard]] bool SetUnitName(const QString& strOrgUnitName, const QString& strNewUnitName);
    [[nodiscard]] bool SetUnits(const QString& strConstituent, const QString& strUnit);
    // Nothing for an empty bookmark (no value).
    void DeleteUnitConversion(const QVariant& bkDoomed);
    void CleanupInconsistentUnits(QIODevice& RecFile, QIODevice& DatFile);

    // ---- ions and sample rejection (clsDB32API_Legacy.cpp) --------------------------
    // A study keeps no ions: the readers answer empty sets with their columns
    // and writers refuse before writing.
    [[nodiscard]] bool NoIonMap();
    // Name, EqWeight, Valence, MolecularWeight, Abbreviation: no rows. First,
    // a "ResetIon.txt" beside the study is deleted and, when it was there, a
    // missing "Ions.csv" beside it is reported. No value with no study open.
    [[nodiscard]] std::optional<MemoryRecordset> GetIonsRecordset(const QString& Subset);
    // IonName, Constituent: no rows.
    [[nodiscard]] MemoryRecordset GetIonMap();
    [[nodiscard]] QString GetIonConstituent(const QString& IonName);
    void SetIonConstituent(const QString& IonName, const QString& ConstituentName);
    // Moves an adverse event's reports back to the leftover file: each
    // report's line (at its FilePosition, 1-based, in the merged file DatFile)
    // is copied to RecFile with CR LF, then the reports and the adverse event
    // are deleted. All or nothing for the study.
    void RejectConstituent(qint32 ConstituentID, QIODevice& DatFile, QIODevice& RecFile);
    // Kept for callers of the earlier product; they do nothing.
    void AddSample() { }
    void CheckAddConstituentMapTable() { }

    // ---- aggregate constituents and ion signatures (clsDB32API_Legacy.cpp) ---------
    // Named groups of adverse events: the list "Aggregate Constituents" (type
    // 5) holds the group lists (type 0), each holding adverse events.
    struct AggregateGroup {
        qint32 groupkey = 0;                     // the group list's ID (0 for a new group)
        QString Name;                            // the group's name
        std::optional<QStringList> GroupMembers; // its adverse events' names; none: no list kept
    };
    // The groups in their order, each with its members' names by the order
    // they were stored in. Empty with no study open.
    [[nodiscard]] QList<AggregateGroup> GetAggregateConstituents();
    // Replaces every group (all or nothing). A group without members keeps no
    // list, but its name still joins the master list when a list of that
    // name exists.
    void SaveAggregateConstituents(const QList<AggregateGroup>& rstAggCon);
    // ID, Name, Analysis: no rows (a study keeps no ions).
    [[nodiscard]] MemoryRecordset GetSignaturesRecordset(const QString& Subset);
    void SaveSignaturesRecordset(
        const QString& strName, const QString& AnalysisType, const QStringList& Signature);

signals:
    void ProgressMessage(const QString& strStatusMessage, qint16& bCancelled);
    void AlertMessage(const QString& strStatusMessage, qint16& bCancelled);
    void InfoMessage(const QString& strStatusMessage, qint16& bCancelled);
    void PercentComplete(float Fraction, qint16& bCancelled);
    // From here on the operation only finishes what it has done: a Cancel can
    // no longer stop it, and one pressed now is answered with this text
    // instead of a question.
    void CancelTooLate(const QString& strStatusMessage, qint16& bCancelled);
    // A merge stored its first record: a Cancel before it stored nothing
    // and asks nothing (a read of the study's records, the part merged
    // before, the first lines), one after may keep what it stored.
    void MergeStoringBegins();
    void NewConstituent(
        const QString& strNewConstituentName, qint32 lngNewConstituentID, bool& NoToAll);
    void NewSamplePoint(
        const QString& strNewSamplePointName, qint32 lngNewSamplePointID, bool& NoToAll);

private:
    // The gates tests set on the records-held look, on the read of the
    // records not held and on the steps that end an unfinished merge
    // (setRecordsHeldGate, setRecordsNotHeldGate, setUnfinishedMergeGate).
    struct LookGates {
        LookGate held;
        LookGate notHeld;
        LookGate unfinished;
    };
    [[nodiscard]] static LookGates& lookGates();

    // Raises a progress signal, the object busy meanwhile.
    template <typename... Parameters, typename... Arguments>
    void raise(void (clsDB32API::*signal)(Parameters...), Arguments&&... arguments)
    {
        ++busyDepth;
        const struct Lowered {
            int& count;
            ~Lowered() { --count; }
        } lowered {busyDepth};
        (this->*signal)(std::forward<Arguments>(arguments)...);
    }
    // Runs read(stop, done) on a thread of its own, beside the window, after
    // the progress message `message` and the gauge at 0; the gauge follows
    // done (0..1) every few hundredths of a second, and is full once the read
    // returns. Given stoppable, a cancel code the signals bring back stops
    // it (so does one that came as it ended): false, with an alert that the
    // unfinished merge stays as it was. Reads files only, never the study.
    [[nodiscard]] bool readBeside(const QString& message, bool stoppable,
        const std::function<void(const std::atomic<bool>& stop, std::atomic<double>& done)>& read);
    // The logs of the unfinished merges, by edit-log row (UnfinishedMerges).
    [[nodiscard]] QMap<qint32, QString> unfinishedMergeLogs();
    // UnfinishedMerges, counted beside the window when `beside`
    // (UnfinishedMergesBesideTheWindow); nullopt only when a cancel stopped that.
    [[nodiscard]] std::optional<QList<UnfinishedMerge>> unfinishedMerges(bool beside);
    // Counts each merge's records and finds its last record's position.
    [[nodiscard]] bool countMerged(
        QList<UnfinishedMerge>& merges, const QMap<qint32, QString>& logs, bool beside);
    // Throws DatabaseError(StudyBusyText()) while the object is busy.
    void refuseWhileBusy() const;
    // The study connection for the members' statements, refused while busy.
    [[nodiscard]] const QSqlDatabase& studyConnection() const;
    void OpenSiteConnection(const QString& file);
    // Builds the report index "Key" when the study lacks it (a large merge
    // drops it while it runs), keeping the progress window moving meanwhile:
    // its gauge goes on from `from` towards `to` as the building goes. A
    // cancel code the signals bring back meanwhile stops nothing: the index
    // must come back. SQLite builds it on a thread of its own; the signals
    // are raised on the calling thread, the object busy until it is built.
    void restoreReportKey(float from = 0, float to = 1);
    // Whether a merge of a file of fileLength bytes adds its records without
    // the report index (see SetMergeIndexThreshold).
    [[nodiscard]] bool mergeDropsReportKey(qint64 fileLength);
    void closeConnection();
    // Sets the commit mark in the outermost transaction about to commit, when
    // it changed rows and no trigger set the mark (CommitMark::Set).
    void markBeforeCommit();
    // Notes the connection's own commits and rollbacks from now on, and the
    // study's file as it is now (see StillAtItsPath).
    void watchFile();
    // Starts the journal of the session's changes (ChangeJournal) beside the
    // study's backup, when it has one made from it and not kept before.
    void startJournal(sqlite3* db);
    // True when the closing rebuilds the study from its backup and journal:
    // its file was overwritten in place after the session changed it.
    [[nodiscard]] bool rebuildWanted(const QString& backup) const;
    // The closing copy of a study whose file went (KeepLeftStudy), made as
    // it is now or rebuilt from its backup and journal (leftStudyRebuilt),
    // into kept; the journal is kept while it holds changes no copy holds.
    void saveLeftState(StudyReadFailure::KeptAtClose& kept);
    // Keeps the journal (keepJournal, kept.changesKept) while no copy holds
    // the changes it records.
    void keepJournalWithoutCopy(StudyReadFailure::KeptAtClose& kept);
    // True when the study's file was found overwritten in place by another
    // program, now or before (the lock is then marked so); the file as seen
    // is brought up to date with the connection's own writes.
    [[nodiscard]] bool overwrittenNow() const;
    // The file changed by another than the connection (stamped now, with
    // header): true, the lock marked, when it no longer holds the study
    // (StudyContinuity, against `expected`) or no longer reads as one; else
    // it is taken as seen, and SQLite's cache and the study's record are read
    // again.
    [[nodiscard]] bool changedByAnother(const FileStamp& now, const QByteArray& header,
        const std::optional<StudyContinuity::Marks>& expected) const;
    // What the file must hold to be the study: the marks it was last seen
    // with, the commit mark of the connection's own commits since.
    [[nodiscard]] std::optional<StudyContinuity::Marks> expectedMarks() const;
    // The refusal RefuseIfNotAtItsPath throws.
    [[nodiscard]] QString notTheStudyText(const QString& action, const QString& nothingDone) const;
    void deleteBackup();
    // deleteBackup as the study closes, unless the study can no longer be
    // read: its backup may then be the only good copy, and stays. A study that
    // can no longer be read is told, with its backup or without one
    // (StudyReadFailure::ShowAtClose).
    void closeBackup();
    // The backup KeepLeftStudy would keep ("" when none), and whether it
    // would copy the study as it is now beside it.
    [[nodiscard]] QString backupOfLeftStudy() const;
    [[nodiscard]] bool lastStateWanted(const QString& backup) const;
    // Removes the report date dateID when no report has it any more, unless
    // a date list of the study names it.
    void dropUnusedDate(qint32 dateID);
    // Drops the dates of `dates`, which no report has any more, that no date
    // list of the study names.
    void dropUnusedDates(const QSet<qint64>& dates);
    void LoadSiteInfo();
    void CloseRecordsets();
    // A statement prepared once per open study and reused.
    [[nodiscard]] QSqlQuery& statement(const QString& sql);
    [[nodiscard]] QString storedSetting(
        const QString& file, const QString& section, const QString& key);
    [[nodiscard]] QVariant readOne(
        const QString& section, const QString& key, const QString& defaultText, qint32 type);
    void saveStudySetting(const QString& section, const QString& key, const QString& value);
    // Edit log, batch and merge helpers (clsDB32API_EditLog.cpp, _Batch.cpp).
    void AppendEditLogSettings(qint32 id, const QString& text);
    // Whether the edit log has the row of batch `id`.
    [[nodiscard]] bool EditLogRowExists(qint32 id);
    // Removes every row the merge batch `id` added and its log row, in one
    // transaction, the gauge going from `from` to `to` as its reports go (on a
    // thread of their own, beside the window). A cancel code the signals bring
    // back stops it only when stoppable: it then answers false, the study as
    // it was.
    [[nodiscard]] bool RemoveMergedBatch(
        qint32 id, bool stoppable = false, float from = 0, float to = 1);
    // Makes every pending adverse event and drug final (BatchID made
    // positive), asking the aliasing questions unless DontAlias.
    void makePendingFinal(bool DontAlias);
    [[nodiscard]] qint32 addNamedRow(bool drug, const QString& name, qint32 batchID);
    // The batch's adverse event (drug false) or drug of that name, added when the
    // batch has none (batch identity EventID, negated unless Verbose); true when
    // it was there.
    [[nodiscard]] bool findAddName(
        bool drug, const QString& name, BatchNamedRow& row, qint32 EventID, bool Verbose);
    // Adds the batch's waiting report rows to the study (several in one
    // statement); a failure is a failure of the study, never a refused record.
    // Adds one report row of the batch, recorded in the session's journal.
    void addReport(const BatchReportRow& row);
    // Records the report rows one statement just added in the session's journal.
    void journalReports(const BatchReportRow* rows, size_t count);
    void flushReports();
    static void bindReport(SqliteStatement& statement, int first, const BatchReportRow& row);
    // Rolls back every transaction level above depth and ends the batch; when
    // SQLite has rolled the transaction back itself, only the count follows.
    void abandonTransactions(int depth);
    // The list of that name and type, added when missing with the table and
    // field names of its type; answers true and its ID.
    bool FindAddByName(const QString& name, const QString& oldFileName, qint32 type, qint32& id);
    // The ID of the report date, added with batch 0 when the study lacks it.
    [[nodiscard]] qint32 findAddDate(const QDate& date);
    // Runs the two alias members' shared steps on AE or Drug.
    void aliasRows(bool drug, qint32 source, qint32 target, bool destructive, bool revert);
    // dropReportKey: mergeDropsReportKey's answer, asked once before the batch.
    void mergeBatch(ImportTextReader& reader, const QString& DatFileName,
        const clsMergeFormat& MergeFormat, const QString& strComment, qint64 fileLength,
        bool dropReportKey, qint64 linesBefore, const MergeStart& start);
    // Reads the part of the file a merge from `start` leaves out, counting its
    // lines into *lines: true when it is still the part the user was asked
    // about; false after telling why nothing was merged (it changed, or the
    // user cancelled).
    [[nodiscard]] bool skipMergedPart(ImportTextReader& reader, const QString& DatFileName,
        const MergeStart& start, qint64* lines);
    // What a merge does beside storing its lines, as the question before it
    // was answered (clsDB32API_MergeRoads.cpp): begun once the batch is,
    // reading the study's records for a merge of those it does not hold
    // (false when the user stopped that read); whether a record is stored;
    // the replaced merges' records removed once the whole file is merged
    // (DatabaseError on failure); and the end told and kept in the log.
    [[nodiscard]] bool beginMergeRoad(MergeRoad& road, const MergeStart& start, qint16& cancel);
    [[nodiscard]] bool roadStores(MergeRoad& road, const MergeLineCutter::Record& record);
    // Removes the records of the merges road.replace names, in the caller's
    // transaction (the merge's own, or the opening's finishing of a merge
    // cut short); the gauge goes from `shown` towards its end.
    void replaceEarlierMerges(MergeRoad& road, qint16& cancel, float& shown);
    void endMergeRoad(MergeRoad& road, qint32 batchID, bool completed, qint16& cancel);
    // The steps of mergeBatch, in their order (clsDB32API_Merge.cpp), and
    // what they hand on (MergePass.h, private to the merge's files); the file
    // written over or changed while it is merged in
    // clsDB32API_MergeWrittenOver.cpp, the continuation files in
    // clsDB32API_MergeContinuation.cpp.
    struct MergePass;
    // After a file was written over while it was merged: tells which of its
    // lines the study holds, and asks whether they stay; true to keep them
    // (or when nothing was merged), false to remove them, the default.
    [[nodiscard]] bool keepWrittenOver(MergePass& pass);
    // Opens the batch and its edit-log row, committed on its own; false when
    // no batch could be opened.
    [[nodiscard]] bool beginMergeBatch(
        MergePass& pass, const QString& strComment, bool dropReportKey);
    // Ends a merge the study failed before its first record (its log row
    // could not be written: a full disk): the progress window and the
    // MergeInterrupted thrown say that nothing of it was stored, what to do
    // first and how to go on, as after a failure midway; a failure that is
    // not a write's (or of a study gone from its path) is told as "Nothing
    // was merged:" with its reason and passes on as it is. Always throws.
    [[noreturn]] void failBeforeStoring(MergePass& pass, const DatabaseError& failure);
    // Why the failure stopped the merge, in the file layer's words where
    // the study could not be written (*written then true), a study gone
    // from its path said so; one sentence.
    [[nodiscard]] QString mergeFailureReason(const DatabaseError& failure, bool* written = nullptr);
    // What a merge whose end the study could not record (the failure) says:
    // one that stored every record says so, and that its end is recorded at
    // the next merge or opening; any other, what the study holds and the
    // way on.
    [[nodiscard]] QString endNotRecorded(MergePass& pass, const DatabaseError& failure);
    // Reads the lines until the file ends, a cancel, or a failure; the
    // outcome says which.
    void mergeLines(MergePass& pass);
    // Merges the line read, or keeps it as a leftover; false when the merge
    // must stop.
    [[nodiscard]] bool mergeLine(MergePass& pass, qint64 position);
    // Keeps the long line read as a leftover, reading it piece by piece;
    // false when the merge must stop.
    [[nodiscard]] bool mergeLongLine(MergePass& pass, qint64 position);
    // Removes the cancelled batch; beforeCommit when its transaction is still
    // open and the report index may be missing. A batch cancelled before its
    // first record (pass.stoppedBeforeStoring) is rolled back instead, with
    // nothing to remove.
    void discardMergeBatch(MergePass& pass, bool beforeCommit);
    // Names the leftover file a cancelled merge leaves, for the lines
    // refused before the cancel.
    void tellLeftoversOfCancel(MergePass& pass);
    // Takes up a cancel answered as the last line was read, then tells the
    // progress window that a cancel can stop nothing any more.
    void takeLastCancel(MergePass& pass);
    // Commits what was merged (with the read point the batch notes at every
    // commit). A failure of the study is kept in the pass.
    void commitMergeBatch(MergePass& pass);
    // Notes in the merge log how far the file was read (MergeReadPoint), the
    // `more` lines after it.
    void noteReadPoint(MergePass& pass, const QStringList& more = {});
    // After the last records were committed: removes the records of the
    // merges the file replaces in a transaction of their own, which notes
    // in the log that they are gone. A failure of the study is kept in the
    // pass, the merge then left for the next opening to finish.
    void removeReplacedMerges(MergePass& pass);
    // Builds the report index the merge dropped, once, after the records it
    // stored were committed: a failure (a full disk) is kept in the pass and
    // leaves every record stored.
    void buildMergeReportKey(MergePass& pass);
    // Tells a file that changed while it was merged; one that grew ends the
    // merge with the lines added left for the continuation file.
    void noticeChangedFile(MergePass& pass);
    void tellMergeCompleted(MergePass& pass);
    // Writes the lines not merged to a continuation file, or says why not.
    void offerContinuation(MergePass& pass);
    // After a completed merge of a continuation file of a file still being
    // written: the lines that file has after it now go to the next
    // continuation file.
    void continueFileStillWritten(MergePass& pass);
    // Notes in the pass where the continuation file of `file`, still being
    // written, stopped (end), and tells a last line left out (unfinished).
    void followFileStillWritten(MergePass& pass, ImportTextReader& reader, const QString& file,
        qint64 end, bool unfinished);
    // Fills in what the question about an unfinished merge in place of
    // earlier merges says of them (clsDB32API_UnfinishedMerges.cpp).
    void describeReplaced(UnfinishedMerge& merge);
    // Lets the batch, the import file and the leftover file go.
    void closeMergeFiles(MergePass& pass);
    // Makes the batch final, keeps the leftover file only when it holds
    // something and completes the merge log, in one transaction.
    void recordMergeEnd(MergePass& pass);
    // recordMergeEnd, withdrawing the continuation file when the log could
    // not record the end; a failure of the study passes on as
    // MergeInterrupted.
    void endMergeBatch(MergePass& pass);

    clsSite site;                          // identity of the open study
    QSqlDatabase cnnCurrentSiteConnection; // the one connection to the study file
    StudyLock lock;                        // held while the connection is open
    QHash<QString, QSqlQuery> statements;  // prepared statements of the open study
    int intTransactionDepth = 0;           // open nested transactions
    bool outermostIsTransaction = false;   // the outermost level began with BEGIN
    std::shared_ptr<BatchAddState> batch;  // name, drug and date lookups of an open batch
    int mergeProgressInterval = 100;       // ms between a merge's progress signals
    MergeAsk mergeAsk;                     // asks a running merge's questions; none: Prompt::show
    bool mergeToldNumbers = false;         // see MergeToldNumbers
    // Large enough that commits cost little, small enough that an interrupted
    // program loses little.
    int recordsPerCommit = 100000;
    // No floor: in a small study, building the index is cheap as well.
    qint64 mergeIndexThreshold = 0;
    int busyDepth = 0;             // busy steps under way, nested (events raised, work beside)
    bool leftStudyKept = false;    // KeepLeftStudy has run for the open study
    bool leftStudyRebuilt = false; // its closing copy is rebuilt from backup and journal
    bool keepJournal = false;      // the journal holds changes no copy holds: it stays
    // The study's file as seen after the connection's own last writes, and
    // whether it wrote since (see StillAtItsPath).
    mutable FileStamp seenStamp;
    mutable QByteArray seenHeader;
    mutable qint64 seenDataVersion = -1;
    // What the study was seen as (StudyContinuity); none while it could not
    // be read.
    mutable std::optional<StudyContinuity::Marks> seenMarks;
    // The study's file as nothing else the program writes may be written
    // (StudyFileGuard), while the study is open.
    FileStamp guarded;
    // Set by the connection's hooks, on whichever thread commits (a deletion
    // saves beside the window's thread).
    mutable std::atomic<bool> ownWrites {false};
    mutable std::atomic<bool> ownRollback {false};
    mutable std::atomic<quint32> ownCommits {0}; // the connection's commits since
    // The commit mark of the transaction under way (CommitMark), and what the
    // connection's commits since the study was last seen left as the mark:
    // as seen (seenMarks), committedMark, or not known (a savepoint rolled
    // back in the transaction, which may have undone its setting).
    CommitMark::Pending commitMark;
    enum : int { MarkAsSeen, MarkCommitted, MarkNotKnown };
    mutable std::atomic<int> markSince {MarkAsSeen};
    std::atomic<qint64> committedMark {0};
    std::atomic<bool> markInDoubt {false}; // a savepoint was rolled back in the transaction
    bool marksCommits = false;             // the mark's triggers are on the connection
    // SQLite's count of the connection's changed rows at its last commit or
    // rollback, and whether a commit since the opening changed a row.
    std::atomic<qint64> changesSettled {0};
    std::atomic<bool> changedSinceOpened {false};
    // The record of the connection's committed changes beside the study's
    // backup (ChangeJournal), while the study has one; otherwise null, and
    // journalRefusal says why when one could not be made.
    std::unique_ptr<ChangeJournal> journal;
    QString journalRefusal;
};
