// tst_RecordSearch: the record list read on demand and Find over it.
#include "RecordListModel.h"
#include "RecordSearch.h"
#include "StudyFixture.h"
#include "TestEnvironment.h"

#include <QAbstractItemModelTester>
#include <QTest>

class tst_RecordSearch : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void listShowsTrimmedNamesAndShortTexts();
    void find_data();
    void find();

private:
    std::unique_ptr<StudyFixture> study;
};

void tst_RecordSearch::initTestCase()
{
    TestEnvironment::init();
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void tst_RecordSearch::init()
{
    study = std::make_unique<StudyFixture>();
    // By adverse event, drug, date the rows are:
    // 0 Asthma/Aspirin 2000-05-01, 1 Asthma/Beta 2000-06-01, 2 Ataxia/Aspirin 2000-01-01,
    // 3 Ménière's/Beta 2002-01-01, 4 Rash/Aspirin 2001-03-01, 5 Rash/Beta 1999-01-01.
    const qint32 asthma = study->addAE(QStringLiteral("Asthma"), false);
    const qint32 ataxia = study->addAE(QStringLiteral("Ataxia"), false);
    const qint32 meniere = study->addAE(QStringLiteral("Ménière's"), false);
    const qint32 rash = study->addAE(QStringLiteral("Rash  "), false);
    const qint32 aspirin = study->addDrug(QStringLiteral("Aspirin"), false, false, false);
    const qint32 beta = study->addDrug(QStringLiteral("Beta"), false, false, false);
    study->addReport(rash, beta, QDate(1999, 1, 1), 1, 10);
    study->addReport(asthma, aspirin, QDate(2000, 5, 1), 2, 20);
    study->addReport(asthma, beta, QDate(2000, 6, 1), 3, 30);
    study->addReport(ataxia, aspirin, QDate(2000, 1, 1), 4, 40);
    study->addReport(meniere, beta, QDate(2002, 1, 1), 5, 50);
    study->addReport(rash, aspirin, QDate(2001, 3, 1), 2.3, 1e6);
}

void tst_RecordSearch::cleanup()
{
    study.reset();
}

void tst_RecordSearch::listShowsTrimmedNamesAndShortTexts()
{
    RecordListModel model;
    QAbstractItemModelTester tester(&model);
    model.load(study->db(), {RecordSortKey::Date});
    QVERIFY(model.ensureRow(5));
    QVERIFY(!model.ensureRow(6));
    QCOMPARE(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("Adverse Event"));
    const RecordListModel::Row first = model.rowAt(0);
    QCOMPARE(first.adverseEvent, QStringLiteral("Rash"));
    QCOMPARE(first.dateText, QStringLiteral("1/1/1999"));
    const RecordListModel::Row last = model.rowAt(5);
    QCOMPARE(last.adverseEvent, QStringLiteral("Ménière's"));
    QCOMPARE(model.rowAt(4).numAEs, QStringLiteral("2.3"));
    QCOMPARE(model.rowAt(4).numAtRisk, QStringLiteral("1000000"));
    QCOMPARE(model.rowOfRecord(last.pkid), 5);
    QCOMPARE(model.rowOfRecord(999), -1);
}

void tst_RecordSearch::find_data()
{
    QTest::addColumn<QString>("ae");
    QTest::addColumn<QString>("drug");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<int>("row");
    QTest::newRow("ast, then on or after 1/1/2001: a later adverse event")
        << "ast"
        << "" << QDate(2001, 1, 1) << 3;
    QTest::newRow("prefix in other letter case") << "AT"
                                                 << "" << QDate() << 2;
    QTest::newRow("Unicode case folding") << "MÉNIÈRE"
                                          << "" << QDate() << 3;
    QTest::newRow("drug searches on from the adverse event's record") << "asth"
                                                                      << "b" << QDate() << 1;
    QTest::newRow("a key that finds nothing leaves the record") << "ata"
                                                                << "zzz" << QDate() << 2;
    QTest::newRow("nothing matches: the first record") << "x"
                                                       << "" << QDate() << 0;
    QTest::newRow("a quote is a character") << "ménière'"
                                            << "" << QDate() << 3;
    QTest::newRow("wildcards are characters") << "a*"
                                              << "" << QDate() << 0;
    QTest::newRow("blank keys are skipped") << "  "
                                            << "" << QDate(2002, 1, 1) << 3;
}

void tst_RecordSearch::find()
{
    QFETCH(QString, ae);
    QFETCH(QString, drug);
    QFETCH(QDate, date);
    QFETCH(int, row);
    RecordListModel model;
    const QList<RecordSortKey> order
        = {RecordSortKey::AdverseEvent, RecordSortKey::Drug, RecordSortKey::Date};
    model.load(study->db(), order);
    QCOMPARE(RecordSearch::Find(model, order, {ae, drug, date}), row);
}

QTEST_GUILESS_MAIN(tst_RecordSearch)
#include "tst_RecordSearch.moc"
