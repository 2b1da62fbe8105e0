// FilteredReports: the records a filter takes, in short pieces.
#include "studydb/FilteredReports.h"

#include "studydb/SqliteStatement.h"
#include "studydb/StudySql.h"

#include <sqlite3.h>

#include <algorithm>
#include <optional>
#include <tuple>

namespace {

// No ID exceeds the largest qint64, so a bound of (ae, Highest, Highest) or (ae, drug, Highest)
// makes the row comparison in countSome skip the rest of that adverse event or pair.
constexpr qint64 Highest = std::numeric_limits<qint64>::max();

// The rows of a small table the conditions take, in the order given, by ID:
// each with its place in that order and its text (column 1).
void readNamed(sqlite3* db, const QString& table, const QString& column, QStringList conditions,
    const QStringList& values, const QString& order, auto& into)
{
    // With no conditions every row of the table is read; the values are bound to the ?
    // placeholders in the order their conditions were added.
    const QString sql = QStringLiteral("SELECT \"ID\", \"%1\" FROM \"%2\"").arg(column, table)
        + (conditions.isEmpty()
                ? QString()
                : QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND ")))
        + QStringLiteral(" ORDER BY ") + order;
    SqliteStatement rows(db, sql.toUtf8().constData());
    for (int i = 0; i < values.size(); ++i)
        rows.bind(i + 1, values.at(i));
    // Rank is the row's place in the ORDER BY, counting from 0, so later sorts by name or date
    // compare ranks, not text.
    int rank = 0;
    while (rows.step()) {
        auto& named = into[rows.intAt(0)];
        named.rank = rank++;
        // A NULL text is kept as a flag so that rowOf can mark the row incomplete.
        named.null = rows.typeAt(1) == SQLITE_NULL;
        named.text = rows.utf8At(1).toByteArray();
    }
}

// A count as the study's listings read it: a number as it is, a text read as
// a number (0 when it is none).
[[nodiscard]] double countAt(const SqliteStatement& query, int column)
{
    if (query.typeAt(column) == SQLITE_TEXT)
        return QString::fromUtf8(query.utf8At(column)).toDouble();
    return query.doubleAt(column);
}

} // namespace

FilteredReports::FilteredReports(sqlite3* db, const RecordFilter& filter)
    : db(db), cache(db, LargerPageCache::WalkKiB)
{
    // Names compare as their columns do (without regard to ASCII letter
    // case), and IN takes the collation of its left side.
    QStringList conditions, values;
    if (filter.adverseEvents) {
        // A list goes in as one JSON array bound to a single parameter, so any number of names
        // needs one placeholder and no name becomes part of the statement.
        conditions << QStringLiteral("\"Name\" IN (SELECT value FROM json_each(?))");
        values << StudySql::JsonList(*filter.adverseEvents);
    }
    // When both names and IDs are given, a row must match both, since the conditions are joined by
    // AND.
    if (filter.adverseEventIDs) {
        conditions << QStringLiteral("\"ID\" IN (SELECT value FROM json_each(?))");
        values << StudySql::JsonList(*filter.adverseEventIDs);
    }
    readNamed(db, QStringLiteral("AE"), QStringLiteral("Name"), conditions, values,
        QStringLiteral("\"Name\" COLLATE NameOrder, \"ID\""), aes);
    conditions.clear();
    values.clear();
    if (filter.drugs) {
        conditions << QStringLiteral("\"Name\" IN (SELECT value FROM json_each(?))");
        values << StudySql::JsonList(*filter.drugs);
    }
    if (filter.drugIDs) {
        conditions << QStringLiteral("\"ID\" IN (SELECT value FROM json_each(?))");
        values << StudySql::JsonList(*filter.drugIDs);
    }
    readNamed(db, QStringLiteral("Drug"), QStringLiteral("Name"), conditions, values,
        QStringLiteral("\"Name\" COLLATE NameOrder, \"ID\""), drugs);
    conditions.clear();
    values.clear();
    // An invalid date leaves that side of the range open.
    if (filter.startDate.isValid()) {
        conditions << QStringLiteral("\"Date\" >= ?");
        values << StudySql::DateText(filter.startDate);
    }
    if (filter.endDate.isValid()) {
        // Before the next day: a stored date with a time of day still counts.
        conditions << QStringLiteral("\"Date\" < ?");
        values << StudySql::DateText(filter.endDate.addDays(1));
    }
    readNamed(db, QStringLiteral("SampleDate"), QStringLiteral("Date"), conditions, values,
        QStringLiteral("\"Date\", \"ID\""), dates);
    // Every ID of the three tables, filtered or not, is read in ascending order; countedShare
    // measures the count's progress against these lists.
    for (auto [table, ids] : {std::pair("SELECT \"ID\" FROM \"AE\" ORDER BY \"ID\"", &everyAE),
             std::pair("SELECT \"ID\" FROM \"Drug\" ORDER BY \"ID\"", &everyDrug),
             std::pair("SELECT \"ID\" FROM \"SampleDate\" ORDER BY \"ID\"", &everyDate)}) {
        SqliteStatement every(db, table);
        while (every.step())
            ids->push_back(every.intAt(0));
    }
}

bool FilteredReports::countSome(int records)
{
    if (countDone)
        return true;
    // The groups come in the order of the index, after the last one counted;
    // an adverse event or drug the filter leaves out is passed over whole.
    SqliteStatement query(db,
        "SELECT \"AEID\", \"DrugID\", \"SampleDateID\", COUNT(*) FROM \"Report\""
        " WHERE (\"AEID\", \"DrugID\", \"SampleDateID\") > (?1, ?2, ?3)"
        " GROUP BY \"AEID\", \"DrugID\", \"SampleDateID\"");
    // Each group costs its records plus one. For example, with records 1000 and groups of 300
    // each, the budget falls to 700, 400, 100 and -200, so the piece stops after the fourth group.
    qint64 budget = records;
    while (budget > 0) {
        // The bounds are bound anew on each pass because a pass-over changes them, and the
        // statement is reset before the rebinding.
        query.bind(1, fromAE);
        query.bind(2, fromDrug);
        query.bind(3, fromDate);
        bool passOver = false, ended = true;
        while (query.step()) {
            const qint64 groupRecords = query.intAt(3);
            budget -= groupRecords + 1;
            fromAE = query.intAt(0);
            fromDrug = query.intAt(1);
            fromDate = query.intAt(2);
            // For a left-out adverse event, the query is run again from past all of that event's
            // groups instead of stepping through them.
            if (!aes.contains(fromAE)) {
                fromDrug = fromDate = Highest;
                passOver = true;
            } else if (!drugs.contains(fromDrug)) {
                fromDate = Highest;
                passOver = true;
            } else if (dates.contains(fromDate)) {
                total += groupRecords;
                // Groups come sorted by adverse event and then drug, so a pair's groups are
                // consecutive and a change of either starts a new pair; the previous pair's dates
                // are dropped first when it is small.
                if (pairs.empty() || pairs.back().ae != fromAE || pairs.back().drug != fromDrug) {
                    dropSmallPairsDates();
                    pairs.push_back({fromAE, fromDrug, 0, {}});
                }
                pairs.back().records += groupRecords;
                pairs.back().byDate.push_back(fromDate);
            }
            if (passOver || budget <= 0) {
                ended = false;
                break;
            }
        }
        query.reset();
        // ended stays true only when step ran out of groups without a break, that is, when the
        // whole index has been passed.
        if (ended) {
            countDone = true;
            break;
        }
    }
    if (countDone) {
        dropSmallPairsDates();
        // Pairs are gathered in ID order and are put into the export's order by the ranks of their
        // adverse event and drug names.
        std::sort(pairs.begin(), pairs.end(), [this](const Pair& a, const Pair& b) {
            return std::pair(aes.at(a.ae).rank, drugs.at(a.drug).rank)
                < std::pair(aes.at(b.ae).rank, drugs.at(b.drug).rank);
        });
    }
    return countDone;
}

// A pair of exactly LargePair records (65536) still counts as small.
void FilteredReports::dropSmallPairsDates()
{
    // Only a large pair keeps its dates: a small one is read whole, and the
    // dates of every pair would take as much room as the records' keys.
    if (!pairs.empty() && pairs.back().records <= LargePair)
        std::vector<qint64>().swap(pairs.back().byDate);
}

double FilteredReports::countedShare() const
{
    // Once the count is whole, or when there are no adverse events at all, the share is 1.
    if (countDone || everyAE.empty())
        return 1;
    // The number of IDs below id is where the bound stands in a sorted ID list; a Highest bound
    // gives the list's size.
    const auto passed = [](const std::vector<qint64>& ids, qint64 id) {
        return double(std::lower_bound(ids.begin(), ids.end(), id) - ids.begin());
    };
    // At least 1, so that an empty drug or date table does not divide by zero.
    const double drugCount = double(std::max<size_t>(everyDrug.size(), 1));
    const double dateCount = double(std::max<size_t>(everyDate.size(), 1));
    const double withinAE = std::min(
        1.0, (passed(everyDrug, fromDrug) + passed(everyDate, fromDate) / dateCount) / drugCount);
    // For example, with AE IDs 10, 20, 30, 40 and fromAE 30, 2 are passed; with 5 drugs (1 passed)
    // and 10 dates (5 passed), withinAE is (1+0.5)/5 = 0.3, and the share is (2+0.3)/4 = 0.575.
    return std::min(1.0, (passed(everyAE, fromAE) + withinAE) / double(everyAE.size()));
}

RecordExportRow FilteredReports::rowOf(const Pair& pair, const Record& record) const
{
    const Named& ae = aes.at(pair.ae);
    const Named& drug = drugs.at(pair.drug);
    const Named& date = dates.at(record.dateID);
    RecordExportRow row;
    row.adverseEventID = qint32(pair.ae);
    row.drugID = qint32(pair.drug);
    row.dateID = qint32(record.dateID);
    row.adverseEvent = ae.text;
    row.drug = drug.text;
    row.date = date.text;
    row.numAEs = record.numAEs;
    row.numAtRisk = record.numAtRisk;
    // A row is complete only when both counts are stored and the adverse event, the drug and the
    // date each have a text.
    row.complete = record.complete && !ae.null && !drug.null && !date.null;
    return row;
}

bool FilteredReports::handOutSome(
    int records, const std::function<bool(const RecordExportRow&)>& onRow)
{
    int budget = records;
    // Prepared once a piece, when first needed, and finalized at its end.
    std::optional<SqliteStatement> ofPair, ofDate;
    while (!stopped && budget > 0) {
        if (byDate) {
            // A large pair: the records of its dates in their order, each
            // date's as they were added, from where the last piece stopped.
            const Pair& pair = pairs[nextPair - 1];
            if (nextDate == pair.byDate.size()) {
                byDate = false;
                continue;
            }
            const qint64 dateID = pair.byDate[nextDate];
            if (!ofDate)
                ofDate.emplace(db,
                    "SELECT \"ID\", \"Count\", \"AtRisk\" FROM \"Report\" WHERE \"AEID\" = ?1"
                    " AND \"DrugID\" = ?2 AND \"SampleDateID\" = ?3 AND \"ID\" > ?4"
                    " ORDER BY \"ID\"");
            SqliteStatement& query = *ofDate;
            query.bind(1, pair.ae);
            query.bind(2, pair.drug);
            query.bind(3, dateID);
            query.bind(4, afterID);
            bool dateDone = true;
            // Only records after afterID are read, so a date cut short by the budget or by onRow
            // resumes at its next record.
            while (budget > 0 && !stopped && query.step()) {
                --budget;
                afterID = query.intAt(0);
                const Record record {0, dateID, afterID, countAt(query, 1), countAt(query, 2),
                    query.typeAt(1) != SQLITE_NULL && query.typeAt(2) != SQLITE_NULL};
                if (!onRow(rowOf(pair, record)))
                    stopped = true;
                dateDone = false;
            }
            query.reset();
            // A date is finished when it gave no row, or when step ran out while budget remained
            // and nothing stopped; otherwise nextDate and afterID are kept for the next piece.
            if (dateDone || (budget > 0 && !stopped)) {
                ++nextDate;
                afterID = std::numeric_limits<qint64>::min();
            }
            continue;
        }
        if (nextHeld == held.size()) {
            if (nextPair == pairs.size())
                break;
            const Pair& pair = pairs[nextPair++];
            held.clear();
            nextHeld = 0;
            if (!pair.byDate.empty()) {
                // The sort goes through the non-const element because pair is a const reference;
                // the dates, gathered in ID order, are put into the order of their ranks.
                std::vector<qint64>& order = pairs[nextPair - 1].byDate;
                std::sort(order.begin(), order.end(),
                    [this](qint64 a, qint64 b) { return dates.at(a).rank < dates.at(b).rank; });
                byDate = true;
                nextDate = 0;
                // Starting below every ID lets the first query of the date take all of its
                // records.
                afterID = std::numeric_limits<qint64>::min();
                continue;
            }
            // The next pair's records, by date and then as they were added.
            if (!ofPair)
                ofPair.emplace(db,
                    "SELECT \"SampleDateID\", \"ID\", \"Count\", \"AtRisk\" FROM \"Report\""
                    " WHERE \"AEID\" = ?1 AND \"DrugID\" = ?2");
            SqliteStatement& query = *ofPair;
            query.bind(1, pair.ae);
            query.bind(2, pair.drug);
            // A small pair is read whole in one call, even past the budget; records of dates the
            // filter leaves out still cost budget but are not held.
            while (query.step()) {
                --budget;
                const auto date = dates.find(query.intAt(0));
                if (date == dates.end())
                    continue;
                held.push_back({date->second.rank, date->first, query.intAt(1), countAt(query, 2),
                    countAt(query, 3),
                    query.typeAt(2) != SQLITE_NULL && query.typeAt(3) != SQLITE_NULL});
            }
            query.reset();
            // Records are ordered by date rank and, within a date, by ID.
            std::sort(held.begin(), held.end(), [](const Record& a, const Record& b) {
                return std::tie(a.dateRank, a.id) < std::tie(b.dateRank, b.id);
            });
            continue;
        }
        --budget;
        // Each record handed out costs one unit; an answer false from onRow ends the walk for this
        // call and every later one.
        if (!onRow(rowOf(pairs[nextPair - 1], held[nextHeld++])))
            stopped = true;
    }
    // True once stopped, or once the last pair has been taken with nothing held left and no date
    // walk under way.
    return stopped || (nextPair == pairs.size() && nextHeld == held.size() && !byDate);
}
