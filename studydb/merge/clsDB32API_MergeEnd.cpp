// clsDB32API: the end of a merge: its records kept or removed again, its
// outcome told, and its log's closing lines, with the way on after a failure
// of the study (what the study holds, what to do first, the file to merge).
#include "studydb/merge/MergePass.h"

#include "studydb/RecordCount.h"
#include "studydb/ReportIndex.h"
#include "studydb/ReportRemoval.h"
#include "studydb/SqliteStatement.h"
#include "studydb/StudyTransaction.h"
#include "studydb/StudyWriteFailure.h"
#include "studydb/merge/MergeLog.h"
#include "studydb/merge/MergeReadPoint.h"

#include <QDateTime>
#include <QFileInfo>

#include <algorithm>
#include <sqlite3.h>

namespace {

const QString CRLF = QStringLiteral("\r\n");

using MergeContinuation::clockTime;
using MergeContinuation::wayOnAfterFailure;
using MergeContinuation::withdrawnContinuation;
using RecordCount::grouped;
using RecordCount::records;

// What a merge whose report index could not be built stored: all it merged.
QString storedWithoutIndex(qint64 merged)
{
    if (merged == 0)
        return QStringLiteral("No record was merged.");
    return QStringLiteral("Merged ") + records(merged)
        + (merged == 1 ? QStringLiteral(": it is stored in the study.")
                       : QStringLiteral(": every one is stored in the study."));
}

// What a merge in place of earlier merges that the study's failure (`why`)
// stopped leaves: this file's records beside theirs, until the next merge
// or opening finishes or undoes it.
QString leftForOpeningText(qint64 merged, bool storedAll, qsizetype replaced, QString why)
{
    if (!why.endsWith(QLatin1Char('.')))
        why += QLatin1Char('.');
    const QString earlier = replaced == 1 ? QStringLiteral("the earlier merge")
                                          : QStringLiteral("the earlier merges");
    if (storedAll)
        return QStringLiteral("Merged ") + records(merged) + QStringLiteral(", but the records of ")
            + earlier + QStringLiteral(" that the file replaces could not be removed: ") + why
            + QStringLiteral(" The study holds the records of both until you next press Merge "
                             "or open the study, which finishes this merge (removes them) or "
                             "undoes it, as you choose.");
    return QStringLiteral("Merge interrupted after ") + records(merged) + QStringLiteral(": ") + why
        + QStringLiteral(" The study holds them beside the records of ") + earlier
        + QStringLiteral(" that the file was to replace until you next press Merge or open "
                         "the study, which asks whether to undo this merge or to keep it and "
                         "write the lines not merged to a new file.");
}

// What a failure of the study (`why`, ending in a full stop) that stopped a
// merge after `merged` records leaves, and the way on.
QString interruptedText(qint64 merged, const QString& why, const QString& wayOn)
{
    return QStringLiteral("Merge interrupted after ") + records(merged) + QStringLiteral(": ") + why
        + QLatin1Char(' ') + wayOn;
}

// A reason ending in one full stop.
QString sentence(QString why)
{
    why = why.trimmed();
    if (!why.endsWith(QLatin1Char('.')))
        why += QLatin1Char('.');
    return why;
}

} // namespace

QString StudyMerge::mergeFailureReason(const DatabaseError& failure, bool* written)
{
    const QString studyFile = owner.SiteAsRead().filename;
    QString why = StudyWriteFailure::ReasonOf(failure, studyFile);
    if (written)
        *written = !why.isEmpty() && owner.lock.stillAt(studyFile);
    if (!why.isEmpty() && !owner.lock.stillAt(studyFile))
        why = StudyWriteFailure::Moved(studyFile);
    return sentence(why.isEmpty() ? failure.description() : why);
}

void StudyMerge::failBeforeStoring(MergePass& pass, const DatabaseError& failure)
{
    bool written = false;
    const QString why = mergeFailureReason(failure, &written);
    qint16 ignored = 0;
    // Nothing of the merge is in the study: the gauge shows it.
    raise(&clsDB32API::PercentComplete, 0.0f, ignored);
    // A study that went from its path, or a failure other than a write's,
    // says what happened in its own words.
    if (!written) {
        raise(&clsDB32API::AlertMessage, QStringLiteral("Nothing was merged: ") + why, ignored);
        throw DatabaseError(failure);
    }
    pass.merged = 0;
    pass.nothingKept = true;
    const QString text = interruptedText(0, why,
        wayOnAfterFailure(pass.stopped(), (failure.number() & 0xff) == SQLITE_FULL,
            QFileInfo(owner.SiteAsRead().filename).absolutePath()));
    raise(&clsDB32API::AlertMessage, text, ignored);
    throw MergeInterrupted(text, failure.number());
}

QString StudyMerge::endNotRecorded(MergePass& pass, const DatabaseError& failure)
{
    const QString studyFile = owner.SiteAsRead().filename;
    const bool diskFull = (failure.number() & 0xff) == SQLITE_FULL;
    const QString why = mergeFailureReason(failure);
    if (pass.outcome != MergePass::Outcome::EndOfFile || pass.merged == 0)
        return interruptedText(pass.merged, why,
            wayOnAfterFailure(pass.stopped(), diskFull, QFileInfo(studyFile).absolutePath()));
    // Every record is stored: only the end is missing, which the next merge
    // (or the next opening) records, as soon as the study takes it.
    return QStringLiteral("Merged ") + records(pass.merged)
        + (pass.merged == 1 ? QStringLiteral(": it is stored")
                            : QStringLiteral(": every one is stored"))
        + QStringLiteral(" in the study, but the study could not record the end of this merge: ")
        + why
        + (diskFull ? QStringLiteral(" First make room on the disk that holds the study (the "
                                     "folder ")
                    + QFileInfo(studyFile).absolutePath() + QStringLiteral("); the end")
                    : QStringLiteral(" Once the study can be written to again, the end"))
        + QStringLiteral(" is recorded when you next press Merge or open the study. Do not merge ")
        + pass.file + QStringLiteral(" again: the study holds its records.");
}

void StudyMerge::discardMergeBatch(MergePass& pass, bool beforeCommit)
{
    // Cancelled before its first record was stored: its batch (no more than
    // its log row) is rolled back, nothing is removed, and the window says
    // so, as the cancel took effect, the gauge showing nothing merged.
    if (!pass.stoppedBeforeStoring.isEmpty()) {
        if (beforeCommit)
            abandonTransactions(pass.outerDepth);
        else
            batch.reset();
        pass.reader.close();
        raise(&clsDB32API::PercentComplete, 0.0f, pass.cancel);
        raise(&clsDB32API::AlertMessage, pass.stoppedBeforeStoring, pass.cancel);
        tellLeftoversOfCancel(pass);
        return;
    }
    raise(&clsDB32API::AlertMessage,
        pass.writtenOver ? QStringLiteral("Removing the records merged from ") + pass.file
                + QStringLiteral(" before it was written over...")
                         : QStringLiteral("Merge cancelled, discarding any items merged so far..."),
        pass.cancel);
    // The removal is a step of its own: its line names it, and the gauge
    // starts again from nothing for it, to be full once the records are gone.
    raise(&clsDB32API::ProgressMessage,
        QStringLiteral("Removing the ") + records(pass.merged) + QStringLiteral(" merged"),
        pass.cancel);
    raise(&clsDB32API::PercentComplete, 0.0f, pass.cancel);
    // The removal cannot be stopped: a Cancel pressed now asks nothing and is
    // told what is happening.
    raise(&clsDB32API::CancelTooLate,
        QStringLiteral("Cancel came too late: the records merged are being removed, which cannot "
                       "be stopped; the study will be as it was before the merge."),
        pass.cancel);
    // The window's Cancel is gone once pressed: the window itself says what
    // runs now, and for about how long: as long as the lines took to read
    // and store, not the question the Cancel asked meanwhile.
    if (pass.merged > 0) {
        const qint64 took = std::max<qint64>(1, (pass.storedMs + 500) / 1000);
        raise(&clsDB32API::InfoMessage,
            QStringLiteral("The removal cannot be stopped. It takes about as long as storing the "
                           "records took: ")
                + grouped(took)
                + (took == 1 ? QStringLiteral(" second.") : QStringLiteral(" seconds.")),
            pass.cancel);
    }
    batch.reset();
    if (beforeCommit)
        CommitTrans();
    pass.reader.close();
    // When the merge went without the report index, it is built again after
    // the removal, over the records that stay: the gauge gives each part its
    // share of the records it goes through.
    sqlite3* handle = SqliteStatement::handleOf(studyConnection());
    bool indexed = true;
    {
        SqliteStatement present(handle,
            "SELECT 1 FROM \"sqlite_master\" WHERE \"type\" = 'index' AND \"name\" = 'Key'");
        indexed = present.step();
    }
    float removalEnd = 1;
    if (!indexed && beforeCommit) {
        const double staying
            = std::max<double>(0, double(ReportRemoval::HighestID(handle)) - pass.merged);
        removalEnd = float(double(pass.merged) / std::max(1.0, pass.merged + staying));
    }
    (void)RemoveMergedBatch(pass.batchID, false, 0, removalEnd); // not stoppable: never refused
    if (beforeCommit)
        restoreReportKey(removalEnd, 1);
    raise(&clsDB32API::PercentComplete, 1.0f, pass.cancel);
    raise(&clsDB32API::AlertMessage, QStringLiteral("Merged items removed."), pass.cancel);
    // The gauge ends at what the study holds of the file: nothing.
    raise(&clsDB32API::PercentComplete, 0.0f, pass.cancel);
    tellLeftoversOfCancel(pass);
}

void StudyMerge::tellLeftoversOfCancel(MergePass& pass)
{
    // The leftover file is not the study's: it stays, and is told for what
    // it is, the lines refused before the cancel alone.
    pass.leftovers.finish();
    if (!pass.leftovers.name.isEmpty())
        raise(&clsDB32API::AlertMessage,
            QStringLiteral("The leftover file ") + pass.leftovers.name
                + QStringLiteral(" stays: it holds the ")
                + (pass.leftovers.count == 1
                        ? QStringLiteral("line")
                        : grouped(pass.leftovers.count) + QStringLiteral(" lines"))
                + QStringLiteral(" of ") + pass.file + QStringLiteral(" refused up to line ")
                + grouped(pass.linesRead)
                + QStringLiteral(", where the merge was cancelled, not those of the whole file. "
                                 "Merging ")
                + pass.file + QStringLiteral(" again writes its leftovers to a new file."),
            pass.cancel);
}

void StudyMerge::tellMergeCompleted(MergePass& pass)
{
    const QDateTime endTime = QDateTime::currentDateTime();
    const qint64 seconds
        = std::max<qint64>(endTime.toSecsSinceEpoch() - pass.startTime.toSecsSinceEpoch(), 0);
    const QString took = QStringLiteral(" in ") + grouped(seconds)
        + (seconds == 1 ? QStringLiteral(" second") : QStringLiteral(" seconds"));
    // Done says what was stored; a merge that stored nothing says why, and
    // the window waits for the user to read it.
    if (pass.merged == 0 && pass.road.notHeld && pass.road.notHeld->held() > 0)
        raise(&clsDB32API::AlertMessage,
            QStringLiteral("Nothing was merged: the study holds every record of ") + pass.file
                + QStringLiteral(" already."),
            pass.cancel);
    else if (pass.merged == 0 && pass.leftovers.count == 0)
        raise(&clsDB32API::AlertMessage,
            QStringLiteral("Nothing was merged: ") + pass.file
                + QStringLiteral(" holds no line to merge: it is empty, or has only blank lines "
                                 "or a heading."),
            pass.cancel);
    else if (pass.merged == 0)
        raise(&clsDB32API::AlertMessage,
            QStringLiteral("Nothing was merged: not one line of ") + pass.file
                + QStringLiteral(" could be merged; ")
                + (pass.leftovers.count == 1 ? QStringLiteral("the line is")
                                             : QStringLiteral("all ")
                            + grouped(pass.leftovers.count) + QStringLiteral(" lines are"))
                + QStringLiteral(" in the leftover file."),
            pass.cancel);
    else if (pass.reportKeyFailure)
        raise(&clsDB32API::AlertMessage,
            QStringLiteral("Merged ") + records(pass.merged) + took
                + QStringLiteral(", but the study's report index could not be built."),
            pass.cancel);
    else
        raise(&clsDB32API::InfoMessage,
            QStringLiteral("DONE.  Merged ") + records(pass.merged) + took
                + (pass.linesBefore > 0 ? QStringLiteral(", from the lines after the part merged "
                                                         "before (lines ")
                            + grouped(pass.linesBefore + 1) + QStringLiteral(" to ")
                            + grouped(pass.linesRead) + QStringLiteral(")")
                                        : QString()),
            pass.cancel);
    raise(&clsDB32API::ProgressMessage,
        QStringLiteral("Completed merging at ") + clockTime(endTime) + QStringLiteral("."),
        pass.cancel);
    raise(&clsDB32API::PercentComplete, 1.0f, pass.cancel);
}

void StudyMerge::closeMergeFiles(MergePass& pass)
{
    // The batch's transaction is committed (or rolled back) already.
    batch.reset();
    owner.CloseRecordsets();
    pass.reader.close();
    pass.leftovers.finish();
}

void StudyMerge::recordMergeEnd(MergePass& pass)
{
    closeMergeFiles(pass);
    makePendingFinal(true);
    if (pass.leftovers.name.isEmpty()) {
        if (pass.outcome != MergePass::Outcome::Failed
            && pass.outcome != MergePass::Outcome::ReadFailure)
            raise(&clsDB32API::ProgressMessage, pass.file + QStringLiteral(" merged OK"),
                pass.cancel);
    } else {
        raise(&clsDB32API::AlertMessage,
            pass.file + QStringLiteral(" merged with ") + grouped(pass.leftovers.count)
                + (pass.leftovers.count == 1 ? QStringLiteral(" leftover")
                                             : QStringLiteral(" leftovers")),
            pass.cancel);
        // The reasons are told where the user reads the end of the merge,
        // not only line by line in the merge window.
        mergeToldNumbers = pass.reasons.pointsToNumbers();
        for (const QString& line : pass.reasons.summary())
            raise(&clsDB32API::AlertMessage, line, pass.cancel);
    }
    MergeLog::SetRecordsHeld(studyConnection(), pass.batchID, pass.merged);
    endMergeRoad(pass.road, pass.batchID, pass.road.replacedAll && !pass.studyFailure, pass.cancel);
    {
        // An ended merge's log tells what it read in its closing lines, which
        // take the place of how far it was read in one transaction: a study
        // that cannot take them (a full disk) keeps the log as the merge left
        // it, so that the next opening continues the merge from there.
        StudyTransaction end(owner);
        if (pass.readPointNoted)
            MergeReadPoint::Clear(studyConnection(), pass.batchID, pass.openingLog);
        AppendEditLogSettings(pass.batchID, pass.logEnd().join(CRLF));
        end.commit();
    }
    pass.endRecorded = true;
    // The study's modification time is that of its last completed or kept
    // merge; a merge that failed leaves it as it was.
    if (pass.outcome == MergePass::Outcome::EndOfFile || pass.outcome == MergePass::Outcome::Keep
        || pass.outcome == MergePass::Outcome::Grew
        || pass.outcome == MergePass::Outcome::WrittenOver)
        owner.saveStudySetting(QStringLiteral("Main"), QStringLiteral("DBModTime"),
            QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss MM-dd-yyyy")));
    if (!pass.continuation.isEmpty())
        raise(&clsDB32API::AlertMessage,
            QStringLiteral("To resume from this point, merge the file ") + pass.continuation
                + QStringLiteral(" at a later time."),
            pass.cancel);
    // After a failure of the study the report index is still to be built.
    // Its end is recorded first: building the index needs room that a
    // full disk may not give, and a study without the index still opens
    // (the opening builds it), while a merge without its end would be
    // offered again at the opening, with a second continuation file. A
    // study left without it by an earlier merge gets it back here too.
    buildMergeReportKey(pass);
}

void StudyMerge::endMergeBatch(MergePass& pass)
{
    // A merge whose end the study could not record is offered again at the
    // next opening, which writes the lines it did not reach to a file of its
    // own: the continuation file written here would hold them a second time.
    const auto withdrawContinuation = [&] {
        if (pass.endRecorded || pass.continuation.isEmpty())
            return;
        raise(&clsDB32API::AlertMessage, withdrawnContinuation(pass.continuation), pass.cancel);
        pass.continuation.clear();
    };
    const QString studyFile = owner.SiteAsRead().filename;
    if (!pass.studyFailure) {
        try {
            recordMergeEnd(pass);
        } catch (const DatabaseError& failure) {
            // The study could not record the end (a full disk): what it
            // holds, and the way on, as after every failure.
            abandonTransactions(pass.outerDepth);
            withdrawContinuation();
            throw MergeInterrupted(endNotRecorded(pass, failure), failure.number());
        } catch (...) {
            withdrawContinuation();
            throw;
        }
        // The records are stored, the merge's end told: only the index is
        // missing, which the user is told as it is.
        if (pass.reportKeyFailure)
            throw MergeInterrupted(storedWithoutIndex(pass.merged) + QLatin1Char(' ')
                    + ReportIndex::NotBuilt(*pass.reportKeyFailure, studyFile),
                pass.reportKeyFailure->number());
        return;
    }
    // After a failure of the study these steps may fail as well; the next
    // opening of the study then finds the merge unfinished. A merge in place
    // of earlier merges is left so on purpose.
    if (pass.leftForOpening) {
        closeMergeFiles(pass);
    } else {
        try {
            recordMergeEnd(pass);
        } catch (const DatabaseError&) {
            abandonTransactions(pass.outerDepth);
        }
    }
    withdrawContinuation();
    // A study that could no longer be written says why in the file layer's
    // words (a full disk), as the refusal before a merge does.
    const QString why = mergeFailureReason(*pass.studyFailure);
    // The report index the merge dropped is missing when its building failed
    // or was not reached.
    QString index;
    if (pass.reportKeyFailure)
        index = QLatin1Char(' ') + ReportIndex::NotBuilt(*pass.reportKeyFailure, studyFile, false);
    else if (pass.reportKeyDropped && !pass.reportKeyTried)
        index = QLatin1Char(' ') + ReportIndex::NotBuilt(*pass.studyFailure, studyFile, false);
    if (pass.leftForOpening)
        throw MergeInterrupted(
            leftForOpeningText(pass.merged, pass.storedAll, pass.road.replace.size(), why) + index,
            pass.studyFailure->number());
    // The way on: what the study holds, what to do first (room made on a
    // full disk), then the file to merge, or the question that asks.
    throw MergeInterrupted(
        interruptedText(pass.merged, why,
            wayOnAfterFailure(pass.stopped(), (pass.studyFailure->number() & 0xff) == SQLITE_FULL,
                QFileInfo(studyFile).absolutePath()))
            + index,
        pass.studyFailure->number());
}
