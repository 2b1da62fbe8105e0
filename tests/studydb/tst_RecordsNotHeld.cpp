// tst_RecordsNotHeld: each of the study's reports answers for one line of a
// file, whatever the study's size, and the lines stored beside a report of
// their day that no line takes (corrections) are counted, one such report
// for one line, whatever the lines' order: checked against a plain count of
// the study's records on generated studies and files.
#include "SqliteSteps.h"
#include "StudyFixture.h"
#include "TestEnvironment.h"
#include "studydb/BatchAddState.h"
#include "studydb/SqliteStatement.h"
#include "studydb/merge/RecordsNotHeld.h"

#include <QHash>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTest>

class tst_RecordsNotHeld : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { TestEnvironment::init(); }
    void eachReportAnswersForOneLine_data();
    void eachReportAnswersForOneLine();
    void theReadIsToldFromItsStart();
};

namespace {

// A record as a line of a file gives it.
struct Line {
    QString ae, drug;
    QDate date;
    double count = 0, atRisk = 0;

    // Its adverse event, drug and day.
    QString day() const
    {
        return ae + QLatin1Char('|') + drug + QLatin1Char('|') + date.toString(Qt::ISODate);
    }
    QString key() const
    {
        return ae + QLatin1Char('|') + drug + QLatin1Char('|') + date.toString(Qt::ISODate)
            + QLatin1Char('|') + QString::number(count) + QLatin1Char('|')
            + QString::number(atRisk);
    }
};

// A record of a few names, days and counts, so that many repeat; `stranger`
// also draws names and days the study does not have.
Line drawn(QRandomGenerator& random, bool stranger)
{
    const int spread = stranger ? 2 : 1;
    return {QStringLiteral("AE%1").arg(random.bounded(8 * spread)),
        QStringLiteral("Drug%1").arg(random.bounded(4 * spread)),
        QDate(2020, 1, 1).addDays(random.bounded(20 * spread)), double(random.bounded(3)),
        random.bounded(2) == 0 ? 10.0 : 20.5};
}

} // namespace

void tst_RecordsNotHeld::eachReportAnswersForOneLine_data()
{
    QTest::addColumn<int>("reports"); // the study's
    QTest::addColumn<int>("lines");   // the file's
    QTest::newRow("an empty study") << 0 << 50;
    QTest::newRow("one report") << 1 << 50;
    QTest::newRow("a few reports") << 7 << 200;
    QTest::newRow("thousands of reports") << 3000 << 6000;
    QTest::newRow("fewer lines than reports") << 3000 << 500;
}

void tst_RecordsNotHeld::eachReportAnswersForOneLine()
{
    QFETCH(int, reports);
    QFETCH(int, lines);
    QRandomGenerator random(quint32(reports + 1));
    StudyFixture study;
    QHash<QString, qint32> aes, drugs;
    for (int i = 0; i < 8; ++i)
        aes.insert(
            QStringLiteral("AE%1").arg(i), study.addAE(QStringLiteral("AE%1").arg(i), false));
    for (int i = 0; i < 4; ++i)
        drugs.insert(QStringLiteral("Drug%1").arg(i),
            study.addDrug(QStringLiteral("Drug%1").arg(i), false, false, false));
    // The reference: how many of the study's reports each record has left.
    QHash<QString, int> held;
    QHash<QString, QStringList> days; // the records of each day the study holds
    for (int i = 0; i < reports; ++i) {
        const Line line = drawn(random, false);
        study.addReport(aes[line.ae], drugs[line.drug], line.date, line.count, line.atRisk);
        ++held[line.key()];
        days[line.day()] << line.key();
    }
    QHash<QString, int> stored; // the lines stored, by their day
    sqlite3* handle = SqliteStatement::handleOf(study.db()->connection());
    const BatchAddState names(handle);
    bool stopped = true;
    RecordsNotHeld notHeld(handle, {}, stopped);
    QVERIFY(!stopped);
    QCOMPARE(notHeld.reports(), qint64(reports));

    qint64 found = 0;
    for (int i = 0; i < lines; ++i) {
        const Line line = drawn(random, true);
        const bool expected = held.value(line.key()) == 0;
        if (expected)
            ++stored[line.day()];
        else {
            --held[line.key()];
            ++found;
        }
        MergeLineCutter::Record record;
        record.adverseEvent = &line.ae;
        record.drug = &line.drug;
        record.reportDate = line.date;
        record.count = line.count;
        record.atRisk = line.atRisk;
        QVERIFY2(notHeld.notHeld(names, record) == expected,
            qPrintable(QStringLiteral("line %1, %2: %3")
                           .arg(i)
                           .arg(line.key(),
                               expected ? QStringLiteral("not held") : QStringLiteral("held"))));
    }
    QCOMPARE(notHeld.held(), found);
    // Of each day's stored lines, as many as the day's reports no line took.
    qint64 beside = 0;
    for (auto day = stored.constBegin(); day != stored.constEnd(); ++day) {
        QStringList keys = days.value(day.key());
        keys.removeDuplicates();
        qint64 untaken = 0;
        for (const QString& key : std::as_const(keys))
            untaken += held.value(key);
        beside += std::min<qint64>(day.value(), untaken);
    }
    QCOMPARE(notHeld.besideHeld(), beside);
}

// The read of the study's reports tells how far it is from its start: the
// work before its first telling is a small part of the whole read, however
// many reports the study holds.
void tst_RecordsNotHeld::theReadIsToldFromItsStart()
{
    StudyFixture study;
    study.addReport(study.addAE(QStringLiteral("AE"), false),
        study.addDrug(QStringLiteral("Drug"), false, false, false), QDate(2020, 1, 1), 1, 10);
    QSqlQuery many(study.db()->connection());
    QVERIFY(many.exec(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 99999) "
        "INSERT INTO Report (DrugID, AEID, SampleDateID, OrgDrugID, OrgAEID, Count, AtRisk, "
        "OrgCount, OrgAtRisk, FilePosition, BatchID) SELECT DrugID, AEID, SampleDateID, "
        "OrgDrugID, OrgAEID, Count, AtRisk, OrgCount, OrgAtRisk, FilePosition, BatchID "
        "FROM Report, n")));
    sqlite3* handle = SqliteStatement::handleOf(study.db()->connection());
    const SqliteSteps steps(handle);
    qint64 beforeFirstTelling = -1;
    bool stopped = true;
    const RecordsNotHeld notHeld(
        handle,
        [&](double) {
            if (beforeFirstTelling < 0)
                beforeFirstTelling = steps.count();
            return true;
        },
        stopped);
    QVERIFY(!stopped);
    QCOMPARE(notHeld.reports(), qint64(100000));
    QVERIFY2(beforeFirstTelling >= 0 && beforeFirstTelling * 5 < steps.count(),
        qPrintable(QStringLiteral("%1 of %2 steps").arg(beforeFirstTelling).arg(steps.count())));
}

QTEST_GUILESS_MAIN(tst_RecordsNotHeld)
#include "tst_RecordsNotHeld.moc"
