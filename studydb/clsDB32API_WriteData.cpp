// clsDB32API: the report records of an analysis run's data file.
//
// One query that joins the reports with their names and orders them by name
// spends most of its time sorting names row by row. Here three small ordered
// queries rank each selected adverse event, drug and report date once (so the
// study's own collation still decides the order of names), one plain pass
// reads the reports, each report gets a 64-bit key made of its three ranks,
// and a stable sort puts them in order. Reports equal in all three keep the
// order in which they were added, which is the last sort key of the query.
// The query itself stays as WriteDataByQuery: the reference this is tested
// against, and the way taken when the ranks do not fit 64 bits.
#include "clsDB32API.h"

#include "SqliteStatement.h"
#include "StudySql.h"

#include <sqlite3.h>

#include <algorithm>
#include <bit>
#include <unordered_map>
#include <vector>

namespace {

// The rank of each ID of one ordered list; IDs not listed have none.
class RankTable {
public:
    void add(qint64 id, quint32 rank)
    {
        if (id >= 0 && id < DenseLimit) {
            if (dense.size() <= std::size_t(id))
                dense.resize(std::size_t(id) + 1, Absent);
            dense[std::size_t(id)] = rank;
        } else {
            sparse.emplace(id, rank);
        }
    }
    // The rank, or Absent.
    quint32 find(qint64 id) const
    {
        if (id >= 0 && id < DenseLimit)
            return std::size_t(id) < dense.size() ? dense[std::size_t(id)] : Absent;
        const auto found = sparse.find(id);
        return found == sparse.end() ? Absent : found->second;
    }

    static constexpr quint32 Absent = 0xffffffffu;

private:
    static constexpr qint64 DenseLimit = qint64(1) << 24; // IDs below this index a vector
    std::vector<quint32> dense;                           // rank by ID, Absent for none
    std::unordered_map<qint64, quint32> sparse;           // ranks of larger IDs
};

// The IDs of the query's rows (ID first), ranked in the query's order.
std::vector<qint32> RankIDs(sqlite3* db, const char* sql, RankTable& ranks)
{
    std::vector<qint32> ids;
    SqliteStatement query(db, sql);
    while (query.step()) {
        ranks.add(query.intAt(0), quint32(ids.size()));
        ids.push_back(qint32(query.intAt(0)));
    }
    return ids;
}

// A count as the query's reader took it: numbers as they are, a text read as
// a number (0 when it is none), nothing as 0.
double CountAt(const SqliteStatement& query, int column)
{
    switch (query.typeAt(column)) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        return query.doubleAt(column);
    case SQLITE_NULL:
        return 0;
    default:
        return QString::fromUtf8(query.utf8At(column)).toDouble();
    }
}

int BitsFor(std::size_t count)
{
    return int(std::bit_width(count));
}

// One report in the making: its sort key and its counts.
struct RankedReport {
    quint64 key;    // adverse-event, drug and date ranks, in the order asked for
    double numAEs;  // "# of AEs"
    double numRisk; // "# at Risk"
};

} // namespace

qint64 clsDB32API::WriteData(
    const WriteDataSelection& selection, const std::function<void(const WriteDataRow&)>& onRow)
{
    if (!hasOpenStudy())
        return 0;
    sqlite3* db = SqliteStatement::handleOf(cnnCurrentSiteConnection);

    RankTable aeRanks, drugRanks, dateRanks;
    const std::vector<qint32> aeIDs = RankIDs(
        db, "SELECT \"ID\" FROM \"AE\" WHERE \"Selected\" <> 0 ORDER BY \"Name\", \"ID\"", aeRanks);
    const std::vector<qint32> drugIDs = RankIDs(db,
        selection.run == WriteDataSelection::Run::Inter
            ? "SELECT \"ID\" FROM \"Drug\" WHERE (\"Background\" <> 0 OR \"Comparator\" <> 0)"
              " ORDER BY \"Name\", \"ID\""
            : "SELECT \"ID\" FROM \"Drug\" WHERE \"Intra\" <> 0 ORDER BY \"Name\", \"ID\"",
        drugRanks);

    // Report dates equal in the study's order share a rank; each is read once.
    std::vector<QDate> dates;
    {
        SqliteStatement query(db,
            selection.ignoreAfter.isValid()
                ? "SELECT \"ID\", \"Date\" FROM \"SampleDate\" WHERE \"Date\" < ? ORDER BY \"Date\""
                : "SELECT \"ID\", \"Date\" FROM \"SampleDate\" ORDER BY \"Date\"");
        // Records dated on the last day stay; later ones are left out.
        if (selection.ignoreAfter.isValid())
            query.bind(1, StudySql::DateText(selection.ignoreAfter.addDays(1)));
        int previousType = -1;
        QByteArray previous;
        while (query.step()) {
            // The type first: reading the text may convert the value.
            const int type = query.typeAt(1);
            const QByteArrayView value = query.utf8At(1);
            if (dates.empty() || type != previousType || value != previous) {
                previousType = type;
                previous = value.toByteArray();
                dates.push_back(StudySql::DateOf(QString::fromUtf8(value)));
            }
            dateRanks.add(query.intAt(0), quint32(dates.size() - 1));
        }
    }

    const int aeBits = BitsFor(aeIDs.size());
    const int drugBits = BitsFor(drugIDs.size());
    const int dateBits = BitsFor(dates.size());
    if (aeBits + drugBits + dateBits > 64)
        return WriteDataByQuery(selection, onRow);
    const bool aeFirst = selection.order == WriteDataSelection::Order::AdverseEventDrugDate;
    const int aeShift = dateBits + (aeFirst ? drugBits : 0);
    const int drugShift = dateBits + (aeFirst ? 0 : aeBits);

    std::vector<RankedReport> reports;
    {
        // Room for every report at once, so the vector is never copied as it
        // grows: IDs are never reused, so their span bounds the number of
        // reports, and room that is never written takes no memory.
        SqliteStatement span(db, "SELECT MIN(\"ID\"), MAX(\"ID\") FROM \"Report\"");
        if (span.step() && span.typeAt(0) == SQLITE_INTEGER)
            reports.reserve(std::size_t(span.intAt(1) - span.intAt(0) + 1));
    }
    {
        SqliteStatement query(db,
            "SELECT \"AEID\", \"DrugID\", \"SampleDateID\", \"Count\", \"AtRisk\" FROM \"Report\""
            " ORDER BY \"ID\"");
        while (query.step()) {
            const quint32 ae = aeRanks.find(query.intAt(0));
            const quint32 drug = drugRanks.find(query.intAt(1));
            const quint32 date = dateRanks.find(query.intAt(2));
            if (ae == RankTable::Absent || drug == RankTable::Absent || date == RankTable::Absent)
                continue;
            reports.push_back({quint64(ae) << aeShift | quint64(drug) << drugShift | date,
                CountAt(query, 3), CountAt(query, 4)});
        }
    }
    // Reports of equal ranks keep the order they were added in. Where the key
    // has room, that order joins the key and a plain sort keeps it in place;
    // a stable sort would need a second copy of every report.
    const int orderBits = BitsFor(reports.size());
    const auto byKey = [](const RankedReport& a, const RankedReport& b) { return a.key < b.key; };
    if (aeBits + drugBits + dateBits + orderBits <= 64) {
        for (std::size_t i = 0; i < reports.size(); ++i)
            reports[i].key = orderBits == 0 ? reports[i].key : reports[i].key << orderBits | i;
        std::sort(reports.begin(), reports.end(), byKey);
        if (orderBits > 0)
            for (RankedReport& report : reports)
                report.key >>= orderBits;
    } else {
        std::stable_sort(reports.begin(), reports.end(), byKey);
    }

    const quint64 dateMask = (quint64(1) << dateBits) - 1;
    const quint64 aeMask = (quint64(1) << aeBits) - 1;
    const quint64 drugMask = (quint64(1) << drugBits) - 1;
    WriteDataRow row;
    for (const RankedReport& report : reports) {
        row.AEID = aeIDs[std::size_t(report.key >> aeShift & aeMask)];
        row.DrugID = drugIDs[std::size_t(report.key >> drugShift & drugMask)];
        row.Date = dates[std::size_t(report.key & dateMask)];
        row.NumAEs = report.numAEs;
        row.NumRisk = report.numRisk;
        onRow(row);
    }
    return qint64(reports.size());
}
