// bench_Merge: merges a generated import file into a study and compares the
// time with plain SQLite bulk inserts of the same rows (the reports, and the
// adverse events, drugs with their time windows and dates the study lacks;
// one transaction, one prepared statement a table, IDs known in advance) into
// a copy of the same study, in the same run:
//   index kept      the rows inserted with the report index "Key" in place
//   index rebuilt   the index dropped, the rows inserted, the index built
//                   again (in sorting runs of a few MB, as the merge builds it)
// Both use the merge's own page cache. The study is new, or holds `held`
// reports of another file, merged before the timing begins; each run starts
// from a fresh copy of it.
//
// Usage: bench_Merge [lines] [held] [runs]   (default 1000000 0 1)
// The best of `runs` is shown for each. The file has 2,000 adverse events,
// 300 drugs and ten years of dates, so the merge adds names and dates early
// and then mostly finds them.
#include "BenchImport.h"
#include "import/clsMergeFormat.h"
#include "studydb/SqliteStatement.h"
#include "studydb/StudySql.h"
#include "studydb/clsDB32API.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <vector>

namespace {

struct Row {
    int ae;
    int drug;
    QDate date;
    int count;
    int atRisk;
};

Row rowOf(qint64 i)
{
    // A fixed pseudo-random walk, the same in every run.
    const quint64 h = quint64(i) * 2654435761u;
    return Row {int(h % 2000), int((h >> 11) % 300),
        QDate(2000, 1, 1).addDays(qint64((h >> 20) % 3650)), int(h % 17),
        int(100 + (h >> 7) % 900)};
}

// The rows of the study held before the merge come from further along the walk.
constexpr qint64 HeldOffset = qint64(1) << 32;

bool writeImportFile(const QString& path, qint64 first, qint64 lines)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray chunk;
    for (qint64 i = first; i < first + lines; ++i) {
        const Row r = rowOf(i);
        chunk += QStringLiteral("Adverse event %1,Drug %2,%3,%4,%5\r\n")
                     .arg(r.ae)
                     .arg(r.drug)
                     .arg(r.count)
                     .arg(r.atRisk)
                     .arg(r.date.toString(QStringLiteral("MM/dd/yyyy")))
                     .toUtf8();
        if (chunk.size() > (1 << 20)) {
            file.write(chunk);
            chunk.clear();
        }
    }
    file.write(chunk);
    return file.flush() && file.error() == QFileDevice::NoError;
}

// Answers the seconds the merge took; `reports` is what the study then holds.
double merge(const QString& study, const QString& importPath, qint64& reports, qint64& raised)
{
    // Progress signals at the default rate and a handler that does what a
    // progress window's cheapest path does: nothing.
    clsDB32API db;
    if (!db.LoadSite(study))
        qFatal("cannot open the study %s", qPrintable(study));
    raised = 0;
    QObject::connect(&db, &clsDB32API::PercentComplete, [&](float, qint16&) { ++raised; });
    QElapsedTimer timer;
    timer.start();
    db.MergeSampleData(importPath, BenchImport::Format(), QStringLiteral("Merged File"));
    const double seconds = timer.nsecsElapsed() / 1e9;
    QSqlQuery counted(db.connection());
    counted.exec(QStringLiteral("SELECT COUNT(*) FROM \"Report\""));
    counted.next();
    reports = counted.value(0).toLongLong();
    counted.finish();
    return seconds;
}

// The rows of the names and dates a plain insert adds where the merge adds
// them: at their first line, when the study lacks them. Their IDs are known
// in advance, from what the study holds.
class NamesAndDates {
public:
    explicit NamesAndDates(sqlite3* handle)
        : aes(2000, 0),
          drugs(300, 0),
          dates(3650, 0),
          addAE(handle,
              "INSERT INTO \"AE\" (\"ID\", \"Name\", \"AliasedTo\", \"BatchID\")"
              " VALUES (?, ?, ?, 1)"),
          addDrug(handle,
              "INSERT INTO \"Drug\" (\"ID\", \"Name\", \"AliasedTo\", \"BatchID\")"
              " VALUES (?, ?, ?, 1)"),
          addWindow(handle,
              "INSERT INTO \"TimeWindow\" (\"DrugID\", \"AEID\", \"Inter\") VALUES (?, 0, ?)"),
          addDate(
              handle, "INSERT INTO \"SampleDate\" (\"ID\", \"Date\", \"BatchID\") VALUES (?, ?, 1)")
    {
        nextAE = held(handle, "SELECT \"ID\", \"Name\" FROM \"AE\"", "Adverse event ", aes);
        nextDrug = held(handle, "SELECT \"ID\", \"Name\" FROM \"Drug\"", "Drug ", drugs);
        SqliteStatement read(handle, "SELECT \"ID\", \"Date\" FROM \"SampleDate\"");
        while (read.step()) {
            const qint64 day = QDate(2000, 1, 1).daysTo(StudySql::DateOf(read.textAt(1)));
            if (day >= 0 && day < qint64(dates.size()))
                dates[day] = read.intAt(0);
            nextDate = std::max(nextDate, read.intAt(0) + 1);
        }
    }

    qint64 ae(int n)
    {
        if (!aes[n]) {
            aes[n] = nextAE++;
            addAE.bind(1, aes[n]);
            addAE.bind(2, QStringLiteral("Adverse event %1").arg(n));
            addAE.bind(3, aes[n]);
            addAE.run();
        }
        return aes[n];
    }

    qint64 drug(int n)
    {
        if (!drugs[n]) {
            drugs[n] = nextDrug++;
            addDrug.bind(1, drugs[n]);
            addDrug.bind(2, QStringLiteral("Drug %1").arg(n));
            addDrug.bind(3, drugs[n]);
            addDrug.run();
            for (qint64 inter : {0, 1}) {
                addWindow.bind(1, drugs[n]);
                addWindow.bind(2, inter);
                addWindow.run();
            }
        }
        return drugs[n];
    }

    qint64 date(const QDate& day)
    {
        qint64& id = dates[QDate(2000, 1, 1).daysTo(day)];
        if (!id) {
            id = nextDate++;
            addDate.bind(1, id);
            addDate.bind(2, StudySql::DateText(day));
            addDate.run();
        }
        return id;
    }

private:
    // The IDs of the names the study holds; answers the next ID.
    static qint64 held(
        sqlite3* handle, const char* sql, const QString& prefix, std::vector<qint64>& ids)
    {
        qint64 next = 1;
        SqliteStatement read(handle, sql);
        while (read.step()) {
            bool number = false;
            const int n = read.textAt(1).mid(prefix.size()).toInt(&number);
            if (number && n >= 0 && n < int(ids.size()) && !ids[n])
                ids[n] = read.intAt(0);
            next = std::max(next, read.intAt(0) + 1);
        }
        return next;
    }

    std::vector<qint64> aes, drugs, dates;
    qint64 nextAE = 1, nextDrug = 1, nextDate = 1;
    SqliteStatement addAE, addDrug, addWindow, addDate;
};

// A plain bulk insert of the rows the merge writes into the study (reports,
// and the names and dates it lacks): one transaction, one prepared statement
// a table, the IDs known in advance, the merge's page cache; the index kept,
// or dropped and built after. Answers the seconds taken.
double bulkInsert(const QString& path, qint64 lines, bool rebuildIndex)
{
    QSqlDatabase raw = StudySql::Open(path);
    double seconds = 0;
    {
        sqlite3* handle = SqliteStatement::handleOf(raw);
        NamesAndDates known(handle);
        QElapsedTimer timer;
        timer.start();
        SqliteStatement::exec(handle, "PRAGMA cache_size = -65536");
        SqliteStatement::exec(handle, "BEGIN");
        if (rebuildIndex)
            SqliteStatement::exec(handle, "DROP INDEX \"Key\"");
        SqliteStatement insert(handle,
            "INSERT INTO \"Report\" (\"DrugID\", \"AEID\", \"SampleDateID\", \"OrgDrugID\","
            " \"OrgAEID\", \"Count\", \"AtRisk\", \"OrgCount\", \"OrgAtRisk\", \"FilePosition\","
            " \"BatchID\") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1)");
        for (qint64 i = 0; i < lines; ++i) {
            const Row r = rowOf(i);
            const qint64 ae = known.ae(r.ae);
            const qint64 drug = known.drug(r.drug);
            const qint64 date = known.date(r.date);
            insert.bind(1, drug);
            insert.bind(2, ae);
            insert.bind(3, date);
            insert.bind(4, drug);
            insert.bind(5, ae);
            insert.bind(6, double(r.count));
            insert.bind(7, double(r.atRisk));
            insert.bind(8, QString::number(r.count));
            insert.bind(9, QString::number(r.atRisk));
            insert.bind(10, i * 40);
            insert.run();
        }
        if (rebuildIndex) {
            SqliteStatement::exec(handle, "PRAGMA cache_size = -4096");
            SqliteStatement::exec(handle,
                "CREATE INDEX \"Key\" ON \"Report\" (\"AEID\", \"DrugID\", \"SampleDateID\")");
        }
        SqliteStatement::exec(handle, "COMMIT");
        seconds = timer.nsecsElapsed() / 1e9;
    }
    StudySql::Close(raw);
    return seconds;
}

// A fresh copy of the study the runs start from.
QString copyOf(const QString& base, const QString& path)
{
    QFile::remove(path);
    if (!QFile::copy(base, path))
        qFatal("cannot copy %s to %s", qPrintable(base), qPrintable(path));
    return path;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const qint64 lines = argc > 1 ? QByteArray(argv[1]).toLongLong() : 1000000;
    const qint64 held = argc > 2 ? QByteArray(argv[2]).toLongLong() : 0;
    const int runs = argc > 3 ? std::max(1, QByteArray(argv[3]).toInt()) : 1;
    QTemporaryDir dir;
    const QString importPath = dir.filePath(QStringLiteral("reports.csv"));
    if (!dir.isValid() || !writeImportFile(importPath, 0, lines)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(importPath));
        return 1;
    }

    const QString base = dir.filePath(QStringLiteral("base.vxs"));
    {
        clsDB32API maker;
        maker.MakeVigitraxDatabase(base, 1.0f, QStringLiteral("Bench"), QString(), QString());
    }
    if (held > 0) {
        const QString heldPath = dir.filePath(QStringLiteral("held.csv"));
        qint64 reports = 0, raised = 0;
        if (!writeImportFile(heldPath, HeldOffset, held)
            || (merge(base, heldPath, reports, raised), reports != held))
            return 1;
        QFile::remove(heldPath);
    }

    // The runs take turns, so that none gets the warmer machine.
    const double none = std::numeric_limits<double>::max();
    double mergeBest = none, keptBest = none, rebuiltBest = none;
    qint64 reports = 0, raised = 0;
    for (int run = 0; run < runs; ++run) {
        const QString study = dir.filePath(QStringLiteral("run.vxs"));
        keptBest = std::min(keptBest, bulkInsert(copyOf(base, study), lines, false));
        mergeBest = std::min(mergeBest, merge(copyOf(base, study), importPath, reports, raised));
        rebuiltBest = std::min(rebuiltBest, bulkInsert(copyOf(base, study), lines, true));
        QFile::remove(study);
    }

    std::printf("lines %lld into a study of %lld reports, merged %lld, progress signals %lld,"
                " best of %d\n",
        lines, held, reports - held, raised, runs);
    std::printf(
        "merge                      %8.3f s  %10.0f records/s\n", mergeBest, lines / mergeBest);
    std::printf("bulk insert, index kept    %8.3f s  %10.0f rows/s   merge %5.2f x\n", keptBest,
        lines / keptBest, mergeBest / keptBest);
    std::printf("bulk insert, index rebuilt %8.3f s  %10.0f rows/s   merge %5.2f x\n", rebuiltBest,
        lines / rebuiltBest, mergeBest / rebuiltBest);
    std::printf("merge rate / bulk insert rate (index kept) = %.2f\n", keptBest / mergeBest);
    return reports - held == lines ? 0 : 2;
}
