// tst_ReportRemoval: the removal of many reports tells its progress all along.
#include "SqliteSteps.h"
#include "StudyFixture.h"
#include "TestEnvironment.h"
#include "studydb/ReportRemoval.h"
#include "studydb/SqliteStatement.h"
#include "studydb/clsDB32API.h"

#include <QTest>

#include <algorithm>
#include <utility>

class tst_ReportRemoval : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { TestEnvironment::init(); }
    void progressIsToldAllAlong_data();
    void progressIsToldAllAlong();
    void theBatchsReportsGoAndNoOther_data();
    void theBatchsReportsGoAndNoOther();
};

namespace {

// How far the gauge fell behind the work (SQLite's steps): the largest share of
// the steps taken by a report of progress less the share it told. Told values
// that go back count as wholly behind.
double mostBehind(const QList<std::pair<qint64, double>>& told, qint64 steps)
{
    double behind = 0, last = 0;
    for (const auto& [at, done] : told) {
        behind = std::max(behind, done < last ? 1.0 : double(at) / double(steps) - done);
        last = done;
    }
    return behind;
}

// A batch's reports are deleted one way in a study with its report index and
// another in one without it (a large merge drops it while it adds its
// records).
void addBatchRows()
{
    QTest::newRow("a batch, with the report index") << true << true;
    QTest::newRow("a batch, without the report index") << true << false;
}

void dropIndexUnless(bool indexed, sqlite3* handle)
{
    if (!indexed)
        SqliteStatement::exec(handle, "DROP INDEX \"Key\"");
}

// The reports of batch `batch` (RemoveBatch) or those the SELECT of the IDs
// chooses (Remove), among all.
ReportRemoval::Removed remove(
    sqlite3* handle, bool batch, qint32 batchID, const ReportRemoval::Progress& progress)
{
    const qint64 highest = ReportRemoval::HighestID(handle);
    if (batch)
        return ReportRemoval::RemoveBatch(handle, batchID, 0, highest, progress);
    return ReportRemoval::Remove(handle,
        "SELECT \"ID\", \"AEID\", \"DrugID\", \"SampleDateID\", \"BatchID\" FROM \"Report\""
        " WHERE \"ID\" > ?1 AND \"ID\" <= ?2",
        {}, 0, highest, progress);
}

} // namespace

void tst_ReportRemoval::progressIsToldAllAlong_data()
{
    QTest::addColumn<bool>("batch"); // RemoveBatch, else Remove
    QTest::addColumn<bool>("indexed");
    QTest::newRow("chosen reports") << false << true;
    addBatchRows();
}

// Between two reports of progress SQLite takes a small share of the steps of
// the whole removal: reading a step's reports is told as their deletion is
// (a Cancel is answered within a second however many reports a step holds),
// and so is the search for the dates no report has any more. The gauge
// follows the work as it goes, reading included: it never stands while a
// step's reports are read.
void tst_ReportRemoval::progressIsToldAllAlong()
{
    // Deleting a report takes more of SQLite's steps than reading it: the
    // gauge may run a little ahead while reports are read, never far behind.
    constexpr double MostBehind = 0.2;
    QFETCH(bool, batch);
    QFETCH(bool, indexed);
    StudyFixture study;
    const qint32 ae = study.addAE(QStringLiteral("Rash"), false);
    const qint32 drug = study.addDrug(QStringLiteral("Zeta"), false, false, false);
    for (int i = 0; i < 20000; ++i)
        study.addReport(ae, drug, QDate(2001, 1, 1).addDays(i % 2000), i, 10);
    sqlite3* handle = SqliteStatement::handleOf(study.db()->connection());
    dropIndexUnless(indexed, handle);

    qint64 stepsAtLastReport = 0, mostBetweenReports = 0;
    int reports = 0;
    SqliteSteps steps(handle);
    QList<std::pair<qint64, double>> values;
    const auto told = [&](double done) {
        values.append({steps.count(), done});
        ++reports;
        mostBetweenReports = std::max(mostBetweenReports, steps.count() - stepsAtLastReport);
        stepsAtLastReport = steps.count();
        return true;
    };
    SqliteStatement::exec(handle, "BEGIN");
    const qint64 highest = ReportRemoval::HighestID(handle);
    const ReportRemoval::Removed removed = remove(handle, batch, 0, told);
    QCOMPARE(removed.records, 20000);
    QVERIFY(!removed.stopped);
    QVERIFY2(mostBetweenReports * 5 < steps.count(),
        qPrintable(QStringLiteral("removal: %1 of %2 steps untold")
                       .arg(mostBetweenReports)
                       .arg(steps.count())));
    QVERIFY2(mostBehind(values, steps.count()) < MostBehind,
        qPrintable(QStringLiteral("removal: the gauge %1 behind the work")
                       .arg(mostBehind(values, steps.count()))));

    // The dates of the reports removed, looked for among the reports left
    // (here the same number, put back).
    SqliteStatement::exec(handle, "ROLLBACK");
    steps.restart();
    values.clear();
    stepsAtLastReport = mostBetweenReports = 0;
    bool stopped = false;
    const QSet<qint64> unused
        = ReportRemoval::Unused(handle, {qint64(1) << 40}, highest, told, stopped);
    QVERIFY(!stopped);
    QCOMPARE(unused.size(), 1);
    QVERIFY2(mostBetweenReports * 5 < steps.count(),
        qPrintable(QStringLiteral("dates: %1 of %2 steps untold")
                       .arg(mostBetweenReports)
                       .arg(steps.count())));
    QVERIFY2(mostBehind(values, steps.count()) < MostBehind,
        qPrintable(QStringLiteral("dates: the gauge %1 behind the work")
                       .arg(mostBehind(values, steps.count()))));
}

void tst_ReportRemoval::theBatchsReportsGoAndNoOther_data()
{
    QTest::addColumn<bool>("batch"); // RemoveBatch, else Remove
    QTest::addColumn<bool>("indexed");
    addBatchRows();
}

// A batch's reports go, every other stays, and what went is counted by batch
// (and date, where the reports are read first): the batch's reports broken by
// reports of another batch and by IDs no report has any more, some of them
// in a run longer than a step of the removal.
void tst_ReportRemoval::theBatchsReportsGoAndNoOther()
{
    QFETCH(bool, batch);
    QFETCH(bool, indexed);
    StudyFixture study;
    const qint32 ae = study.addAE(QStringLiteral("Rash"), false);
    const qint32 drug = study.addDrug(QStringLiteral("Zeta"), false, false, false);
    for (int i = 0; i < 6000; ++i)
        study.addReport(ae, drug, QDate(2001, 1, 1).addDays(i % 40), i, 10);
    sqlite3* handle = SqliteStatement::handleOf(study.db()->connection());
    // Batch 2: every seventh report below ID 3,000, and IDs 500 to 520; IDs
    // 3,001 to 3,010 gone; batch 1 from 3,011 on, a run of thousands.
    SqliteStatement::exec(handle,
        "UPDATE \"Report\" SET \"BatchID\" = CASE WHEN (\"ID\" % 7 = 0 AND \"ID\" < 3000)"
        " OR \"ID\" BETWEEN 500 AND 520 THEN 2 ELSE 1 END");
    SqliteStatement::exec(handle, "DELETE FROM \"Report\" WHERE \"ID\" BETWEEN 3001 AND 3010");
    dropIndexUnless(indexed, handle);
    const auto ids = [&](const char* sql) {
        QList<qint64> found;
        SqliteStatement select(handle, sql);
        while (select.step())
            found << select.intAt(0);
        return found;
    };
    const QList<qint64> staying
        = ids("SELECT \"ID\" FROM \"Report\" WHERE \"BatchID\" = 2 ORDER BY \"ID\"");
    const qint64 going = ids("SELECT COUNT(*) FROM \"Report\" WHERE \"BatchID\" = 1").first();
    QSet<qint64> dates;
    for (const qint64 date : ids("SELECT DISTINCT \"SampleDateID\" FROM \"Report\" WHERE "
                                 "\"BatchID\" = 1"))
        dates.insert(date);

    // In a transaction, as the callers run it.
    SqliteStatement::exec(handle, "BEGIN");
    const ReportRemoval::Removed removed = remove(handle, batch, 1, {});
    SqliteStatement::exec(handle, "COMMIT");
    QCOMPARE(ids("SELECT \"ID\" FROM \"Report\" ORDER BY \"ID\""), staying);
    QCOMPARE(removed.records, going);
    QCOMPARE(removed.byBatch, (QHash<qint32, qint64> {{1, going}}));
    if (indexed)
        QCOMPARE(removed.dates, dates);
    QVERIFY(!removed.stopped);
}

QTEST_GUILESS_MAIN(tst_ReportRemoval)
#include "tst_ReportRemoval.moc"
