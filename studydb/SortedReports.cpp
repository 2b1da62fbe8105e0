// SortedReports: the data file's reports, ranked, read in parts and sorted.
#include "studydb/SortedReports.h"

#include "app/HugePageAllocator.h"
#include "studydb/DatabaseError.h"
#include "studydb/NameCollation.h"
#include "studydb/SqliteStatement.h"
#include "studydb/StudyContinuity.h"
#include "studydb/StudySql.h"
#include "studydb/StudyWriteFailure.h"

#include <QFile>

#include <sqlite3.h>

#include <algorithm>
#include <bit>
#include <exception>
#include <thread>
#include <type_traits>
#include <unordered_map>
#include <utility>

namespace {

// Rows of one piece handed out, when the caller asks for no other size.
constexpr std::size_t DefaultPieceRows = 4096;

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
[[nodiscard]] std::vector<qint32> RankIDs(sqlite3* db, const char* sql, RankTable& ranks)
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
[[nodiscard]] double CountAt(const SqliteStatement& query, int column)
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

[[nodiscard]] int BitsFor(std::size_t count)
{
    return int(std::bit_width(count));
}

// The ranks of the selection, the span of the report IDs and how a key is made.
struct Ranking {
    RankTable aeRanks, drugRanks, dateRanks;
    std::vector<qint32> aeIDs, drugIDs;
    std::vector<QDate> dates;
    qint64 firstID = 0, lastID = -1; // the span of the report IDs (none when last < first)
    int aeBits = 0, drugBits = 0, dateBits = 0;
    int aeShift = 0, drugShift = 0; // of the ranks, above the date's

    [[nodiscard]] int rankBits() const { return aeBits + drugBits + dateBits; }
};

[[nodiscard]] Ranking Rank(sqlite3* db, const WriteDataSelection& selection)
{
    Ranking r;
    r.aeIDs = RankIDs(db,
        "SELECT \"ID\" FROM \"AE\" WHERE \"Selected\" <> 0"
        " ORDER BY \"Name\" COLLATE NameOrder, \"ID\"",
        r.aeRanks);
    r.drugIDs = RankIDs(db,
        selection.run == WriteDataSelection::Run::Inter
            ? "SELECT \"ID\" FROM \"Drug\" WHERE (\"Background\" <> 0 OR \"Comparator\" <> 0)"
              " ORDER BY \"Name\" COLLATE NameOrder, \"ID\""
            : "SELECT \"ID\" FROM \"Drug\" WHERE \"Intra\" <> 0"
              " ORDER BY \"Name\" COLLATE NameOrder, \"ID\"",
        r.drugRanks);

    // Report dates equal in the study's order share a rank; each is read once.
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
            if (r.dates.empty() || type != previousType || value != previous) {
                previousType = type;
                previous = value.toByteArray();
                r.dates.push_back(StudySql::DateOf(QString::fromUtf8(value)));
            }
            r.dateRanks.add(query.intAt(0), quint32(r.dates.size() - 1));
        }
    }
    {
        // Each on its own, so that each reads one end of the table, not all of it.
        SqliteStatement span(db,
            "SELECT (SELECT MIN(\"ID\") FROM \"Report\"), (SELECT MAX(\"ID\") FROM \"Report\")");
        if (span.step() && span.typeAt(0) == SQLITE_INTEGER) {
            r.firstID = span.intAt(0);
            r.lastID = span.intAt(1);
        }
    }

    r.aeBits = BitsFor(r.aeIDs.size());
    r.drugBits = BitsFor(r.drugIDs.size());
    r.dateBits = BitsFor(r.dates.size());
    const bool aeFirst = selection.order == WriteDataSelection::Order::AdverseEventDrugDate;
    r.aeShift = r.dateBits + (aeFirst ? r.drugBits : 0);
    r.drugShift = r.dateBits + (aeFirst ? 0 : r.aeBits);
    return r;
}

// The study file a reader opens by its name, and the file it must be: the
// study that is open, as it was when the read began (no stamp for a reader
// through the study's own connection).
struct StudyFile {
    QString path;
    FileStamp stamp;
    // The file's SQLite header and study marks as they were under `stamp`;
    // no marks when they are not known (every change then refuses).
    QByteArray header;
    std::optional<StudyContinuity::Marks> marks;
};

// Whether the file at the name, whose stamp is now, holds what it held under
// the study file's stamp: the same file, only touched (its time set).
[[nodiscard]] bool onlyTouched(const StudyFile& file, const FileStamp& now)
{
    if (!file.marks || !now.sameFile(file.stamp) || now.size != file.stamp.size)
        return false;
    QByteArray header;
    const std::optional<StudyContinuity::Marks> marks = StudyContinuity::OfPath(file.path, &header);
    return marks && *marks == *file.marks && header == file.header
        && FileStamp::OfName(file.path).unchangedAs(now);
}

// Throws the refusal of a study file that is no longer the study that is
// open, or was written by another program while it was read, when it is so.
void RefuseIfNotTheStudy(const StudyFile& file)
{
    // Its time set back (a copy that keeps its source's time) still shows in
    // the file's status time.
    const FileStamp now = FileStamp::OfName(file.path);
    if (now.untouchedAs(file.stamp) || onlyTouched(file, now))
        return;
    throw DatabaseError(
        StudyWriteFailure::Message(QStringLiteral("read"), file.path,
            now.sameFile(file.stamp) ? QStringLiteral("the study's file was written by another "
                                                      "program while it was read")
                                     : StudyWriteFailure::Moved(file.path))
            + QStringLiteral(" Nothing was read from it."),
        StudyWriteFailure::NotTheStudy);
}

// A read-only connection of the reader's own to the study file, which is
// made sure to be the one the study has open, unchanged.
class OwnConnection {
public:
    explicit OwnConnection(const StudyFile& file)
    {
        const QString& path = file.path;
        const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db,
            SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc != SQLITE_OK || !NameCollation::registerOn(db)) {
            const QString reason
                = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
            sqlite3_close_v2(db);
            // A study moved away is told as such, not as a file that cannot
            // be opened.
            RefuseIfNotTheStudy(file);
            throw DatabaseError(
                QStringLiteral("The study %1 could not be read: %2").arg(path, reason), rc);
        }
        // The file opened is the one at the name (SQLite compares the two),
        // and that is the study's, unchanged.
        int moved = 0;
        sqlite3_file_control(db, "main", SQLITE_FCNTL_HAS_MOVED, &moved);
        try {
            if (moved != 0)
                throw DatabaseError(StudyWriteFailure::Message(QStringLiteral("read"), path,
                                        StudyWriteFailure::Moved(path))
                        + QStringLiteral(" Nothing was read from it."),
                    StudyWriteFailure::NotTheStudy);
            RefuseIfNotTheStudy(file);
        } catch (const DatabaseError&) {
            sqlite3_close_v2(db);
            throw;
        }
        // One pass over the reports: a small cache serves it as well as a
        // large one, and its memory is not touched afresh for every part.
        sqlite3_exec(db, "PRAGMA cache_size = -256", nullptr, nullptr, nullptr);
    }
    ~OwnConnection() { sqlite3_close_v2(db); }
    OwnConnection(const OwnConnection&) = delete;
    OwnConnection& operator=(const OwnConnection&) = delete;

    sqlite3* handle() const { return db; }

private:
    sqlite3* db = nullptr;
};

// Runs part(i) for i in [0, count): the first on the calling thread, the
// others each on a thread of its own. What one throws is thrown here once
// all have ended.
template <typename Part> void RunParts(std::size_t count, Part part)
{
    std::vector<std::exception_ptr> failures(count);
    std::vector<std::thread> threads;
    threads.reserve(count);
    const auto guarded = [&](std::size_t i) {
        try {
            part(i);
        } catch (...) {
            failures[i] = std::current_exception();
        }
    };
    for (std::size_t i = 1; i < count; ++i)
        threads.emplace_back(guarded, i);
    if (count > 0)
        guarded(0);
    for (std::thread& thread : threads)
        thread.join();
    for (const std::exception_ptr& failure : failures)
        if (failure)
            std::rethrow_exception(failure);
}

// Sorts the reports by the lowest `bits` bits of their keys, keeping the order
// of equal ones: a radix sort, a few passes of a digit each.
template <typename Run> void RadixSort(Run& run, int bits)
{
    using Report = typename Run::value_type;
    const std::size_t n = run.size();
    if (n < 2 || bits == 0)
        return;
    constexpr int MostDigitBits = 11;
    const int passes = (bits + MostDigitBits - 1) / MostDigitBits;
    const int digitBits = (bits + passes - 1) / passes;
    const std::size_t buckets = std::size_t(1) << digitBits;
    const quint64 digitMask = buckets - 1;
    std::vector<std::size_t> counts(buckets * std::size_t(passes), 0);
    for (const Report& report : run)
        for (int p = 0; p < passes; ++p)
            ++counts[std::size_t(p) * buckets + (report.key >> (p * digitBits) & digitMask)];

    typename Run::allocator_type allocator;
    Report* const spare = allocator.allocate(n);
    Report* from = run.data();
    Report* to = spare;
    for (int p = 0; p < passes; ++p) {
        std::size_t* count = counts.data() + std::size_t(p) * buckets;
        const int shift = p * digitBits;
        // A digit all reports share moves nothing.
        if (count[run.front().key >> shift & digitMask] == n)
            continue;
        std::size_t offset = 0;
        for (std::size_t d = 0; d < buckets; ++d)
            offset += std::exchange(count[d], offset);
        for (std::size_t i = 0; i < n; ++i)
            to[count[from[i].key >> shift & digitMask]++] = from[i];
        std::swap(from, to);
    }
    if (from != run.data())
        std::copy(from, from + n, run.data());
    allocator.deallocate(spare, n);
}

} // namespace

class SortedReports::Impl {
public:
    virtual ~Impl() = default;
    virtual std::size_t size() const = 0;
    virtual std::size_t pieceCount() const = 0;
    virtual void piece(std::size_t index, std::vector<Row>& rows) const = 0;

    std::vector<QDate> dates; // the distinct report dates of the selection, in order
};

namespace {

// The reports of one ID range, sorted, with their keys; then merged in pieces.
template <typename Key> class Sorted : public SortedReports::Impl {
public:
    struct Report {
        Key key;        // the ranks, in the order asked for
        double numAEs;  // "# of AEs"
        double numRisk; // "# at Risk"
    };

    using Run = HugePageVector<Report>;

    explicit Sorted(Ranking&& ranking) : r(std::move(ranking)) { dates = std::move(r.dates); }

    // Reads and sorts the reports of part `index` of `count` equal parts of the ID span.
    void readPart(sqlite3* db, std::size_t index, std::size_t count)
    {
        if (r.lastID < r.firstID)
            return;
        const quint64 span = quint64(r.lastID - r.firstID) + 1;
        const qint64 first
            = r.firstID + qint64(span / count * index + std::min<quint64>(index, span % count));
        const qint64 last = first + qint64(span / count + (index < span % count ? 1 : 0)) - 1;
        if (last < first)
            return;
        Run& reports = runs[index];
        // IDs are never reused, so their span bounds the number of reports
        // (room that is never written takes no memory); a span far beyond
        // any study lets the vector grow instead.
        const quint64 room = quint64(last - first) + 1;
        if (room <= (quint64(1) << 28))
            reports.reserve(std::size_t(room));

        SqliteStatement query(db,
            "SELECT \"AEID\", \"DrugID\", \"SampleDateID\", \"Count\", \"AtRisk\""
            " FROM \"Report\" WHERE \"ID\" BETWEEN ? AND ? ORDER BY \"ID\"");
        query.bind(1, first);
        query.bind(2, last);
        while (query.step()) {
            const quint32 ae = r.aeRanks.find(query.intAt(0));
            const quint32 drug = r.drugRanks.find(query.intAt(1));
            const quint32 date = r.dateRanks.find(query.intAt(2));
            if (ae == RankTable::Absent || drug == RankTable::Absent || date == RankTable::Absent)
                continue;
            reports.push_back({Key(ae) << r.aeShift | Key(drug) << r.drugShift | Key(date),
                CountAt(query, 3), CountAt(query, 4)});
        }
        // Stable: among equal ranks the order reports were added in stays.
        if constexpr (std::is_same_v<Key, quint64>)
            RadixSort(reports, r.rankBits());
        else
            std::stable_sort(reports.begin(), reports.end(),
                [](const Report& a, const Report& b) { return a.key < b.key; });
    }

    // Reads the parts: the first through `first`, the others each through a
    // connection of its own to the study's file, all at once.
    void readAll(std::size_t count, sqlite3* first, const StudyFile& file)
    {
        runs.assign(count, {});
        RunParts(count, [&](std::size_t i) {
            if (i == 0) {
                readPart(first, 0, count);
            } else {
                const OwnConnection own(file);
                readPart(own.handle(), i, count);
            }
        });
    }

    // Cuts the merged order into pieces of about pieceRows: the same bounds of
    // ranks in every part, so that a piece merges on its own.
    void cut(std::size_t pieceRows)
    {
        total = 0;
        for (const Run& run : runs)
            total += run.size();
        pieces = std::max<std::size_t>(
            1, (total + pieceRows - 1) / std::max<std::size_t>(1, pieceRows));
        const std::size_t parts = runs.size();
        bounds.assign((pieces + 1) * parts, 0);
        for (std::size_t p = 0; p < parts; ++p)
            bounds[pieces * parts + p] = runs[p].size();
        if (pieces == 1)
            return;
        // Ranks sampled evenly from every part, in order; every so many of
        // them bounds a piece.
        std::vector<Key> samples;
        for (const Run& run : runs)
            for (std::size_t j = 1; j < pieces && !run.empty(); ++j)
                samples.push_back(run[run.size() * j / pieces].key);
        std::sort(samples.begin(), samples.end());
        for (std::size_t i = 1; i < pieces; ++i) {
            const Key bound = samples[samples.size() * i / pieces];
            for (std::size_t p = 0; p < parts; ++p)
                bounds[i * parts + p]
                    = std::size_t(std::lower_bound(runs[p].begin(), runs[p].end(), bound,
                                      [](const Report& a, const Key& k) { return a.key < k; })
                        - runs[p].begin());
        }
    }

    std::size_t size() const override { return total; }
    std::size_t pieceCount() const override { return pieces; }

    void piece(std::size_t index, std::vector<SortedReports::Row>& rows) const override
    {
        rows.clear();
        const std::size_t parts = runs.size();
        std::vector<std::size_t> at(bounds.begin() + std::ptrdiff_t(index * parts),
            bounds.begin() + std::ptrdiff_t((index + 1) * parts));
        const std::size_t* end = bounds.data() + (index + 1) * parts;
        std::size_t count = 0;
        for (std::size_t p = 0; p < parts; ++p)
            count += end[p] - at[p];
        rows.reserve(count);
        for (std::size_t n = 0; n < count; ++n) {
            // The least ranks; of equal ones the earlier part's, added first.
            std::size_t best = parts;
            Key least = 0;
            for (std::size_t p = 0; p < parts; ++p) {
                if (at[p] == end[p])
                    continue;
                const Key ranks = runs[p][at[p]].key;
                if (best == parts || ranks < least) {
                    best = p;
                    least = ranks;
                }
            }
            rows.push_back(rowOf(runs[best][at[best]++]));
        }
    }

private:
    SortedReports::Row rowOf(const Report& report) const
    {
        const Key ranks = report.key;
        SortedReports::Row row;
        row.AEID = r.aeIDs[std::size_t(ranks >> r.aeShift & mask(r.aeBits))];
        row.DrugID = r.drugIDs[std::size_t(ranks >> r.drugShift & mask(r.drugBits))];
        row.date = quint32(ranks & mask(r.dateBits));
        row.NumAEs = report.numAEs;
        row.NumRisk = report.numRisk;
        return row;
    }
    static Key mask(int bits) { return (Key(1) << bits) - 1; }

    Ranking r;
    std::vector<Run> runs;           // the parts, each sorted
    std::vector<std::size_t> bounds; // piece i of part p starts at bounds[i * parts + p]
    std::size_t pieces = 1;
    std::size_t total = 0;
};

__extension__ using WideKey = unsigned __int128;

template <typename Key>
[[nodiscard]] std::unique_ptr<SortedReports::Impl> Build(Ranking&& ranking, std::size_t parts,
    std::size_t pieceRows, sqlite3* first, const StudyFile& file)
{
    auto sorted = std::make_unique<Sorted<Key>>(std::move(ranking));
    sorted->readAll(std::max<std::size_t>(parts, 1), first, file);
    sorted->cut(pieceRows == 0 ? DefaultPieceRows : pieceRows);
    return sorted;
}

// The key holds the ranks (and the IDs where they fit) in 64 bits, or else in 128.
[[nodiscard]] std::unique_ptr<SortedReports::Impl> Build(Ranking&& ranking, std::size_t parts,
    std::size_t pieceRows, sqlite3* first, const StudyFile& file)
{
    if (ranking.rankBits() <= 64)
        return Build<quint64>(std::move(ranking), parts, pieceRows, first, file);
    return Build<WideKey>(std::move(ranking), parts, pieceRows, first, file);
}

} // namespace

SortedReports::SortedReports(std::unique_ptr<Impl> impl) : impl(std::move(impl))
{
}
SortedReports::SortedReports(SortedReports&&) noexcept = default;
SortedReports& SortedReports::operator=(SortedReports&&) noexcept = default;
SortedReports::~SortedReports() = default;

SortedReports SortedReports::Read(sqlite3* db, const WriteDataSelection& selection)
{
    return SortedReports(Build(Rank(db, selection), 1, 0, db, StudyFile {}));
}

SortedReports SortedReports::ReadFile(const QString& path, const StudyContinuity::Snapshot& held,
    const WriteDataSelection& selection, unsigned threads, std::size_t pieceRows)
{
    const StudyFile file {path, held.stamp, held.header, held.marks};
    const OwnConnection first(file);
    std::unique_ptr<Impl> read;
    try {
        read = Build(Rank(first.handle(), selection), threads, pieceRows, first.handle(), file);
    } catch (const DatabaseError&) {
        // Another file's bytes written over the study while it is read make
        // SQLite call a sound file malformed: the true cause is told.
        RefuseIfNotTheStudy(file);
        throw;
    }
    SortedReports reports(std::move(read));
    // Written meanwhile, what was read may be another study's in part.
    RefuseIfNotTheStudy(file);
    return reports;
}

SortedReports SortedReports::ReadFile(const QString& path, const FileStamp& stamp,
    const WriteDataSelection& selection, unsigned threads, std::size_t pieceRows)
{
    return ReadFile(path, StudyContinuity::Snapshot {stamp, {}, {}}, selection, threads, pieceRows);
}

std::size_t SortedReports::size() const
{
    return impl->size();
}

const std::vector<QDate>& SortedReports::dates() const
{
    return impl->dates;
}

std::size_t SortedReports::pieceCount() const
{
    return impl->pieceCount();
}

void SortedReports::piece(std::size_t index, std::vector<Row>& rows) const
{
    impl->piece(index, rows);
}
