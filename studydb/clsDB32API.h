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
#include "studydb/merge/UnfinishedMerge.h"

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

struct sqlite3;

class RecordSample;
class QIODevice;
class SessionBackup;
class StudyFileWatch;
class StudyMerge;
class clsMergeFormat;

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
    // by another program) or none is open. Once found, the study stays so
    // until it is closed: every use of it is refused then (a DatabaseError
    // numbered StudyWriteFailure::NotTheStudy that names the study's backup).
    // How a file overwritten in place is told from one only changed by another
    // program: StudyFileWatch.
    [[nodiscard]] bool StillAtItsPath() const;
    // Before a change is begun, or a read of the study by its file's name: a
    // DatabaseError numbered StudyWriteFailure::NotTheStudy when the open
    // study's file is no longer the study at its path (StillAtItsPath false),
    // "Couldn't <action> the study <path>: <why>. <nothingDone> Close the
    // study, then open ...", so that the step is refused as such before
    // anything looks done. Nothing when no study is open.
    void RefuseIfNotAtItsPath(const QString& action, const QString& nothingDone) const;
    // The study's backup as the study closes (SessionBackup, which says what
    // each does): what is kept of a study whose file left its path, the copy
    // of it made again, whether the closing copies it; and the record of the
    // changes of a new study, once it has a backup.
    [[nodiscard]] std::optional<StudyReadFailure::KeptAtClose> KeepLeftStudy();
    [[nodiscard]] bool SaveLeftStudyAgain(StudyReadFailure::KeptAtClose& kept);
    [[nodiscard]] bool ClosingCopiesStudy() const;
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

    // ---- batch add (StudyMerge) -----------------------------------------------
    // A merge batch: StartBatchAdd, the merge's edit-log row, AddBatchSample per
    // record, then EndBatchAdd; each as StudyMerge's member of that name.
    [[nodiscard]] bool StartBatchAdd(qint32& MergeBatchID);
    void AddBatchSample(const QDate& SampleDate, const QString& Constituent,
        const QString& SamplePoint, double Result, double QLimit, const QString& orgQLimit,
        const QString& orgResult, qint64 FileSeek, qint32 BatchID);
    void EndBatchAdd(bool DontAlias);
    bool FindAddSampleDate(const QDate& SampleDate, qint32& SampleDateIndex, qint32 BatchID);
    bool FindAddAE(const QString& Constituent, qint32& ConstituentIndex,
        qint32& ConstituentOrgIndex, qint32 EventID, bool Verbose);
    bool FindAddSamplePoint(const QString& SamplePoint, qint32& SamplePointIndex,
        qint32& SamplePointOrgIndex, qint32 EventID, bool Verbose);

    // ---- merge (StudyMerge) ---------------------------------------------------
    // A merge of an import text file into the open study, the looks and questions
    // before it, and what tests set on it; each as StudyMerge's member of that name.
    void MergeSampleData(const QString& DatFileName, const clsMergeFormat& MergeFormat,
        const QString& strComment, const MergeStart& start = {});
    // Asks the questions a merge asks while it runs; Prompt::show when none is set.
    using MergeAsk = std::function<Prompt::Answer(const Prompt::Message& question)>;
    void SetMergeAsk(MergeAsk ask);
    [[nodiscard]] bool StudyTakesMerge();
    [[nodiscard]] QMultiHash<qint64, QByteArray> MergeEarlierParts(const QString& DatFileName);
    [[nodiscard]] std::optional<MergeLog::EarlierMerge> EarlierMerge(const QString& DatFileName,
        const MergeFileScan::Result* read = nullptr, const MergeLog::CountProgress& progress = {},
        bool* stopped = nullptr);
    [[nodiscard]] FileAnswers MergeAnswersFor(const QString& DatFileName);
    [[nodiscard]] bool LooksForRecordsHeld(const QString& DatFileName);
    [[nodiscard]] RecordsHeld::Look RecordsHeldOf(
        const RecordSample& sample, const clsMergeFormat& MergeFormat);
    [[nodiscard]] std::optional<RecordsHeld::Look> RecordsHeldOf(const RecordSample& sample,
        const clsMergeFormat& MergeFormat, const std::function<bool(double done)>& progress);
    // Runs on a look's thread before it looks, with the flag that stops it.
    using LookGate = std::function<void(const std::atomic<bool>& stop)>;
    static void setRecordsHeldGate(LookGate gate);
    static void setRecordsNotHeldGate(LookGate gate);
    static void setUnfinishedMergeGate(LookGate gate);
    [[nodiscard]] MergeFileScan::Sketches MergeSketches();
    [[nodiscard]] QList<MergeOverlap::Merge> MergesHeldBy(
        const MergeFileScan::Result& read, const RecordsHeld::Look& look);
    [[nodiscard]] bool MergeToldNumbers() const;
    void SetMergeProgressInterval(int milliseconds);
    void SetRecordsPerCommit(int records);
    void SetMergeIndexThreshold(qint64 records);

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

    // ---- unfinished merges (StudyMerge) ---------------------------------------
    // Merges that a crash or a failure cut short, as the opening finds and ends
    // them; each as StudyMerge's member of that name.
    using UnfinishedMerge = ::UnfinishedMerge;
    [[nodiscard]] QList<UnfinishedMerge> UnfinishedMerges();
    [[nodiscard]] std::optional<QList<UnfinishedMerge>> UnfinishedMergesBesideTheWindow();
    [[nodiscard]] bool HasUnfinishedMerges();
    bool LookAtImportFile(UnfinishedMerge& merge, bool stoppable = false);
    [[nodiscard]] QString EndUnfinishedMerge(
        const UnfinishedMerge& merge, bool Keep, bool* stopped = nullptr);
    [[nodiscard]] bool MergeUndoneWholeOnCancel(
        const QString& DatFileName, const MergeStart& start);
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
    friend class SessionBackup;
    friend class StudyFileWatch;
    friend class StudyMerge;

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
    // Throws DatabaseError(StudyBusyText()) while the object is busy.
    void refuseWhileBusy() const;
    // The study connection for the members' statements, refused while busy.
    [[nodiscard]] const QSqlDatabase& studyConnection() const;
    void OpenSiteConnection(const QString& file);
    void closeConnection();
    // The refusal RefuseIfNotAtItsPath throws.
    [[nodiscard]] QString notTheStudyText(const QString& action, const QString& nothingDone) const;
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
    // The list of that name and type, added when missing with the table and
    // field names of its type; answers true and its ID.
    bool FindAddByName(const QString& name, const QString& oldFileName, qint32 type, qint32& id);
    // The ID of the report date, added with batch 0 when the study lacks it.
    [[nodiscard]] qint32 findAddDate(const QDate& date);
    // Runs the two alias members' shared steps on AE or Drug.
    void aliasRows(bool drug, qint32 source, qint32 target, bool destructive, bool revert);

    clsSite site;                          // identity of the open study
    QSqlDatabase cnnCurrentSiteConnection; // the one connection to the study file
    StudyLock lock;                        // held while the connection is open
    QHash<QString, QSqlQuery> statements;  // prepared statements of the open study
    int intTransactionDepth = 0;           // open nested transactions
    bool outermostIsTransaction = false;   // the outermost level began with BEGIN
    int busyDepth = 0; // busy steps under way, nested (events raised, work beside)
    // The study's file as nothing else the program writes may be written
    // (StudyFileGuard), while the study is open.
    FileStamp guarded;
    // What tells the study's file from another put at its path or over it.
    std::unique_ptr<StudyFileWatch> fileWatch;
    // The study's backup and the record of the session's changes beside it.
    std::unique_ptr<SessionBackup> sessionBackup;
    // The merges into the study, their steps and their state.
    std::unique_ptr<StudyMerge> merging;
};
