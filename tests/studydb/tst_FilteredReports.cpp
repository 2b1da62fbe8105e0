// tst_FilteredReports: the records a filter takes, handed out in the listing's
// order in pieces of about the size asked for, however the records fall into
// pairs of an adverse event and a drug.
#include "SqliteSteps.h"
#include "StudyFixture.h"
#include "TestEnvironment.h"
#include "studydb/FilteredReports.h"
#include "studydb/SqliteStatement.h"
#include "studydb/clsDB32API.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

#include <algorithm>
#include <tuple>
#include <vector>

class tst_FilteredReports : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { TestEnvironment::init(); }
    void handedOutInOrderAndInPieces_data();
    void handedOutInOrderAndInPieces();
};

namespace {

// One record as handed out: its keys and its count, which is unique here.
using Handed = std::tuple<qint32, qint32, qint32, double>;

// Adds `records` reports of the pair, their report dates drawn in turn from
// `dates` (counts 0, 1, 2, ... in the order added).
void addReports(StudyFixture& study, qint32 ae, qint32 drug, const QList<qint32>& dates,
    int records, int firstCount)
{
    QSqlQuery insert(study.db()->connection());
    QVERIFY(insert.prepare(QStringLiteral(
        "INSERT INTO \"Report\" (\"DrugID\", \"AEID\", \"SampleDateID\", \"OrgDrugID\", "
        "\"OrgAEID\", \"Count\", \"AtRisk\", \"OrgCount\", \"OrgAtRisk\", \"FilePosition\", "
        "\"BatchID\") VALUES (?, ?, ?, ?, ?, ?, 10, '', '', 0, 0)")));
    QSqlQuery transaction(study.db()->connection());
    QVERIFY(transaction.exec(QStringLiteral("BEGIN")));
    for (int i = 0; i < records; ++i) {
        insert.addBindValue(drug);
        insert.addBindValue(ae);
        insert.addBindValue(dates.at(i % dates.size()));
        insert.addBindValue(drug);
        insert.addBindValue(ae);
        insert.addBindValue(firstCount + i);
        QVERIFY(insert.exec());
    }
    QVERIFY(transaction.exec(QStringLiteral("COMMIT")));
}

} // namespace

void tst_FilteredReports::handedOutInOrderAndInPieces_data()
{
    QTest::addColumn<int>("pairs");
    QTest::addColumn<int>("records");  // each pair's
    QTest::addColumn<bool>("oneDate"); // the filter takes the records of one date alone
    // Handed out date by date, each date's records read where the last
    // piece stopped.
    QTest::newRow("a pair of very many records")
        << 1 << int(FilteredReports::LargePair) + 4000 << false;
    // Read pair by pair, the records the filter leaves out counted in the
    // pieces too.
    QTest::newRow("many pairs, few of their records taken") << 40 << 1500 << true;
}

// The records come as one ordered listing has them (adverse event and drug by
// name, report date, then as they were added), and no piece takes more than
// a small share of the work of handing them all out (SQLite's steps).
void tst_FilteredReports::handedOutInOrderAndInPieces()
{
    QFETCH(int, pairs);
    QFETCH(int, records);
    QFETCH(bool, oneDate);
    StudyFixture study;
    // Dates added out of their order, so that their IDs do not follow it.
    QList<qint32> dates;
    for (int i = 0; i < 300; ++i)
        dates << study.addDate(QDate(2001, 1, 1).addDays(i * 7 % 300));
    const qint32 drug = study.addDrug(QStringLiteral("Zeta"), false, false, false);
    for (int p = 0; p < pairs; ++p) {
        const qint32 ae = study.addAE(QStringLiteral("Event %1").arg(pairs - p), false);
        addReports(study, ae, drug, dates, records, p * records);
    }
    RecordFilter filter;
    if (oneDate)
        filter.startDate = filter.endDate = QDate(2001, 1, 1).addDays(5);

    QList<Handed> expected;
    {
        QSqlQuery listing(study.db()->connection());
        QVERIFY(listing.prepare(QStringLiteral(
            "SELECT \"AE\".\"ID\", \"Drug\".\"ID\", \"SampleDate\".\"ID\", \"Report\".\"Count\""
            " FROM \"Report\" JOIN \"AE\" ON \"AE\".\"ID\" = \"Report\".\"AEID\""
            " JOIN \"Drug\" ON \"Drug\".\"ID\" = \"Report\".\"DrugID\""
            " JOIN \"SampleDate\" ON \"SampleDate\".\"ID\" = \"Report\".\"SampleDateID\""
            " WHERE ? = '' OR \"SampleDate\".\"Date\" = ?"
            " ORDER BY \"AE\".\"Name\" COLLATE NameOrder, \"AE\".\"ID\","
            " \"Drug\".\"Name\" COLLATE NameOrder, \"Drug\".\"ID\", \"SampleDate\".\"Date\","
            " \"SampleDate\".\"ID\", \"Report\".\"ID\"")));
        const QString day = oneDate ? filter.startDate.toString(Qt::ISODate) : QString("");
        listing.addBindValue(day);
        listing.addBindValue(day);
        QVERIFY2(listing.exec(), qPrintable(listing.lastError().text()));
        while (listing.next())
            expected.append({listing.value(0).toInt(), listing.value(1).toInt(),
                listing.value(2).toInt(), listing.value(3).toDouble()});
    }
    QVERIFY(!expected.isEmpty());

    sqlite3* handle = SqliteStatement::handleOf(study.db()->connection());
    FilteredReports reports(handle, filter);
    while (!reports.countSome(8192)) { }
    QCOMPARE(reports.counted(), qint64(expected.size()));
    QList<Handed> handed;
    SqliteSteps steps(handle);
    qint64 mostInAPiece = 0;
    int pieces = 0;
    bool whole = false;
    while (!whole) {
        const qint64 before = steps.count();
        whole = reports.handOutSome(4096, [&](const RecordExportRow& row) {
            handed.append({row.adverseEventID, row.drugID, row.dateID, row.numAEs});
            return true;
        });
        mostInAPiece = std::max(mostInAPiece, steps.count() - before);
        QVERIFY(++pieces < 1000);
    }
    QCOMPARE(handed, expected);
    QVERIFY2(mostInAPiece * 5 < steps.count(),
        qPrintable(
            QStringLiteral("a piece took %1 of %2 steps").arg(mostInAPiece).arg(steps.count())));
}

QTEST_GUILESS_MAIN(tst_FilteredReports)
#include "tst_FilteredReports.moc"
