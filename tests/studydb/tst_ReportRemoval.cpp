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
    void progressIsToldAllAlong();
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

} // namespace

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
    StudyFixture study;
    const qint32 ae = study.addAE(QStringLiteral("Rash"), false);
    const qint32 drug = study.addDrug(QStringLiteral("Zeta"), false, false, false);
    for (int i = 0; i < 20000; ++i)
        study.addReport(ae, drug, QDate(2001, 1, 1).addDays(i % 2000), i, 10);
    sqlite3* handle = SqliteStatement::handleOf(study.db()->connection());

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

QTEST_GUILESS_MAIN(tst_ReportRemoval)
#include "tst_ReportRemoval.moc"
