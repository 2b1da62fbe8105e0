// bench_Merge: merges a generated import file into a new study and compares
// the rate with a plain SQLite bulk insert of the same report rows (one
// transaction, one prepared statement, IDs known in advance) into another new
// study, in the same run.
//
// Usage: bench_Merge [lines]   (default 1000000)
// The file has 2,000 adverse events, 300 drugs and ten years of dates, so the
// merge adds names and dates early and then mostly finds them.
#include "import/clsMergeFormat.h"
#include "studydb/DatabaseCreation.h"
#include "studydb/SqliteStatement.h"
#include "studydb/StudySql.h"
#include "studydb/clsDB32API.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>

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
    // A fixed pseudo-random walk, the same in both runs.
    const quint64 h = quint64(i) * 2654435761u;
    return Row {int(h % 2000), int((h >> 11) % 300),
        QDate(2000, 1, 1).addDays(qint64((h >> 20) % 3650)), int(h % 17),
        int(100 + (h >> 7) % 900)};
}

// A plain bulk insert of the rows into a new study: one transaction, one
// prepared statement, the IDs known in advance. Answers the seconds taken.
double bulkInsert(const QString& path, qint64 lines)
{
    DatabaseCreation::CreateStudyFile(path, 1.0f);
    QSqlDatabase raw = StudySql::Open(path);
    double seconds = 0;
    {
        sqlite3* handle = SqliteStatement::handleOf(raw);
        QElapsedTimer timer;
        timer.start();
        SqliteStatement::exec(handle, "BEGIN");
        SqliteStatement insert(handle,
            "INSERT INTO \"Report\" (\"DrugID\", \"AEID\", \"SampleDateID\", \"OrgDrugID\","
            " \"OrgAEID\", \"Count\", \"AtRisk\", \"OrgCount\", \"OrgAtRisk\", \"FilePosition\","
            " \"BatchID\") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1)");
        for (qint64 i = 0; i < lines; ++i) {
            const Row r = rowOf(i);
            const qint64 dateID = QDate(2000, 1, 1).daysTo(r.date) + 1;
            insert.bind(1, qint64(r.drug + 1));
            insert.bind(2, qint64(r.ae + 1));
            insert.bind(3, dateID);
            insert.bind(4, qint64(r.drug + 1));
            insert.bind(5, qint64(r.ae + 1));
            insert.bind(6, double(r.count));
            insert.bind(7, double(r.atRisk));
            insert.bind(8, QString::number(r.count));
            insert.bind(9, QString::number(r.atRisk));
            insert.bind(10, i * 40);
            insert.run();
        }
        SqliteStatement::exec(handle, "COMMIT");
        seconds = timer.nsecsElapsed() / 1e9;
    }
    StudySql::Close(raw);
    return seconds;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const qint64 lines = argc > 1 ? QByteArray(argv[1]).toLongLong() : 1000000;
    QTemporaryDir dir;
    const QString importPath = dir.filePath(QStringLiteral("reports.csv"));
    {
        QFile file(importPath);
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        QByteArray chunk;
        for (qint64 i = 0; i < lines; ++i) {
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
    }

    clsMergeFormat format;
    format.Delimited = true;
    format.Delimiter = QStringLiteral(",");
    format.DateFormat = 5;
    for (int position = 1; position <= clsMergeFormat::FieldCount; ++position)
        format.Field(position).Entry = position;

    // The bulk insert runs before and after the merge, so that neither gets
    // the warmer machine.
    const double rawBefore = bulkInsert(dir.filePath(QStringLiteral("raw1.vxs")), lines);

    // The merge, with progress signals at the default rate and a handler that
    // does what a progress window's cheapest path does: nothing.
    const QString mergeStudy = dir.filePath(QStringLiteral("merge.vxs"));
    {
        clsDB32API maker;
        maker.MakeVigitraxDatabase(mergeStudy, 1.0f, QStringLiteral("Bench"), QString(), QString());
    }
    clsDB32API db;
    db.LoadSite(mergeStudy);
    qint64 signalsRaised = 0;
    QObject::connect(&db, &clsDB32API::PercentComplete, [&](float, qint16&) { ++signalsRaised; });
    QElapsedTimer timer;
    timer.start();
    db.MergeSampleData(importPath, format, QStringLiteral("Merged File"));
    const double mergeSeconds = timer.nsecsElapsed() / 1e9;
    QSqlQuery counted(db.connection());
    counted.exec(QStringLiteral("SELECT COUNT(*) FROM \"Report\""));
    counted.next();
    const qint64 reports = counted.value(0).toLongLong();
    counted.finish();

    const double rawAfter = bulkInsert(dir.filePath(QStringLiteral("raw2.vxs")), lines);
    const double rawSeconds = (rawBefore + rawAfter) / 2;

    const double mergeRate = reports / mergeSeconds;
    const double rawRate = lines / rawSeconds;
    std::printf("lines %lld, merged %lld, progress signals %lld\n", lines, reports, signalsRaised);
    std::printf("merge      %8.2f s  %10.0f records/s\n", mergeSeconds, mergeRate);
    std::printf("bulk insert %7.2f s  %10.0f rows/s\n", rawSeconds, rawRate);
    std::printf("merge rate / bulk insert rate = %.2f\n", mergeRate / rawRate);
    return reports == lines ? 0 : 2;
}
