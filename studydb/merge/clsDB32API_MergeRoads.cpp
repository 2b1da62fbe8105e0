// clsDB32API: what a merge does beside storing its lines, as the question
// before it was answered: a file merged in place of earlier merges removes
// their records once it is merged whole, so that a report withdrawn since
// goes and a corrected count takes its new value; a file merged for the
// records the study does not hold yet stores no record the study holds; and
// every merge keeps the sketch of the lines it stored, by which a later file
// that holds most of them is asked about (MergeOverlap).
#include "studydb/merge/StudyMerge.h"

#include "import/RecordSample.h"
#include "studydb/RecordCount.h"
#include "studydb/ReportRemoval.h"
#include "studydb/SqliteStatement.h"
#include "studydb/StudySql.h"
#include "studydb/StudyStepThread.h"
#include "studydb/merge/MergeLog.h"
#include "studydb/merge/MergePass.h"
#include "studydb/merge/MergeRoad.h"

#include <QScopeGuard>
#include <QSqlQuery>

#include <atomic>

using RecordCount::records;

namespace {

// SQLite's steps between two looks at a stop while the study's records are
// read, and how often their reading is shown.
constexpr int NotHeldBeatSteps = 10000;
constexpr int NotHeldTellMs = 50;
// SQLite's steps between two beats of the removal of the records of the
// merges a file replaces: with no progress interval (tests) every beat is
// told, the removal waiting for it.
constexpr int ReplacedBeatSteps = 1000;

} // namespace

void StudyMerge::setRecordsNotHeldGate(LookGate gate)
{
    lookGates().notHeld = std::move(gate);
}

MergeFileScan::Sketches StudyMerge::MergeSketches()
{
    if (!hasOpenStudy())
        return {};
    return MergeOverlap::Sketches(studyConnection());
}

QList<MergeOverlap::Merge> StudyMerge::MergesHeldBy(
    const MergeFileScan::Result& read, const RecordsHeld::Look& look)
{
    if (!hasOpenStudy())
        return {};
    return MergeOverlap::MostHeld(studyConnection(), read, look);
}

bool StudyMerge::MergeUndoneWholeOnCancel(const QString& DatFileName, const MergeStart& start)
{
    if (!start.replace.isEmpty())
        return true;
    if (!hasOpenStudy() || start.onlyNotHeld)
        return false;
    return !MergeContinuation::continuedRoad(studyConnection(), DatFileName).replace.isEmpty();
}

bool StudyMerge::beginMergeRoad(MergeRoad& road, const MergeStart& start, qint16& cancel)
{
    MergeOverlap::KeepSketches(studyConnection());
    road.replace = start.replace;
    // The replaced merges' reports are all among the IDs the study held as
    // this merge began: the walk that removes them stops there.
    if (!road.replace.isEmpty())
        road.earlierUpTo = ReportRemoval::HighestID(SqliteStatement::handleOf(studyConnection()));
    if (!start.onlyNotHeld)
        return true;
    raise(&clsDB32API::ProgressMessage,
        QStringLiteral("Reading the records the study holds, to leave them out"), cancel);
    raise(&clsDB32API::PercentComplete, 0.0f, cancel);
    if (cancel != 0)
        return false;
    // Seconds in a study of millions of reports: read on a thread of its own
    // (StudyStepThread) while the progress window shows it and takes a
    // Cancel; the object is busy meanwhile.
    sqlite3* handle = SqliteStatement::handleOf(studyConnection());
    std::atomic<double> done {0};
    bool stopped = false;
    ++owner.busyDepth;
    const auto idle = qScopeGuard([this] { --owner.busyDepth; });
    const bool whole = StudyStepThread::Run(
        handle, {NotHeldBeatSteps, NotHeldTellMs, false},
        [&, gate = lookGates().notHeld](const std::atomic<bool>& stop) {
            if (gate)
                gate(stop);
            road.notHeld.emplace(
                handle,
                [&](double share) {
                    done.store(share, std::memory_order_relaxed);
                    return !stop.load(std::memory_order_relaxed);
                },
                stopped);
        },
        [&](qint64) {
            raise(
                &clsDB32API::PercentComplete, float(done.load(std::memory_order_relaxed)), cancel);
            return cancel == 0;
        });
    if (!whole || stopped) {
        road.notHeld.reset();
        return false;
    }
    return true;
}

bool StudyMerge::roadStores(MergeRoad& road, const MergeLineCutter::Record& record)
{
    return !road.notHeld || road.notHeld->notHeld(*batch, record);
}

void StudyMerge::replaceEarlierMerges(MergeRoad& road, qint16& cancel, float& shown)
{
    if (road.replace.isEmpty())
        return;
    const QSqlDatabase& study = studyConnection();
    sqlite3* handle = SqliteStatement::handleOf(study);
    raise(&clsDB32API::ProgressMessage,
        QStringLiteral("Removing the records of the merges the file replaces"), cancel);
    // The records go as a merge's removal takes them, among the merge's own
    // run of report IDs; its log row stays, as the history of the study and
    // the batch of the names and days it added, which later records share.
    const bool counted = MergeLog::PauseRecordCounts(study);
    QSqlQuery log = StudySql::Prepare(
        study, QStringLiteral("SELECT \"Settings\" FROM \"Edits\" WHERE \"ID\" = ?"));
    // The removal comes once the merge's last records are committed, past
    // its Cancel: the gauge moves, the walk goes to its end. It takes half of
    // what the lines left of the gauge, the index the rest; a gauge the lines
    // filled (the index kept) shows the removal as a step of its own.
    const bool room = shown < 0.99f;
    const float from = room ? shown : 0.0f;
    const float to = room ? from + (1.0f - from) / 2 : 1.0f;
    QList<qint64> above;
    for (const qint32 id : std::as_const(road.replace)) {
        log.bindValue(0, id);
        StudySql::Exec(log);
        above << (log.next() ? MergeLog::ReportsAbove(log.value(0).toString()) : 0);
        log.finish();
    }
    // Seconds for merges of millions of records: removed on a thread of
    // their own (StudyStepThread), which has the connection to itself
    // meanwhile (the object is busy), the gauge told here from the share
    // done, so that the window's events run throughout.
    raise(&clsDB32API::PercentComplete, from, cancel);
    const double merges = double(road.replace.size());
    std::atomic<double> done {0};
    QList<ReportRemoval::Removed> removed;
    {
        ++owner.busyDepth;
        const auto idle = qScopeGuard([this] { --owner.busyDepth; });
        (void)StudyStepThread::Run(
            handle, {ReplacedBeatSteps, mergeProgressInterval, mergeProgressInterval <= 0},
            [&](const std::atomic<bool>&) {
                for (qsizetype i = 0; i < road.replace.size(); ++i)
                    removed << ReportRemoval::RemoveBatch(handle, road.replace.at(i), above.at(i),
                        road.earlierUpTo, [&](double share) {
                            done.store((double(i) + share) / merges, std::memory_order_relaxed);
                            return true; // past the merge's Cancel: the walk goes to its end
                        });
            },
            [&](qint64) {
                raise(&clsDB32API::PercentComplete,
                    float(from + (to - from) * done.load(std::memory_order_relaxed)), cancel);
                return true;
            });
    }
    raise(&clsDB32API::PercentComplete, to, cancel);
    for (const ReportRemoval::Removed& merge : std::as_const(removed)) {
        road.replaced += merge.records;
        MergeLog::LowerRecordsHeld(study, merge.byBatch);
    }
    if (counted)
        MergeLog::KeepRecordCounts(study);
    if (room)
        shown = to;
    road.replacedAll = true;
}

void StudyMerge::endMergeRoad(MergeRoad& road, qint32 batchID, bool completed, qint16& cancel)
{
    MergeOverlap::SetSketch(studyConnection(), batchID, road.sketch);
    if (road.notHeld && road.notHeld->held() > 0)
        raise(&clsDB32API::InfoMessage,
            QStringLiteral("Left out ") + records(road.notHeld->held())
                + QStringLiteral(" that the study holds already."),
            cancel);
    // A correction merged this way stands beside the report it corrects: said,
    // since every analysis adds both counts.
    if (road.notHeld && road.notHeld->besideHeld() > 0)
        raise(&clsDB32API::InfoMessage,
            QStringLiteral("Kept ") + records(road.notHeld->besideHeld())
                + (road.notHeld->besideHeld() == 1
                        ? QStringLiteral(" beside a record the study holds of the same adverse "
                                         "event, drug and day with other counts (a correction): "
                                         "the study holds both counts, and every analysis adds "
                                         "both.")
                        : QStringLiteral(" beside records the study holds of the same adverse "
                                         "event, drug and day with other counts (corrections): "
                                         "the study holds both counts of each, and every "
                                         "analysis adds both.")),
            cancel);
    if (road.replace.isEmpty())
        return;
    if (completed)
        raise(&clsDB32API::InfoMessage,
            QStringLiteral("Removed the ") + records(road.replaced)
                + (road.replace.size() == 1 ? QStringLiteral(" of the earlier merge")
                                            : QStringLiteral(" of the earlier merges"))
                + QStringLiteral(" that the file replaces."),
            cancel);
    else
        raise(&clsDB32API::AlertMessage,
            QStringLiteral("The records of the earlier merge")
                + (road.replace.size() == 1 ? QString() : QStringLiteral("s"))
                + QStringLiteral(" the file was to replace stay in the study: they are "
                                 "replaced only when the whole file is merged."),
            cancel);
}
