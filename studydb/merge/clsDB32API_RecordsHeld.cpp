// clsDB32API: the look for a file's records in the study, beside the window.
// A study with no reports, or a continuation file no merge has read yet, is
// not looked at (LooksForRecordsHeld).
//
// The look (RecordsHeld::Find) reads a study without its report index through
// once, seconds in a study of millions of reports: it runs on a thread of its
// own while the progress window shows it (StudyStepThread). SQLite's progress
// handler counts its steps there, which moves the gauge and stops the look on
// a Cancel.
// The look reads with a small page cache of its own.
#include "studydb/merge/StudyMerge.h"

#include "import/RecordSample.h"
#include "studydb/SqliteStatement.h"
#include "studydb/StudyStepThread.h"
#include "studydb/merge/MergeLog.h"
#include "studydb/merge/RecordsHeld.h"

#include <QScopeGuard>

#include <algorithm>
#include <exception>
#include <memory>
#include <sqlite3.h>

namespace {

// SQLite calls the progress handler every LookBeatSteps of its virtual
// machine's steps. Reading a report through takes about StepsPerReport steps
// (its eight columns, the row, the next), looking one record up by the index
// about StepsPerLookup.
constexpr int LookBeatSteps = 1000;
constexpr double StepsPerReport = 11;
constexpr double StepsPerLookup = 40;

// The page cache of the look, in KiB.
constexpr int LookCacheKiB = 2048;

// How often the waiting thread tells the progress and looks for a stop.
constexpr int LookBeatMs = 50;

} // namespace

StudyMerge::LookGates& StudyMerge::lookGates()
{
    static LookGates gates;
    return gates;
}

void StudyMerge::setRecordsHeldGate(LookGate gate)
{
    lookGates().held = std::move(gate);
}

std::optional<RecordsHeld::Look> StudyMerge::RecordsHeldOf(const RecordSample& sample,
    const clsMergeFormat& MergeFormat, const std::function<bool(double done)>& progress)
{
    if (!hasOpenStudy())
        return std::nullopt;
    if (!progress)
        return RecordsHeldOf(sample, MergeFormat);
    sqlite3* handle = SqliteStatement::handleOf(studyConnection());
    // The steps the look will take, for the gauge.
    double steps = StepsPerLookup * double(std::max<qint64>(1, sample.sample().size()));
    if (owner.ReportIndexMissing()) {
        SqliteStatement highest(handle, "SELECT COALESCE(MAX(\"ID\"), 0) FROM \"Report\"");
        if (highest.step())
            steps += StepsPerReport * double(highest.intAt(0));
    }
    // Each sampled record looked up reads pages of its own, a few thousand
    // of them, none of use to the merge: a small cache serves the look as well
    // as a large one, and keeps them from staying in memory after it.
    qint64 cacheSize = 0;
    {
        SqliteStatement current(handle, "PRAGMA cache_size");
        if (current.step())
            cacheSize = current.intAt(0);
    }
    SqliteStatement::exec(
        handle, QByteArray("PRAGMA cache_size = -" + QByteArray::number(LookCacheKiB)).constData());
    const auto restoreCache = qScopeGuard([handle, cacheSize] {
        const QByteArray sql = "PRAGMA cache_size = " + QByteArray::number(cacheSize);
        sqlite3_exec(handle, sql.constData(), nullptr, nullptr, nullptr);
    });

    // The look's thread has the connection to itself until it returns: the
    // object is busy, so that nothing the progress lets run reaches the study.
    ++owner.busyDepth;
    const auto idle = qScopeGuard([this] { --owner.busyDepth; });
    std::optional<RecordsHeld::Look> look;
    const bool whole = StudyStepThread::Run(
        handle, {LookBeatSteps, LookBeatMs, false},
        [handle, &sample, &MergeFormat, &look, gate = lookGates().held](
            const std::atomic<bool>& stop) {
            if (gate)
                gate(stop);
            look = RecordsHeld::Find(handle, sample, MergeFormat);
        },
        [&](qint64 beats) {
            return progress(std::min(0.99, double(beats) * LookBeatSteps / steps));
        });
    // A stop that came as the look ended stops it all the same: nothing is
    // merged on a Cancel.
    if (!whole)
        return std::nullopt;
    return look;
}

bool StudyMerge::LooksForRecordsHeld(const QString& DatFileName)
{
    if (!hasOpenStudy())
        return false;
    {
        SqliteStatement any(
            SqliteStatement::handleOf(studyConnection()), "SELECT 1 FROM \"Report\" LIMIT 1");
        if (!any.step())
            return false;
    }
    return !MergeLog::UnmergedContinuation(studyConnection(), DatFileName);
}

RecordsHeld::Look StudyMerge::RecordsHeldOf(
    const RecordSample& sample, const clsMergeFormat& MergeFormat)
{
    if (!hasOpenStudy())
        return {};
    return RecordsHeld::Find(SqliteStatement::handleOf(studyConnection()), sample, MergeFormat);
}
