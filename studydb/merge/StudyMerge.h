// StudyMerge: the merges into the open study, the life of each from its
// batch to the end of its log: the looks and questions before it, the batch
// that adds its records, its roads, its end, and the merges cut short that
// the study's next opening finds and ends. The database object holds one
// and hands it the merge's members; its steps use the object's connection,
// transactions and progress signals.
#pragma once

#include "studydb/clsDB32API.h"

#include "import/MergeLineCutter.h"
#include "import/MergeStart.h"
#include "studydb/merge/MergeLog.h"
#include "studydb/merge/MergeOverlap.h"
#include "studydb/merge/RecordsHeld.h"
#include "studydb/merge/UnfinishedMerge.h"

#include <QDate>
#include <QMap>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class ImportTextReader;
class RecordSample;
class SqliteStatement;
class clsMergeFormat;
struct BatchAddState;
struct BatchNamedRow;
struct BatchReportRow;
struct MergeRoad;

class StudyMerge {
public:
    using MergeAsk = clsDB32API::MergeAsk;
    using LookGate = clsDB32API::LookGate;

    explicit StudyMerge(clsDB32API& owner) : owner(owner) { }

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

private:
    friend class clsDB32API;

    // The database object's own, which the merge's steps use as its members do.
    template <typename... Parameters, typename... Arguments>
    void raise(void (clsDB32API::*signal)(Parameters...), Arguments&&... arguments)
    {
        owner.raise(signal, std::forward<Arguments>(arguments)...);
    }
    [[nodiscard]] const QSqlDatabase& studyConnection() const { return owner.studyConnection(); }
    [[nodiscard]] bool hasOpenStudy() const { return owner.hasOpenStudy(); }
    [[nodiscard]] QSqlQuery& statement(const QString& sql) { return owner.statement(sql); }
    [[nodiscard]] bool BeginTrans() { return owner.BeginTrans(); }
    void CommitTrans() { owner.CommitTrans(); }
    void RollbackTrans() { owner.RollbackTrans(); }

    // The gates tests set on the records-held look, on the read of the
    // records not held and on the steps that end an unfinished merge
    // (setRecordsHeldGate, setRecordsNotHeldGate, setUnfinishedMergeGate).
    struct LookGates {
        LookGate held;
        LookGate notHeld;
        LookGate unfinished;
    };
    [[nodiscard]] static LookGates& lookGates();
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
    // Builds the report index "Key" when the study lacks it (a large merge
    // drops it while it runs), keeping the progress window moving meanwhile:
    // its gauge goes on from `from` towards `to` as the building goes. A
    // cancel code the signals bring back meanwhile stops nothing: the index
    // must come back. SQLite builds it on a thread of its own; the signals
    // are raised on the calling thread, the object busy until it is built.
    void restoreReportKey(float from = 0, float to = 1);
    // The merge's own row of the edit log (clsDB32API_EditLog.cpp): the
    // settings text `text` added to it.
    void AppendEditLogSettings(qint32 id, const QString& text);
    // Whether the edit log has the row of batch `id`.
    [[nodiscard]] bool EditLogRowExists(qint32 id);
    // Whether a merge of a file of fileLength bytes adds its records without
    // the report index (see SetMergeIndexThreshold).
    [[nodiscard]] bool mergeDropsReportKey(qint64 fileLength);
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

    clsDB32API& owner;                    // the database object whose study is merged into
    std::shared_ptr<BatchAddState> batch; // name, drug and date lookups of an open batch
    int mergeProgressInterval = 100;      // ms between a merge's progress signals
    MergeAsk mergeAsk;                    // asks a running merge's questions; none: Prompt::show
    bool mergeToldNumbers = false;        // see MergeToldNumbers
    // Large enough that commits cost little, small enough that an interrupted
    // program loses little.
    int recordsPerCommit = 100000;
    // No floor: in a small study, building the index is cheap as well.
    qint64 mergeIndexThreshold = 0;
};
