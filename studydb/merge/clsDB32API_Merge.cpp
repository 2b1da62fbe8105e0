// clsDB32API: the merge of an import text file into the open study.
//
// The file is read line by line (UTF-8 or Latin-1, any line ends); each line
// is cut into a report record by the merge format, checked, and added to one
// merge batch. What the merge does not take goes to a leftover file (.REC),
// byte for byte as read plus CR LF; a cancel kept by the user copies the
// unread rest to a continuation file (.DAT); a cancel with discard removes the
// whole batch. For every merge that is not discarded, records merged +
// leftover lines + the lines of the continuation file = the lines that are not
// blank, the heading of the program's own CSV export counted as blank (the
// continuation file of the export begins with it again). The merge log (the
// Settings of the merge's edit-log row) records the file, the computer, a
// digest of the lines read (so that merging them again is asked about first:
// MergeLog) and the outcome.
//
// A study that cannot be written to (its file or its folder may not be
// written by the user, or lies on a read-only disk, or its file was replaced
// or moved while it was open) is refused before any line is read, with a
// message that says so and names the study; one that cannot
// be read any more passes on its read failure in the words of every command
// (StudyReadFailure), after the progress window was told nothing was merged.
//
// A failure of the study itself (a full disk, an I/O error, a study busy in
// another program or made read-only meanwhile) ends the merge as a kept cancel
// ends it, except that what was not yet committed is rolled back: the study keeps the
// committed records, the counts and the log say that number, and the lines of
// the rolled-back part go to the continuation file. The failure then passes on
// to the caller. A record the study refuses for its own content is a leftover,
// and the merge goes on. A leftover line that cannot be written ends the merge
// the same way, with that line first in the continuation file.
// A continuation file is made only when lines are left that a merge would
// read as records.
//
// A large merge adds its records without the report index and builds it once
// they are committed. Where that fails (a full disk), every record stays, no
// line is left to merge again, and the merge ends as it would have, then
// says that the study is without its index, why, and what the user can do
// (ReportIndex): the study answers every query without it, and its next
// opening or merge builds it. The index's own steps are in
// clsDB32API_ReportIndex.cpp; the merges a crash left unfinished, found at the
// next opening, in clsDB32API_UnfinishedMerges.cpp.
//
// The file is read as long as it was when the merge began. One that grew
// meanwhile ends the merge as a kept cancel ends it: the lines added go to the
// continuation file, and the merge says so. A file that grew since the read
// before the merge is still being written: its last line, while it has no
// line end, is not read, and is offered later as a line that follows. A file
// written over or cut short while it is read stops the merge before any line
// it cannot vouch for, and the study keeps what came from the content that is
// gone only on the user's Yes; one changed after its last line was read is
// said to have changed (clsDB32API_MergeWrittenOver.cpp). The continuation
// files, and the following of a file still being written from one
// continuation file to the next, are in clsDB32API_MergeContinuation.cpp.
// What the steps of a merge hand on to each other (MergePass) and what these
// files share is in MergePass.h, the leftover file in LeftoverFile.
//
// A merge of only the lines after a part merged before reads that part again
// first and stores nothing unless its digest is still the one the user was
// asked about (skipMergedPart, in clsDB32API_MergeRest.cpp). At every commit
// the merge log notes how far the file was read and the digest of what was
// read (MergeReadPoint), so that a merge a crash cut short is continued only
// from that content. What the question before the merge decided beside
// storing the lines (a file merged in place of earlier merges, or for the
// records the study does not hold yet) and the sketch of the lines every
// merge keeps are in clsDB32API_MergeRoads.cpp; the look for a file's records
// in the study before it is merged, in clsDB32API_RecordsHeld.cpp; what the
// merge log tells of the file before it is merged, in
// clsDB32API_MergeBefore.cpp.
//
// A Cancel before the merge stored its first record (while the part merged
// before is read again, the study's records are read, or the first lines)
// has nothing to keep or remove: the batch, no more than its log row, is
// rolled back, and the window says that nothing was merged. One that comes
// once the last line is read is told as too late.
//
// Progress and the cancel code travel through the object's signals. The
// cancel code is looked at before every line; progress signals, which let the
// progress window handle pending events, are raised at most once per
// mergeProgressInterval milliseconds (every line when it is 0).
#include "studydb/merge/MergePass.h"

#include "app/FileUtils.h"
#include "app/StringUtils.h"
#include "app/System.h"
#include "import/ImportTextReader.h"
#include "import/LeftoverReasons.h"
#include "import/MergeRecordCut.h"
#include "import/OwnCsvExport.h"
#include "import/ParseLabData.h"
#include "import/RecordSample.h"
#include "platform/FileErrors.h"
#include "platform/SafeFile.h"
#include "studydb/BatchAddState.h"
#include "studydb/DBUtils.h"
#include "studydb/RecordCount.h"
#include "studydb/ReportIndex.h"
#include "studydb/ReportRemoval.h"
#include "studydb/StudyReadFailure.h"
#include "studydb/StudyTransaction.h"
#include "studydb/StudyWriteFailure.h"
#include "studydb/merge/MergeLog.h"
#include "studydb/merge/MergeReadPoint.h"
#include "studydb/merge/MergeRoad.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QScopeGuard>

#include <algorithm>
#include <cerrno>
#include <exception>
#include <fcntl.h>
#include <optional>
#include <sqlite3.h>

namespace {

const QString CRLF = QStringLiteral("\r\n");

// Every number the merge tells is grouped as the desktop groups numbers.
using RecordCount::grouped;
using RecordCount::records;

// Whether a failure inside the record loop is the study refusing the record
// for its own content (a text too long, a constraint, the object's own check
// of a value), rather than a failure of the study itself.
bool refusesRecord(const std::exception& failure)
{
    const auto* database = dynamic_cast<const DatabaseError*>(&failure);
    if (!database)
        return false;
    switch (database->number() & 0xff) {
    case 0:
    case SQLITE_CONSTRAINT:
    case SQLITE_TOOBIG:
    case SQLITE_MISMATCH:
    case SQLITE_RANGE:
        return true;
    default:
        return false;
    }
}

DatabaseError asDatabaseError(const std::exception& failure)
{
    if (const auto* database = dynamic_cast<const DatabaseError*>(&failure))
        return *database;
    return DatabaseError(QString::fromUtf8(failure.what()));
}

// A cut field's text; "" for a field not cut.
QString textOf(const QString* field)
{
    return field ? *field : QString();
}

// A line of nothing but blanks (or nothing): no record, and no leftover
// either; nor is the heading line of the program's own CSV export.
bool isBlank(QByteArrayView line)
{
    return MergeRecordCut::Blank(line);
}

// The merge stopped at a line it could not save as a leftover.
QString unsavedLeftover(qint64 line, qint64 merged)
{
    return QStringLiteral("Merging stopped at line ") + grouped(line)
        + QStringLiteral(", which could not be saved as a leftover; the ") + records(merged)
        + QStringLiteral(" merged before it stay in the study.");
}

// A Cancel that came before the merge stored its first record.
QString cancelledBeforeStoring()
{
    return QStringLiteral("Merge cancelled before any record was stored: nothing was merged.");
}

// The share of the gauge a merge that builds the report index again gives
// its lines, the rest going to the building (measured at a million lines and
// more: reading and storing them takes about four fifths of the merge).
constexpr float LinesShare = 0.8f;

using MergeContinuation::continuationFailure;
using MergeContinuation::continuedBy;
using MergeContinuation::lineStillWritten;

} // namespace

bool StudyMerge::StudyTakesMerge()
{
    if (!hasOpenStudy())
        return true;
    // A merge asked for while work runs on the study (its progress lets events
    // run) is refused as such, not told as a study that cannot be read.
    owner.refuseWhileBusy();
    qint16 cancel = 0;
    // A study that can no longer be read is told as every command tells it,
    // naming the study by the name it was opened with; the progress window
    // says that nothing was merged and waits for the user.
    const QString studyFile = owner.SiteAsRead().filename;
    try {
        owner.LoadSiteInfo();
    } catch (const DatabaseError& failure) {
        // A file overwritten by another program is told as that, one cause.
        raise(&clsDB32API::AlertMessage,
            failure.number() == StudyWriteFailure::NotTheStudy
                ? QStringLiteral("Nothing was merged: ") + StudyWriteFailure::Moved(studyFile)
                    + QLatin1Char('.')
                : QStringLiteral("Nothing was merged: the study could not be read."),
            cancel);
        throw DatabaseError(StudyReadFailure::Message(failure, studyFile), failure.number());
    }
    // A study whose file was replaced or moved meanwhile takes no change
    // (SQLite calls it read-only): said as such, before anything is begun.
    if (!owner.lock.stillAt(studyFile)) {
        raise(&clsDB32API::AlertMessage,
            QStringLiteral("Nothing was merged: ") + StudyWriteFailure::Moved(studyFile)
                + QLatin1Char('.'),
            cancel);
        // The advice is the one every command gives: where the file went when
        // that is known, what the closing keeps when it has no name left.
        throw DatabaseError(owner.notTheStudyText(QStringLiteral("merge into"),
                                QStringLiteral("Nothing was merged.")),
            StudyWriteFailure::NotTheStudy);
    }
    // A study that cannot be written to is said to be so first: nothing else
    // the merge meets (the leftover files beside a read-only import file, the
    // first record) would name the cause.
    const QString unwritable = StudyWriteFailure::Reason(studyFile);
    if (!unwritable.isEmpty()) {
        raise(&clsDB32API::AlertMessage,
            StudyWriteFailure::Message(QStringLiteral("merge into"), studyFile, unwritable),
            cancel);
        return false;
    }
    return true;
}

void StudyMerge::MergeSampleData(const QString& DatFileName, const clsMergeFormat& MergeFormat,
    const QString& strComment, const MergeStart& start)
{
    mergeToldNumbers = false;
    if (!hasOpenStudy())
        return;
    // Asked again here, though the wizard asks first: the study may have been
    // replaced or made read-only while the user was asked about the file.
    if (!StudyTakesMerge())
        return;
    const QString studyFile = owner.SiteAsRead().filename;
    qint16 cancel = 0;
    raise(&clsDB32API::ProgressMessage, QStringLiteral(" Preparing to Merge..."), cancel);

    // The file is opened before the batch begins: a file that cannot be read
    // leaves no trace in the study.
    ImportTextReader reader;
    if (!reader.open(DatFileName)) {
        raise(&clsDB32API::AlertMessage,
            QStringLiteral("Couldn't open the file ") + DatFileName
                + QStringLiteral(" for merging: ") + reader.errorString(),
            cancel);
        return;
    }
    const qint64 fileLength = reader.size();
    // Lines added while the merge runs are not merged: the continuation file
    // takes them, whenever they came.
    reader.stopAtOpenedSize(true);
    // A file written over while it is merged stops the merge before a line of
    // its new content is read: the study never holds lines of two contents
    // without the user's choice.
    reader.watchForRewrite();
    // A file longer now than at the read before the merge is still being
    // written: its last line, while it has no line end, may be only the
    // start of one, and is left for a later merge of the lines that follow.
    if (start.readLength >= 0 && fileLength > start.readLength)
        reader.stillBeingWritten();

    // The lines the merge does not take go to files beside the import file.
    // Where those cannot be made, lines would be lost: nothing is merged, and
    // the user is told so and what to do.
    for (const QString& extension : {QStringLiteral("rec"), QStringLiteral("dat")}) {
        const QString name = FileUtils::MakeUniqueFileName(DatFileName, extension);
        const int error = name.isEmpty() ? ENOENT : FileUtils::AppendWhole(name, {});
        if (error) {
            raise(&clsDB32API::AlertMessage,
                (extension == QLatin1String("rec")
                        ? LeftoverFile::failureText(name, error)
                        : continuationFailure(name, FileErrors::Text(error)))
                    + QStringLiteral(" Nothing was merged: the lines a merge does not take are "
                                     "saved in files beside the file merged, and none can be "
                                     "made there. Copy ")
                    + DatFileName
                    + QStringLiteral(" to a folder you can write to and merge it from there."),
                cancel);
            return;
        }
        QFile::remove(name);
    }

    // A merge of the lines after a part merged before reads that part first:
    // the lines it tells are counted from the file's first.
    qint64 linesBefore = 0;
    if (start.offset > 0 && !skipMergedPart(reader, DatFileName, start, &linesBefore))
        return;

    // A merge that keeps the report index changes index pages all over it:
    // SQLite keeps each page a statement changes until the statement ends,
    // in case it must be undone, in a temporary file once they pass 64 KB.
    // In memory they cost a copy. The setting can change only outside a
    // transaction (it is left as it is otherwise) and comes back after the
    // merge.
    sqlite3* handle = SqliteStatement::handleOf(studyConnection());
    const bool dropReportKey = mergeDropsReportKey(fileLength - start.offset);
    qint64 tempStore = -1;
    if (!dropReportKey) {
        qint64 before = -1;
        {
            SqliteStatement current(handle, "PRAGMA temp_store");
            if (current.step())
                before = current.intAt(0);
        }
        if (before >= 0
            && sqlite3_exec(handle, "PRAGMA temp_store = MEMORY", nullptr, nullptr, nullptr)
                == SQLITE_OK)
            tempStore = before;
    }
    const auto restoreTempStore = qScopeGuard([handle, tempStore] {
        if (tempStore < 0)
            return;
        const QByteArray sql = "PRAGMA temp_store = " + QByteArray::number(tempStore);
        sqlite3_exec(handle, sql.constData(), nullptr, nullptr, nullptr);
    });
    // A failure of the study outside the record loop ends the merge: what is
    // not yet committed is rolled back and the failure passes on. The batch's
    // statements are let go before its levels roll back.
    StudyTransaction uncommitted(owner, StudyTransaction::LaterLevels {});
    const auto dropBatch = qScopeGuard([this] { batch.reset(); });
    try {
        mergeBatch(reader, DatFileName, MergeFormat, strComment, fileLength, dropReportKey,
            linesBefore, start);
    } catch (const MergeInterrupted&) {
        throw;
    } catch (const DatabaseError& failure) {
        // A study that cannot be written before the first record (a disk
        // full already) is told in the words of every command that changes
        // the study.
        if (StudyWriteFailure::ReasonOf(failure, studyFile).isEmpty())
            throw;
        if (!owner.lock.stillAt(studyFile))
            throw DatabaseError(StudyWriteFailure::Message(QStringLiteral("save the changes to"),
                                    studyFile, StudyWriteFailure::Moved(studyFile)),
                failure.number());
        throw DatabaseError(StudyWriteFailure::Describe(failure, studyFile), failure.number());
    }
}

void StudyMerge::abandonTransactions(int depth)
{
    batch.reset();
    try {
        while (owner.intTransactionDepth > depth)
            RollbackTrans();
    } catch (const DatabaseError&) {
        // A level that cannot be rolled back on its own goes with the whole
        // transaction.
        sqlite3_exec(
            SqliteStatement::handleOf(studyConnection()), "ROLLBACK", nullptr, nullptr, nullptr);
        owner.intTransactionDepth = 0;
    }
}

// ---- one merge batch ----------------------------------------------------------

void StudyMerge::mergeBatch(ImportTextReader& reader, const QString& DatFileName,
    const clsMergeFormat& MergeFormat, const QString& strComment, qint64 fileLength,
    bool dropReportKey, qint64 linesBefore, const MergeStart& start)
{
    MergePass pass(
        reader, DatFileName, MergeFormat, fileLength, [this](const QString& text, qint16& code) {
            raise(&clsDB32API::AlertMessage, text, code);
        });
    pass.linesRead = pass.linesBefore = linesBefore;
    pass.answers = start.answers;
    MergeStart road = start;
    try {
        // The continuation file of a merge of only the records the study did
        // not hold, or of one in place of earlier merges, goes on by that
        // road: merged whole, it would store again the records the study
        // held then.
        const MergeContinuation::ContinuedRoad continued
            = start.onlyNotHeld || !start.replace.isEmpty()
            ? MergeContinuation::ContinuedRoad {}
            : MergeContinuation::continuedRoad(studyConnection(), DatFileName);
        road.onlyNotHeld = start.onlyNotHeld || continued.onlyNotHeld;
        if (road.replace.isEmpty())
            road.replace = continued.replace;
        pass.onlyNotHeld = road.onlyNotHeld;
        pass.answeredNewRecords = start.onlyNotHeld;
        pass.replaces = road.replace;
        if (!beginMergeBatch(pass, strComment, dropReportKey))
            return;
        if (!continued.replace.isEmpty())
            raise(&clsDB32API::InfoMessage,
                DatFileName
                    + QStringLiteral(" continues a merge in place of earlier merges: once it is "
                                     "merged to its end, their records are removed, as that "
                                     "merge would have removed them."),
                pass.cancel);
        if (continued.onlyNotHeld)
            raise(&clsDB32API::InfoMessage,
                DatFileName
                    + QStringLiteral(" continues a merge of only the records the study did not "
                                     "hold: it is merged alike, leaving out the records the study "
                                     "holds."),
                pass.cancel);
        if (!road.replace.isEmpty())
            raise(&clsDB32API::InfoMessage,
                QStringLiteral("A merge in place of earlier merges is one change: Cancel undoes "
                               "it whole, and their records stay until every line of ")
                    + DatFileName + QStringLiteral(" is stored."),
                pass.cancel);
        // A read of the study's records the user stopped stores nothing;
        // nor does a Cancel pressed as the batch began.
        if (!beginMergeRoad(pass.road, road, pass.cancel))
            pass.stoppedBeforeStoring = QStringLiteral(
                "Merge cancelled while the study's records were read: nothing was merged.");
        else if (pass.cancel == 2 || pass.cancel == -1)
            pass.stoppedBeforeStoring = cancelledBeforeStoring();
        if (!pass.stoppedBeforeStoring.isEmpty())
            pass.outcome = MergePass::Outcome::Discard;
    } catch (const DatabaseError& failure) {
        // Refused before its first record (the disk full already, at its
        // log row): the progress window and the failure say what the study
        // holds and how to go on, as after a failure midway.
        failBeforeStoring(pass, failure);
    }
    pass.linesShare = dropReportKey ? LinesShare : 1.0f;
    if (pass.outcome != MergePass::Outcome::Discard) {
        pass.storingClock.start();
        mergeLines(pass);
    }
    // A Cancel before the first record was stored (the window asks nothing
    // then) has nothing to remove: it merges nothing. One that keeps what
    // was merged keeps the lines not read in a continuation file.
    if (pass.outcome == MergePass::Outcome::Discard && !pass.storingBegun
        && pass.stoppedBeforeStoring.isEmpty())
        pass.stoppedBeforeStoring = cancelledBeforeStoring();
    if (pass.outcome == MergePass::Outcome::WrittenOver && !keepWrittenOver(pass))
        pass.outcome = MergePass::Outcome::Discard;
    // Taken before the continuation file is copied, which reads on from
    // elsewhere.
    pass.readDigest = reader.readDigest();
    pass.readUpTo = reader.readInOrderUpTo();
    takeLastCancel(pass);
    if (pass.outcome == MergePass::Outcome::Discard) {
        discardMergeBatch(pass, true);
        return;
    }
    // Nothing is announced as merged before it is committed. The commit of
    // the last records of a merge that read every line says so in its log,
    // so that a merge cut short after it (while the merges the file replaces
    // are removed, while the index is built, before its end is recorded) is
    // finished at the next opening, never undone or taken for a part.
    pass.storedAll = pass.outcome == MergePass::Outcome::EndOfFile;
    commitMergeBatch(pass);
    // The merges the file replaces go once it is stored whole, in a
    // transaction of their own: a merge cut short leaves them.
    if (pass.storedAll && !pass.studyFailure)
        removeReplacedMerges(pass);
    // The records are the study's before the index is built: building it
    // needs room that a full disk may not give, and a study without it still
    // answers every query. Its failure then costs no record, and leaves no
    // line to merge again.
    if (!pass.studyFailure)
        buildMergeReportKey(pass);
    if (pass.studyFailure) {
        // The study keeps what it committed.
        pass.merged = batch ? batch->committed : 0;
        abandonTransactions(pass.outerDepth);
        // In place of earlier merges, what it committed sits beside their
        // records: the next opening says so and finishes or undoes it.
        pass.leftForOpening = !pass.road.replace.isEmpty() && pass.merged > 0;
    }
    if (pass.outcome == MergePass::Outcome::EndOfFile)
        noticeChangedFile(pass);
    if (pass.outcome == MergePass::Outcome::EndOfFile) {
        tellMergeCompleted(pass);
        if (pass.reader.lastLineHeldBack())
            raise(&clsDB32API::AlertMessage, lineStillWritten(pass.linesRead + 1, pass.file),
                pass.cancel);
        continueFileStillWritten(pass);
    } else if ((pass.outcome == MergePass::Outcome::Keep
                   || pass.outcome == MergePass::Outcome::Failed
                   || pass.outcome == MergePass::Outcome::Grew)
        && !pass.leftForOpening)
        offerContinuation(pass);
    endMergeBatch(pass);
}

bool StudyMerge::beginMergeBatch(MergePass& pass, const QString& strComment, bool dropReportKey)
{
    qint32 unused = 0;
    pass.outerDepth = owner.intTransactionDepth;
    if (!StartBatchAdd(unused))
        return false;
    MergeLog::KeepRecordCounts(studyConnection());
    const QString opening = QStringLiteral("MergeFileName=") + pass.file + CRLF
        + QStringLiteral("MergeFileLength=") + QString::number(pass.fileLength) + CRLF
        + QStringLiteral("Computer=") + System::GetComputerNameString() + CRLF
        + MergeLog::ReportsAboveLine(
            ReportRemoval::HighestID(SqliteStatement::handleOf(studyConnection())))
        + (pass.linesBefore > 0 ? CRLF + MergeLog::MergeFromLine(pass.reader.pos()) : QString())
        // Kept from the start: a continuation file made when the study next
        // opens (the merge never ended) is merged alike too.
        + (pass.answers.isEmpty() ? QString() : CRLF + pass.answers.LogLines())
        // And a merge of only the records the study does not hold says so
        // from the start: its continuation files are merged by that road too
        // (MergeContinuation::continuedRoad); a merge in place of earlier
        // merges names them, for its continuation files to remove.
        + (pass.onlyNotHeld ? CRLF + MergeContinuation::onlyNotHeldLine() : QString())
        + (pass.replaces.isEmpty() ? QString()
                                   : CRLF + MergeContinuation::replacesLine(pass.replaces));
    pass.batchID = owner.NextEditLogRecord(strComment, opening, 3);
    // The log row belongs to the batch's first transaction: a merge refused
    // or cut short before its first records are committed leaves nothing,
    // so nothing is asked about it at the next opening. A row whose log has
    // no Status line marks a merge that stored records and never finished;
    // at every commit its log says how far the file was read
    // (MergeReadPoint), so that it is continued only from that content.
    pass.openingLog = opening;
    if (batch
        && DBUtils::HasField(
            studyConnection().record(QStringLiteral("Edits")), QStringLiteral("Settings")))
        batch->beforeCommit = [this, &pass] { noteReadPoint(pass); };

    // A large batch adds its records without the report index and builds it
    // again before the merge ends (restoreReportKey in every way out).
    if (dropReportKey) {
        sqlite3* handle = SqliteStatement::handleOf(studyConnection());
        SqliteStatement::exec(handle, "DROP INDEX IF EXISTS \"Key\"");
        pass.reportKeyDropped = true;
        // Rows that only go to the end of the table need no large page
        // cache; a small one is reused instead of growing page by page.
        SqliteStatement::exec(handle, "PRAGMA cache_size = -4096");
    }

    pass.importFileSource = continuedBy(studyConnection(), pass.file);
    pass.startTime = QDateTime::currentDateTime();
    raise(&clsDB32API::ProgressMessage, QStringLiteral("Merging ") + pass.file, pass.cancel);
    raise(&clsDB32API::InfoMessage,
        QStringLiteral("Started merging data at ") + MergeContinuation::clockTime(pass.startTime)
            + QStringLiteral("."),
        pass.cancel);
    raise(&clsDB32API::ProgressMessage, pass.file, pass.cancel);
    pass.committedUpTo = pass.reader.pos();
    return true;
}

void StudyMerge::mergeLines(MergePass& pass)
{
    while (!pass.reader.atEnd()) {
        const bool due = pass.progressDue(mergeProgressInterval);
        // A Cancel's question stands open inside the signals: the time
        // spent storing is taken before them.
        if (due && pass.cancel == 0)
            pass.storedMs = pass.storingClock.elapsed();
        if (due && (mergeProgressInterval > 0 || pass.merged % 50 == 0))
            raise(&clsDB32API::ProgressMessage,
                QStringLiteral("Merging record ") + grouped(pass.merged), pass.cancel);
        const qint64 position = pass.reader.pos();
        if (pass.cancel == 1) {
            pass.outcome = MergePass::Outcome::Keep;
            break;
        }
        if (pass.cancel == 2 || pass.cancel == -1) {
            pass.outcome = MergePass::Outcome::Discard;
            break;
        }
        if (!pass.reader.readLineBytes(pass.bytes))
            break;
        ++pass.linesRead;
        if (due && pass.fileLength > 0) {
            pass.shownFraction = pass.linesShare * float(position) / float(pass.fileLength);
            raise(&clsDB32API::PercentComplete, pass.shownFraction, pass.cancel);
            // Before the first record a Cancel that keeps nothing stores
            // nothing, not even the line just read.
            if ((pass.cancel == 2 || pass.cancel == -1) && !pass.storingBegun) {
                pass.outcome = MergePass::Outcome::Discard;
                break;
            }
        }
        if (due) {
            pass.progressShown = true;
            pass.sinceProgress.restart();
        }
        if (pass.reader.longLine() ? !mergeLongLine(pass, position) : !mergeLine(pass, position))
            break;
    }

    // A file written over while it was read stops the merge at the first line
    // the reader could not vouch for; what was merged waits for the user.
    if (pass.outcome == MergePass::Outcome::EndOfFile && pass.reader.writtenOver()) {
        pass.outcome = MergePass::Outcome::WrittenOver;
        pass.writtenOver = true;
        return;
    }
    // A file that cannot be read to its end (it shrank, or a read failed) ends
    // the merge as interrupted: what was merged stays, nothing says completed.
    if (pass.outcome == MergePass::Outcome::EndOfFile && pass.reader.failed()) {
        pass.outcome = MergePass::Outcome::ReadFailure;
        raise(&clsDB32API::AlertMessage,
            QStringLiteral("The file ") + pass.file
                + QStringLiteral(" could not be read to its end (") + pass.reader.errorString()
                + QStringLiteral("); merging stopped after ") + records(pass.merged)
                + QLatin1Char('.'),
            pass.cancel);
    }
}

bool StudyMerge::mergeLine(MergePass& pass, qint64 position)
{
    bool valid = false;
    std::optional<QString> refusal; // the study's reason, when it refused the record
    try {
        valid = pass.cut.cut(pass.bytes);
        // A record the study holds is left out of a merge of those it does
        // not hold.
        if (valid && roadStores(pass.road, pass.cut.record())) {
            const MergeLineCutter::Record& cut = pass.cut.record();
            AddBatchSample(cut.reportDate, *cut.adverseEvent, *cut.drug, cut.count, cut.atRisk,
                *cut.numRisk, *cut.numAEs, position + 1, pass.batchID);
            ++pass.merged;
            // From the first record on, a Cancel may keep what was stored.
            if (!pass.storingBegun) {
                pass.storingBegun = true;
                raise(&clsDB32API::MergeStoringBegins);
            }
            pass.road.sketch.add(RecordSample::hashOf(pass.bytes));
        }
    } catch (const std::exception& failure) {
        if (!refusesRecord(failure)) {
            if (batch && batch->committed > pass.merged) {
                // The record was committed before the failure.
                pass.merged = batch->committed;
                pass.committedUpTo = pass.reader.pos();
                pass.leftoversSinceCommit.clear();
            }
            pass.studyFailure = asDatabaseError(failure);
            pass.outcome = MergePass::Outcome::Failed;
            return false;
        }
        // A record the study refuses is not merged: it goes to the leftover
        // file with the others, so that nothing read is lost.
        const DatabaseError database = asDatabaseError(failure);
        refusal = QStringLiteral("Error # ") + QString::number(database.number())
            + QStringLiteral(": ") + database.description().trimmed();
        raise(&clsDB32API::AlertMessage,
            QStringLiteral("Error # ") + QString::number(database.number()) + QStringLiteral(": '")
                + database.description().trimmed()
                + QStringLiteral("' occurred during merging the record; Adverse Event: ")
                + textOf(pass.cut.record().adverseEvent) + QStringLiteral(", Drug: ")
                + textOf(pass.cut.record().drug) + QStringLiteral(", Date: ")
                + textOf(pass.cut.record().date)
                + QStringLiteral(".  It was invalidated and merging will continue."),
            pass.cancel);
        valid = false;
    }
    if (valid && batch->committed == pass.merged) {
        pass.committedUpTo = pass.reader.pos();
        pass.leftoversSinceCommit.clear();
    }
    if (!valid && !isBlank(pass.bytes) && !OwnCsvExport::IsHeadingLine(pass.bytes)) {
        if (!pass.leftovers.append(pass.bytes.toByteArray(), pass.cancel)) {
            raise(&clsDB32API::AlertMessage, unsavedLeftover(pass.linesRead, pass.merged),
                pass.cancel);
            pass.unsavedLine = position;
            pass.outcome = MergePass::Outcome::Failed;
            return false;
        }
        pass.leftoversSinceCommit.insert(position);
        if (refusal)
            pass.reasons.add(pass.linesRead, {ParseLabData::Refusal::Kind::Study, 0}, *refusal);
        else
            pass.reasons.addRefused(pass.linesRead, pass.bytes);
    }
    return true;
}

bool StudyMerge::mergeLongLine(MergePass& pass, qint64 position)
{
    // Longer than any record can be: a leftover, written as it is read, piece
    // by piece, while the progress window goes on and answers Cancel.
    qint64 length = pass.bytes.size();
    bool written = pass.leftovers.appendPart(pass.bytes, pass.cancel);
    while (written && pass.reader.piecesRemain()) {
        if (pass.progressDue(mergeProgressInterval)) {
            if (pass.cancel == 0)
                pass.storedMs = pass.storingClock.elapsed();
            if (pass.fileLength > 0) {
                pass.shownFraction
                    = pass.linesShare * float(pass.reader.pos()) / float(pass.fileLength);
                raise(&clsDB32API::PercentComplete, pass.shownFraction, pass.cancel);
            }
            pass.progressShown = true;
            pass.sinceProgress.restart();
        }
        if (pass.cancel == 1 || pass.cancel == 2 || pass.cancel == -1) {
            // Cancelled within the line: the merge stops before it, as
            // before any other line, and the line stays unread; a leftover
            // file it alone would have filled goes.
            pass.leftovers.abandonLine();
            pass.leftovers.finish();
            --pass.linesRead;
            pass.outcome
                = pass.cancel == 1 ? MergePass::Outcome::Keep : MergePass::Outcome::Discard;
            // What follows the merge (the continuation file) begins at the
            // line's start, also where the reader could not go back there.
            if (!pass.reader.seek(position))
                pass.lineNotLeft = position;
            return false;
        }
        if (!pass.reader.readPiece(pass.bytes)) {
            // A read that failed (told as the merge ends), or the file's last
            // line, which may still be being written: not taken.
            pass.leftovers.abandonLine();
            --pass.linesRead;
            return false;
        }
        length += pass.bytes.size();
        written = pass.leftovers.appendPart(pass.bytes, pass.cancel);
    }
    if (written)
        written = pass.leftovers.endLine(pass.cancel);
    if (!written) {
        pass.leftovers.abandonLine();
        raise(&clsDB32API::AlertMessage, unsavedLeftover(pass.linesRead, pass.merged), pass.cancel);
        pass.unsavedLine = position;
        pass.outcome = MergePass::Outcome::Failed;
        return false;
    }
    pass.leftoversSinceCommit.insert(position);
    pass.reasons.add(pass.linesRead, {ParseLabData::Refusal::Kind::LineTooLong, 0},
        ParseLabData::LineTooLongReason(length));
    return true;
}

void StudyMerge::commitMergeBatch(MergePass& pass)
{
    if (pass.studyFailure)
        return;
    try {
        flushReports();
        if (batch && batch->beforeCommit)
            batch->beforeCommit();
        CommitTrans();
        if (batch)
            batch->committed = batch->added;
    } catch (const std::exception& failure) {
        pass.studyFailure = asDatabaseError(failure);
        pass.outcome = MergePass::Outcome::Failed;
        pass.storedAll = false;
    }
}

void StudyMerge::noteReadPoint(MergePass& pass, const QStringList& more)
{
    MergeReadPoint::Note(studyConnection(), pass.batchID, pass.openingLog,
        {pass.reader.digestSoFar(), pass.reader.readInOrderUpTo(), pass.linesRead, pass.storedAll},
        more);
    pass.readPointNoted = true;
}

void StudyMerge::removeReplacedMerges(MergePass& pass)
{
    if (pass.road.replace.isEmpty())
        return;
    try {
        StudyTransaction removal(owner);
        replaceEarlierMerges(pass.road, pass.cancel, pass.shownFraction);
        // Committed with the removal: the log says that their records are gone.
        if (pass.readPointNoted)
            noteReadPoint(pass, pass.road.logLines());
        removal.commit();
    } catch (const std::exception& failure) {
        pass.road.replacedAll = false;
        pass.road.replaced = 0;
        pass.studyFailure = asDatabaseError(failure);
        pass.outcome = MergePass::Outcome::Failed;
    }
}

void StudyMerge::buildMergeReportKey(MergePass& pass)
{
    // Tried once: on a full disk a second try would only fail again, after
    // as long a wait.
    if (pass.reportKeyTried)
        return;
    pass.reportKeyTried = true;
    try {
        restoreReportKey(pass.shownFraction, pass.endShare());
    } catch (const std::exception& failure) {
        // SQLite has undone the index's building, and given back the room it
        // took; the merge ends as it would have, and then says so.
        pass.reportKeyFailure = asDatabaseError(failure);
    }
}

void StudyMerge::takeLastCancel(MergePass& pass)
{
    // A cancel answered as the last line was read comes before the rest is
    // stored: one that discards undoes the batch, as at any other line; one
    // that keeps finds the whole file read, and says so.
    if (pass.outcome == MergePass::Outcome::EndOfFile) {
        if (pass.cancel == 2 || pass.cancel == -1) {
            pass.outcome = MergePass::Outcome::Discard;
            return;
        }
        if (pass.cancel == 1)
            raise(&clsDB32API::InfoMessage,
                QStringLiteral("Cancel came as the last line was read: the whole file was read, "
                               "and its records are kept."),
                pass.cancel);
    }
    if (pass.outcome == MergePass::Outcome::Discard)
        return;
    // From here on the merge only stores what it read, builds its index and
    // tells its end: nothing is left that a cancel could stop. The window
    // knows it before it lets events run again, so that a Cancel pressed
    // from now on is told as too late, never asked about and then let go.
    const bool whole
        = pass.outcome == MergePass::Outcome::EndOfFile || pass.outcome == MergePass::Outcome::Grew;
    raise(&clsDB32API::CancelTooLate,
        whole ? QStringLiteral("Cancel came too late: the merge had already read its last line, "
                               "so nothing was cancelled; it finishes storing what it read.")
              : QStringLiteral("Cancel came too late: the merge had already stopped, so nothing "
                               "was cancelled; it finishes storing what it read."),
        pass.cancel);
    raise(&clsDB32API::ProgressMessage, QStringLiteral("Storing the records merged"), pass.cancel);
}
