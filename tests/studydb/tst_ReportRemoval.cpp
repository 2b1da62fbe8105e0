// tst_ReportRemoval: the removal of many reports tells its progress all along.
#include "SqliteSteps.h"
#include "StudyFixture.h"
#include "TestEnvironment.h"
#include "studydb/ReportRemoval.h"
#include "studydb/SqliteStatement.h"
#include "studydb/clsDB32API.h"

#include <QTest>

#include <algorithm>

class tst_ReportRemoval : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { TestEnvironment::init(); }
    void progressIsToldAllAlong();
};

// Between two reports of progress SQLite takes a small share of the steps of
// the whole removal: reading a step's reports is told as their deletion is
// (a Cancel is answered within a second however many reports a step holds),
// and so is the search for the dates no report has any more.
void tst_ReportRemoval::progressIsToldAllAlong()
{
    StudyFixture study;
    const qint32 ae = study.addAE(QStringLiteral("Rash"), false);
    const qint32 drug = study.addDrug(QStringLiteral("Zeta"), false, false, false);
    for (int i = 0; i < 20000; ++i)
        study.addReport(ae, drug, QDate(2001, 1, 1).addDays(i % 2000), i, 10);
    sqlite3* handle = SqliteStatement::handleOf(study.db()->connection());

    qint64 stepsAtLastReport = 0, mostBetweenReports = 0;
    int reports = 0;
    SqliteSteps steps(handle);
    const auto told = [&](double) {
        ++reports;
        mostBetweenReports = std::max(mostBetweenReports, steps.count() - stepsAtLastReport);
        stepsAtLastReport = steps.count();
        return true;
    };
    SqliteStatement::exec(handle, "BEGIN");
    const qint64 highest = ReportRemoval::HighestID(handle);
    const ReportRemoval::Removed removed = ReportRemoval::Remove(handle,
        "SELECT \"ID\", \"AEID\", \"DrugID\", \"SampleDateID\", \"BatchID\" FROM \"Report\""
        " WHERE \"ID\" > ?1 AND \"ID\" <= ?2",
        {}, 0, highest, told);
    QCOMPARE(removed.records, 20000);
    QVERIFY(!removed.stopped);
    QVERIFY2(mostBetweenReports * 5 < steps.count(),
        qPrintable(QStringLiteral("removal: %1 of %2 steps untold")
                       .arg(mostBetweenReports)
                       .arg(steps.count())));

    // The dates of the reports removed, looked for among the reports left
    // (here the same number, put back).
    SqliteStatement::exec(handle, "ROLLBACK");
    steps.restart();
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
}

QTEST_GUILESS_MAIN(tst_ReportRemoval)
#include "tst_ReportRemoval.moc"
