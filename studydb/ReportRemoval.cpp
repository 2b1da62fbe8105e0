// ReportRemoval: deleting many report records, step by step in index order.
#include "studydb/ReportRemoval.h"

#include "studydb/LargerPageCache.h"
#include "studydb/SqliteStatement.h"

#include <QVariant>

#include <sqlite3.h>

#include <algorithm>
#include <tuple>
#include <vector>

namespace ReportRemoval {

namespace {

// IDs walked in one step: a few hundred thousand reports at most are held in
// memory and sorted at a time.
constexpr qint64 StepIDs = qint64(1) << 18;
// Reports read or deleted between two reports of progress: a few milliseconds,
// so that a Cancel is answered within a second on a loaded machine too.
constexpr size_t DeletionsPerReport = 1024;
// The share of a step's part of the gauge that reading its reports takes, the
// rest going to their deletion: the gauge moves while a step's reports are
// read too, in the order of their IDs, not only once they are deleted.
constexpr double ReadShare = 0.25;
struct Chosen {
    qint64 ae;
    qint64 drug;
    qint64 date;
    qint64 id;
    qint32 batch;

    bool operator<(const Chosen& other) const
    {
        return std::tie(ae, drug, date, id) < std::tie(other.ae, other.drug, other.date, other.id);
    }
};

void bindValues(SqliteStatement& statement, const QVariantList& values, int first)
{
    for (int i = 0; i < values.size(); ++i) {
        const QVariant& value = values.at(i);
        if (value.typeId() == QMetaType::QString)
            statement.bind(first + i, value.toString());
        else
            statement.bind(first + i, value.toLongLong());
    }
}

bool reportIndexPresent(sqlite3* db)
{
    SqliteStatement present(
        db, "SELECT 1 FROM \"sqlite_master\" WHERE \"type\" = 'index' AND \"name\" = 'Key'");
    return present.step();
}

} // namespace

qint64 HighestID(sqlite3* db)
{
    SqliteStatement highest(db, "SELECT COALESCE(MAX(\"ID\"), 0) FROM \"Report\"");
    return highest.step() ? highest.intAt(0) : 0;
}

namespace {

[[nodiscard]] Chosen chosenAt(const SqliteStatement& select)
{
    return {select.intAt(1), select.intAt(2), select.intAt(3), select.intAt(0),
        qint32(select.intAt(4))};
}

// Deletes the rows in the order of the report index; tell(i) every few
// thousand deletions, false stops.
[[nodiscard]] bool deleteInKeyOrder(std::vector<Chosen>& rows, SqliteStatement& remove,
    Removed& removed, const std::function<bool(size_t done)>& tell)
{
    std::sort(rows.begin(), rows.end());
    for (size_t i = 0; i < rows.size(); ++i) {
        if (i > 0 && i % DeletionsPerReport == 0 && !tell(i))
            return false;
        remove.bind(1, rows[i].id);
        remove.run();
        ++removed.records;
        ++removed.byBatch[rows[i].batch];
        removed.dates.insert(rows[i].date);
    }
    return true;
}

} // namespace

Removed Remove(sqlite3* db, const QByteArray& chosen, const QVariantList& values, qint64 above,
    qint64 upTo, const Progress& progress)
{
    Removed removed;
    // Most of the index pages a step changes stay in the cache until the step
    // is done.
    const LargerPageCache cache(db, LargerPageCache::WalkKiB);
    const double span = double(std::max<qint64>(upTo - above, 1));
    const auto tell = [&](double done) {
        if (progress && !progress(std::min(1.0, done / span)))
            removed.stopped = true;
        return !removed.stopped;
    };
    SqliteStatement select(db, chosen.constData());
    SqliteStatement remove(db, "DELETE FROM \"Report\" WHERE \"ID\" = ?");
    std::vector<Chosen> rows;
    for (qint64 from = above; from < upTo; from += StepIDs) {
        if (!tell(double(from - above)))
            return removed;
        const qint64 to = std::min(upTo, from + StepIDs);
        const double step = double(to - from);
        rows.clear();
        select.bind(1, from);
        select.bind(2, to);
        bindValues(select, values, 3);
        // Reading a step's reports takes a good part of its time: the gauge
        // moves meanwhile too, by the IDs read, with no deletion made yet.
        while (select.step()) {
            rows.push_back(chosenAt(select));
            if (rows.size() % DeletionsPerReport == 0
                && !tell(double(from - above) + ReadShare * double(rows.back().id - from))) {
                select.reset();
                return removed;
            }
        }
        select.reset();
        const double size = double(rows.size());
        if (!deleteInKeyOrder(rows, remove, removed, [&](size_t i) {
                return tell(
                    double(from - above) + step * (ReadShare + (1 - ReadShare) * double(i) / size));
            }))
            return removed;
    }
    tell(span);
    return removed;
}

Removed RemoveBatch(
    sqlite3* db, qint32 batchID, qint64 above, qint64 upTo, const Progress& progress)
{
    if (reportIndexPresent(db))
        return Remove(db,
            "SELECT \"ID\", \"AEID\", \"DrugID\", \"SampleDateID\", \"BatchID\" FROM \"Report\""
            " WHERE \"ID\" > ?1 AND \"ID\" <= ?2 AND \"BatchID\" = ?3",
            {qint64(batchID)}, above, upTo, progress);
    Removed removed;
    // The pages the deletion changes stay in the cache, rather than being
    // written out a few at a time, each time after a sync of the journal.
    const LargerPageCache cache(db, LargerPageCache::WalkKiB);
    const double span = double(std::max<qint64>(upTo - above, 1));
    SqliteStatement remove(
        db, "DELETE FROM \"Report\" WHERE \"ID\" > ?1 AND \"ID\" <= ?2 AND \"BatchID\" = ?3");
    remove.bind(3, qint64(batchID));
    // A step of IDs holds at most as many reports as Remove deletes between
    // two reports of progress.
    const qint64 stepIDs = qint64(DeletionsPerReport);
    for (qint64 from = above; from < upTo; from += stepIDs) {
        if (progress && !progress(double(from - above) / span)) {
            removed.stopped = true;
            break;
        }
        remove.bind(1, from);
        remove.bind(2, std::min(upTo, from + stepIDs));
        remove.run();
        removed.records += sqlite3_changes(db);
    }
    if (removed.records > 0)
        removed.byBatch.insert(batchID, removed.records);
    if (!removed.stopped && progress && !progress(1.0))
        removed.stopped = true;
    return removed;
}

QSet<qint64> Unused(
    sqlite3* db, QSet<qint64> dates, qint64 upTo, const Progress& progress, bool& stopped)
{
    stopped = false;
    SqliteStatement used(
        db, "SELECT \"SampleDateID\", \"ID\" FROM \"Report\" WHERE \"ID\" > ?1 AND \"ID\" <= ?2");
    const double span = double(std::max<qint64>(upTo, 1));
    // A date met once is used: most are met in the first few steps.
    for (qint64 from = 0; from < upTo && !dates.isEmpty(); from += StepIDs) {
        if (progress && !progress(double(from) / span)) {
            stopped = true;
            return {};
        }
        used.bind(1, from);
        used.bind(2, std::min(upTo, from + StepIDs));
        size_t read = 0;
        while (used.step()) {
            dates.remove(used.intAt(0));
            // Told by the ID read, so that the gauge moves within a step.
            if (++read % DeletionsPerReport == 0 && progress
                && !progress(double(used.intAt(1)) / span)) {
                used.reset();
                stopped = true;
                return {};
            }
        }
        used.reset();
    }
    if (progress && !progress(1.0)) {
        stopped = true;
        return {};
    }
    return dates;
}

} // namespace ReportRemoval
