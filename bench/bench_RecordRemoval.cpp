// bench_RecordRemoval: removing many report records from a large study, each
// beside the statements the program ran for it before, on an identical copy
// of the study in the same run:
//   - the removal of a merge left unfinished (as a merge discarded on Cancel
//     is removed): `discarded` reports that followed `reports - discarded`
//     reports of an earlier merge, beside the former single transaction of
//     DELETE ... WHERE "BatchID" = ?, and beside a plain DELETE of the
//     merge's run of IDs (what its own records cost, with the report index
//     kept up and no trigger);
//   - Delete Records of `deleted` reports (every report of a share of the
//     adverse events), beside the former DELETE ... WHERE "ID" IN (SELECT
//     ...) and its removal of unused dates.
// Both studies carry the trigger that counts the records each merge holds,
// and the report index "Key"; reports have names and dates drawn at random,
// as a merge's are. For each removal the program's own way also shows when
// the first progress signal came and the longest time between two.
//
// Usage: bench_RecordRemoval [reports] [discarded] [deleted]
// (default 10000000 1000000 500000)
#include "studydb/SqliteStatement.h"
#include "studydb/StudySql.h"
#include "studydb/clsDB32API.h"
#include "studydb/merge/MergeLog.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <random>

namespace {

constexpr int AdverseEvents = 2000;
constexpr int Drugs = 1000;
constexpr int Dates = 3650;

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "bench_RecordRemoval: %s\n", what);
    std::exit(1);
}

qint64 scalar(sqlite3* db, const char* sql)
{
    SqliteStatement query(db, sql);
    return query.step() ? query.intAt(0) : -1;
}

// The study: an earlier merge's reports (batch 1, its count of records held
// kept), then an unfinished merge's `discarded` reports (batch 2, whose log
// bounds its reports' IDs as a merge's log does).
void makeStudy(const QString& path, qint64 reports, qint64 discarded)
{
    {
        clsDB32API maker;
        maker.MakeVigitraxDatabase(path, 1.0f, QStringLiteral("Bench"), QString(), QString());
    }
    QSqlDatabase study = StudySql::Open(path);
    {
        sqlite3* db = SqliteStatement::handleOf(study);
        MergeLog::KeepRecordCounts(study);
        SqliteStatement::exec(db, "PRAGMA cache_size = -65536");
        SqliteStatement::exec(db, "BEGIN");
        SqliteStatement::exec(db, "DROP INDEX \"Key\"");
        const qint64 held = reports - discarded;
        {
            SqliteStatement log(db,
                "INSERT INTO \"Edits\" (\"ID\", \"Date\", \"BatchID\", \"User\", \"EditType\","
                " \"Settings\", \"RecordsHeld\") VALUES (?, '2024-01-01', ?, 'bench', 3, ?, ?)");
            log.bind(1, qint64(1));
            log.bind(2, qint64(1));
            log.bind(3,
                QStringLiteral("MergeFileName=held.csv\r\nStatus=Merge completed without "
                               "leftovers\r\nRecordsMerged=%1")
                    .arg(held));
            log.bind(4, held);
            log.run();
            log.bind(1, qint64(2));
            log.bind(2, qint64(2));
            log.bind(3,
                QStringLiteral(
                    "MergeFileName=batch.csv\r\nMergeFileLength=%1\r\nComputer=bench\r\n")
                        .arg(discarded * 40)
                    + MergeLog::ReportsAboveLine(held));
            log.bind(4, qint64(0));
            log.run();
            // Not ended: no count of the records it holds yet.
            SqliteStatement::exec(
                db, "UPDATE \"Edits\" SET \"RecordsHeld\" = NULL WHERE \"ID\" = 2");
        }
        SqliteStatement ae(db,
            "INSERT INTO \"AE\" (\"ID\", \"Name\", \"AliasedTo\", \"BatchID\") VALUES (?, ?, ?, "
            "1)");
        for (qint64 i = 1; i <= AdverseEvents; ++i) {
            ae.bind(1, i);
            ae.bind(2, QStringLiteral("Adverse event %1").arg(i));
            ae.bind(3, i);
            ae.run();
        }
        SqliteStatement drug(db,
            "INSERT INTO \"Drug\" (\"ID\", \"Name\", \"AliasedTo\", \"BatchID\") VALUES (?, ?, ?, "
            "1)");
        SqliteStatement window(
            db, "INSERT INTO \"TimeWindow\" (\"DrugID\", \"AEID\", \"Inter\") VALUES (?, 0, ?)");
        for (qint64 i = 1; i <= Drugs; ++i) {
            drug.bind(1, i);
            drug.bind(2, QStringLiteral("Drug %1").arg(i));
            drug.bind(3, i);
            drug.run();
            for (qint64 inter : {0, 1}) {
                window.bind(1, i);
                window.bind(2, inter);
                window.run();
            }
        }
        SqliteStatement date(
            db, "INSERT INTO \"SampleDate\" (\"ID\", \"Date\", \"BatchID\") VALUES (?, ?, 1)");
        for (qint64 i = 1; i <= Dates; ++i) {
            date.bind(1, i);
            date.bind(2, StudySql::DateText(QDate(2010, 1, 1).addDays(i - 1)));
            date.run();
        }
        SqliteStatement report(db,
            "INSERT INTO \"Report\" (\"DrugID\", \"AEID\", \"SampleDateID\", \"OrgDrugID\","
            " \"OrgAEID\", \"Count\", \"AtRisk\", \"OrgCount\", \"OrgAtRisk\", \"FilePosition\","
            " \"BatchID\") VALUES (?1, ?2, ?3, ?1, ?2, 3, 500, '3', '500', ?4, ?5)");
        std::mt19937_64 random(20240611);
        for (qint64 i = 1; i <= reports; ++i) {
            report.bind(1, qint64(random() % Drugs + 1));
            report.bind(2, qint64(random() % AdverseEvents + 1));
            report.bind(3, qint64(random() % Dates + 1));
            report.bind(4, i * 40);
            report.bind(5, qint64(i > held ? 2 : 1));
            report.run();
        }
        SqliteStatement::exec(db, "PRAGMA cache_size = -4096");
        SqliteStatement::exec(
            db, "CREATE INDEX \"Key\" ON \"Report\" (\"AEID\", \"DrugID\", \"SampleDateID\")");
        SqliteStatement::exec(db, "COMMIT");
    }
    StudySql::Close(study);
}

QString copyOf(const QString& base, const QString& path)
{
    QFile::remove(path);
    if (!QFile::copy(base, path))
        fail("cannot copy the study");
    return path;
}

// Seconds of work on a raw connection to the study at path.
double raw(const QString& path, const std::function<void(sqlite3*)>& work)
{
    QSqlDatabase study = StudySql::Open(path);
    double seconds = 0;
    {
        sqlite3* db = SqliteStatement::handleOf(study);
        // The page cache the program's connection has after a merge.
        SqliteStatement::exec(db, "PRAGMA cache_size = -65536");
        QElapsedTimer timer;
        timer.start();
        work(db);
        seconds = timer.nsecsElapsed() / 1e9;
    }
    StudySql::Close(study);
    return seconds;
}

// When the progress signals of a removal came.
struct Seen {
    QElapsedTimer timer;
    qint64 first = -1;      // ms to the first
    qint64 last = 0;        // ms of the latest
    qint64 longest = 0;     // longest ms between two, or from the last to the end
    qint64 signals_ = 0;    // how many
    double atOneSecond = 0; // the gauge's last value told within the first second

    void start() { timer.start(); }
    void signal(double value)
    {
        const qint64 now = timer.elapsed();
        if (now <= 1000)
            atOneSecond = std::max(atOneSecond, value);
        if (first < 0)
            first = now;
        else
            longest = std::max(longest, now - last);
        last = now;
        ++signals_;
    }
    double end()
    {
        const qint64 now = timer.elapsed();
        longest = std::max(longest, now - std::max<qint64>(last, 0));
        return timer.nsecsElapsed() / 1e9;
    }
};

void printLine(
    const char* what, double ours, const Seen& seen, const char* reference, double theirs)
{
    std::printf("%-34s %8.2f s  (first progress %lld ms, longest gap %lld ms, %lld signals)   "
                "%-34s %8.2f s   %5.2f x\n",
        what, ours, seen.first, seen.longest, seen.signals_, reference, theirs, theirs / ours);
    // The gauge moves from the first second, as far as the work has gone.
    std::printf("  gauge after 1 s %26.1f %%   share of its time passed then %19.1f %%\n",
        100 * seen.atOneSecond, 100 * std::min(1.0, 1 / ours));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const qint64 reports = argc > 1 ? QByteArray(argv[1]).toLongLong() : 10000000;
    const qint64 discarded = argc > 2 ? QByteArray(argv[2]).toLongLong() : 1000000;
    const qint64 deleted = argc > 3 ? QByteArray(argv[3]).toLongLong() : 500000;
    if (reports <= 0 || discarded <= 0 || discarded >= reports || deleted <= 0
        || deleted >= reports)
        fail("usage: bench_RecordRemoval [reports] [discarded] [deleted]");
    QTemporaryDir dir;
    if (!dir.isValid())
        fail("no temporary folder");
    const QString base = dir.filePath(QStringLiteral("base.vxs"));
    const QString study = dir.filePath(QStringLiteral("run.vxs"));
    QElapsedTimer made;
    made.start();
    makeStudy(base, reports, discarded);
    std::printf("a study of %lld reports, %lld of them an unfinished merge's, made in %.1f s\n",
        reports, discarded, made.nsecsElapsed() / 1e9);

    // ---- the removal of an unfinished merge ----
    const double former = raw(copyOf(base, study), [](sqlite3* db) {
        SqliteStatement::exec(db, "BEGIN");
        for (const char* sql : {"DELETE FROM \"Report\" WHERE \"BatchID\" = 2",
                 "DELETE FROM \"SampleDate\" WHERE \"BatchID\" = 2",
                 "DELETE FROM \"TimeWindow\" WHERE \"DrugID\" IN"
                 " (SELECT \"ID\" FROM \"Drug\" WHERE \"BatchID\" = 2 OR \"BatchID\" = -2)",
                 "DELETE FROM \"AE\" WHERE \"BatchID\" = 2 OR \"BatchID\" = -2",
                 "DELETE FROM \"Drug\" WHERE \"BatchID\" = 2 OR \"BatchID\" = -2",
                 "DELETE FROM \"Edits\" WHERE \"ID\" = 2"})
            SqliteStatement::exec(db, sql);
        SqliteStatement::exec(db, "COMMIT");
    });
    const QByteArray runOfIDs
        = "DELETE FROM \"Report\" WHERE \"ID\" > " + QByteArray::number(reports - discarded);
    const double plain = raw(copyOf(base, study), [&](sqlite3* db) {
        SqliteStatement::exec(db, "BEGIN");
        SqliteStatement::exec(db, "DROP TRIGGER \"Report_RecordsHeld\"");
        SqliteStatement::exec(db, runOfIDs.constData());
        SqliteStatement::exec(db, "ROLLBACK");
    });
    Seen removal;
    double ours = 0;
    {
        clsDB32API db;
        if (!db.LoadSite(copyOf(base, study)))
            fail("cannot open the study");
        QObject::connect(
            &db, &clsDB32API::PercentComplete, [&](float done, qint16&) { removal.signal(done); });
        const QList<clsDB32API::UnfinishedMerge> unfinished = db.UnfinishedMerges();
        if (unfinished.size() != 1 || unfinished.first().recordsMerged != discarded)
            fail("the unfinished merge is not found whole");
        removal.start();
        (void)db.EndUnfinishedMerge(unfinished.first(), false); // removed: no file to name
        ours = removal.end();
        const qint64 left
            = scalar(SqliteStatement::handleOf(db.connection()), "SELECT COUNT(*) FROM \"Report\"");
        if (left != reports - discarded)
            fail("the removal left another number of reports");
    }
    char what[64];
    std::snprintf(what, sizeof what, "removal of a merge of %lld", discarded);
    printLine(what, ours, removal, "former WHERE BatchID = ?", former);
    std::printf("%-34s %8s    %-77s %8.2f s   %5.2f x\n", "", "", "plain DELETE of its run of IDs",
        plain, plain / ours);

    // ---- Delete Records ----
    // Every report of the first adverse events, enough of them for `deleted`.
    const int share = std::max(1, int(double(deleted) / double(reports) * AdverseEvents + 0.5));
    QList<qint32> chosen;
    QJsonArray json;
    for (int i = 1; i <= share; ++i) {
        chosen << i;
        json.append(i);
    }
    const QByteArray ids = QJsonDocument(json).toJson(QJsonDocument::Compact);
    qint64 formerDeleted = 0;
    const double formerDelete = raw(copyOf(base, study), [&](sqlite3* db) {
        SqliteStatement::exec(db, "BEGIN");
        SqliteStatement remove(db,
            "DELETE FROM \"Report\" WHERE \"ID\" IN (SELECT \"Report\".\"ID\" FROM \"Report\""
            " INNER JOIN \"AE\" ON \"AE\".\"ID\" = \"Report\".\"AEID\""
            " INNER JOIN \"SampleDate\" ON \"SampleDate\".\"ID\" = \"Report\".\"SampleDateID\""
            " INNER JOIN \"Drug\" ON \"Drug\".\"ID\" = \"Report\".\"DrugID\""
            " WHERE \"Report\".\"AEID\" IN (SELECT value FROM json_each(?)))");
        remove.bind(1, QString::fromUtf8(ids));
        remove.run();
        formerDeleted = sqlite3_changes64(db);
        SqliteStatement::exec(db,
            "DELETE FROM \"SampleDate\" WHERE \"ID\" NOT IN (SELECT \"SampleDateID\" FROM "
            "\"Report\")");
        SqliteStatement::exec(db, "COMMIT");
    });
    Seen deletion;
    double ourDelete = 0;
    qint32 ourDeleted = 0;
    {
        clsDB32API db;
        if (!db.LoadSite(copyOf(base, study)))
            fail("cannot open the study");
        RecordFilter filter;
        filter.adverseEventIDs = chosen;
        deletion.start();
        const bool stopped = db.DeleteRecords(filter, ourDeleted, true, [&](double done) {
            deletion.signal(done);
            return true;
        });
        ourDelete = deletion.end();
        if (stopped)
            fail("Delete Records stopped, told to go on");
    }
    if (ourDeleted != formerDeleted)
        fail("Delete Records deleted another number of reports than the former statements");
    std::snprintf(what, sizeof what, "Delete Records of %d", ourDeleted);
    printLine(what, ourDelete, deletion, "former DELETE ... IN (SELECT ...)", formerDelete);
    QFile::remove(study);
    return 0;
}
