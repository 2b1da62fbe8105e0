// FilteredReports: the records a filter takes, in short pieces.
#include "studydb/FilteredReports.h"

#include "studydb/SqliteStatement.h"
#include "studydb/StudySql.h"

#include <sqlite3.h>

#include <algorithm>
#include <tuple>

namespace {

constexpr qint64 Highest = std::numeric_limits<qint64>::max();

// The rows of a small table the conditions take, in the order given, by ID:
// each with its place in that order and its text (column 1).
void readNamed(sqlite3* db, const QString& table, const QString& column, QStringList conditions,
    const QStringList& values, const QString& order, auto& into)
{
    const QString sql = QStringLiteral("SELECT \"ID\", \"%1\" FROM \"%2\"").arg(column, table)
        + (conditions.isEmpty()
                ? QString()
                : QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND ")))
        + QStringLiteral(" ORDER BY ") + order;
    SqliteStatement rows(db, sql.toUtf8().constData());
    for (int i = 0; i < values.size(); ++i)
        rows.bind(i + 1, values.at(i));
    int rank = 0;
    while (rows.step()) {
        auto& named = into[rows.intAt(0)];
        named.rank = rank++;
        named.null = rows.typeAt(1) == SQLITE_NULL;
        named.text = rows.utf8At(1).toByteArray();
    }
}

// A count as the study's listings read it: a number as it is, a text read as
// a number (0 when it is none).
double countAt(const SqliteStatement& query, int column)
{
    if (query.typeAt(column) == SQLITE_TEXT)
        return QString::fromUtf8(query.utf8At(column)).toDouble();
    return query.doubleAt(column);
}

} // namespace

FilteredReports::FilteredReports(sqlite3* db, const RecordFilter& filter) : db(db)
{
    // Names compare as their columns do (without regard to ASCII letter
    // case), and IN takes the collation of its left side.
    QStringList conditions, values;
    if (filter.adverseEvents) {
        conditions << QStringLiteral("\"Name\" IN (SELECT value FROM json_each(?))");
        values << StudySql::JsonList(*filter.adverseEvents);
    }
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
    SqliteStatement every(db, "SELECT \"ID\" FROM \"AE\" ORDER BY \"ID\"");
    while (every.step())
        everyAE.push_back(every.intAt(0));
}

bool FilteredReports::countSome(int groups)
{
    if (countDone)
        return true;
    // The groups come in the order of the index, after the last one counted;
    // an adverse event or drug the filter leaves out is passed over whole.
    SqliteStatement query(db,
        "SELECT \"AEID\", \"DrugID\", \"SampleDateID\", COUNT(*) FROM \"Report\""
        " WHERE (\"AEID\", \"DrugID\", \"SampleDateID\") > (?1, ?2, ?3)"
        " GROUP BY \"AEID\", \"DrugID\", \"SampleDateID\"");
    int seen = 0;
    while (seen < groups) {
        query.bind(1, fromAE);
        query.bind(2, fromDrug);
        query.bind(3, fromDate);
        bool passOver = false, ended = true;
        while (query.step()) {
            ++seen;
            fromAE = query.intAt(0);
            fromDrug = query.intAt(1);
            fromDate = query.intAt(2);
            if (!aes.contains(fromAE)) {
                fromDrug = fromDate = Highest;
                passOver = true;
            } else if (!drugs.contains(fromDrug)) {
                fromDate = Highest;
                passOver = true;
            } else if (dates.contains(fromDate)) {
                total += query.intAt(3);
                if (pairs.empty() || pairs.back().ae != fromAE || pairs.back().drug != fromDrug)
                    pairs.push_back({fromAE, fromDrug});
            }
            if (passOver || seen >= groups) {
                ended = false;
                break;
            }
        }
        query.reset();
        if (ended) {
            countDone = true;
            break;
        }
    }
    if (countDone)
        std::sort(pairs.begin(), pairs.end(), [this](const Pair& a, const Pair& b) {
            return std::pair(aes.at(a.ae).rank, drugs.at(a.drug).rank)
                < std::pair(aes.at(b.ae).rank, drugs.at(b.drug).rank);
        });
    return countDone;
}

double FilteredReports::countedShare() const
{
    if (countDone || everyAE.empty())
        return 1;
    const auto passed = std::lower_bound(everyAE.begin(), everyAE.end(), fromAE) - everyAE.begin();
    return double(passed) / double(everyAE.size());
}

bool FilteredReports::handOutSome(
    int records, const std::function<bool(const RecordExportRow&)>& onRow)
{
    int budget = records;
    while (!stopped && budget > 0) {
        if (nextHeld == held.size()) {
            if (nextPair == pairs.size())
                break;
            // The next pair's records, by date and then as they were added.
            const Pair pair = pairs[nextPair++];
            held.clear();
            nextHeld = 0;
            SqliteStatement query(db,
                "SELECT \"SampleDateID\", \"ID\", \"Count\", \"AtRisk\" FROM \"Report\""
                " WHERE \"AEID\" = ?1 AND \"DrugID\" = ?2");
            query.bind(1, pair.ae);
            query.bind(2, pair.drug);
            while (query.step()) {
                --budget;
                const auto date = dates.find(query.intAt(0));
                if (date == dates.end())
                    continue;
                held.push_back({date->second.rank, date->first, query.intAt(1), countAt(query, 2),
                    countAt(query, 3),
                    query.typeAt(2) != SQLITE_NULL && query.typeAt(3) != SQLITE_NULL});
            }
            std::sort(held.begin(), held.end(), [](const Record& a, const Record& b) {
                return std::tie(a.dateRank, a.id) < std::tie(b.dateRank, b.id);
            });
            continue;
        }
        const Pair pair = pairs[nextPair - 1];
        const Record& record = held[nextHeld++];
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
        row.complete = record.complete && !ae.null && !drug.null && !date.null;
        --budget;
        if (!onRow(row))
            stopped = true;
    }
    return stopped || (nextPair == pairs.size() && nextHeld == held.size());
}
