// tst_RecordSearch: the record list read on demand and Find over it.
#include "StudyFixture.h"
#include "TestEnvironment.h"
#include "maintenance/RecordListModel.h"
#include "maintenance/RecordSearch.h"

#include <QAbstractItemModelTester>
#include <QSqlQuery>
#include <QTest>

// Each private slot is a QtTest test function; QtTest runs initTestCase once, then init before and
// cleanup after every test function and every data row of a data-driven one, so each row starts
// from the same six records.
class tst_RecordSearch : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void listShowsTrimmedNamesAndShortTexts();
    void find_data();
    void find();
    void findStaysWithinTheNamesTyped_data();
    void findStaysWithinTheNamesTyped();
    void findReadsNamesAsTheyAreOrdered_data();
    void findReadsNamesAsTheyAreOrdered();
    void listFollowsTheStudysOrder_data();
    void listFollowsTheStudysOrder();
    void countsAreReadByBlocksKeptWithinBounds();
    void changedRecordTakesItsPlace_data();
    void changedRecordTakesItsPlace();
    void listsChangedOtherwiseAskForALoad();
    void removedRecordLeaves();

private:
    // Rebuilt in init and dropped in cleanup, so no test sees another test's added, changed or
    // deleted records.
    std::unique_ptr<StudyFixture> study;
};

void tst_RecordSearch::initTestCase()
{
    TestEnvironment::init();
    // The expected texts below, such as "01/01/1999", "2.3" and "1000000", are written for this
    // default locale, so it is fixed before any test runs.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void tst_RecordSearch::init()
{
    // A new study for each test and data row; the tests that change records or delete drugs rely
    // on starting from this state.
    study = std::make_unique<StudyFixture>();
    // By adverse event, drug, date the rows are:
    // 0 Asthma/Aspirin 2000-05-01, 1 Asthma/Beta 2000-06-01, 2 Ataxia/Aspirin 2000-01-01,
    // 3 Ménière's/Beta 2002-01-01, 4 Rash/Aspirin 2001-03-01, 5 Rash/Beta 1999-01-01.
    const qint32 asthma = study->addAE(QStringLiteral("Asthma"), false);
    const qint32 ataxia = study->addAE(QStringLiteral("Ataxia"), false);
    const qint32 meniere = study->addAE(QStringLiteral("Ménière's"), false);
    // The trailing spaces are kept in the study; listShowsTrimmedNamesAndShortTexts expects the
    // list to show "Rash".
    const qint32 rash = study->addAE(QStringLiteral("Rash  "), false);
    const qint32 aspirin = study->addDrug(QStringLiteral("Aspirin"), false, false, false);
    const qint32 beta = study->addDrug(QStringLiteral("Beta"), false, false, false);
    // Reports are added out of date order, and the record IDs 1 to 6 follow this order of adding,
    // as the ID table in changedRecordTakesItsPlace_data lists them. The last two arguments are
    // the counts the list shows as numAEs and numAtRisk.
    study->addReport(rash, beta, QDate(1999, 1, 1), 1, 10);
    study->addReport(asthma, aspirin, QDate(2000, 5, 1), 2, 20);
    study->addReport(asthma, beta, QDate(2000, 6, 1), 3, 30);
    study->addReport(ataxia, aspirin, QDate(2000, 1, 1), 4, 40);
    study->addReport(meniere, beta, QDate(2002, 1, 1), 5, 50);
    // 2.3 and 1e6 check how counts are written: 1e6 must come back as "1000000", not in exponent
    // form.
    study->addReport(rash, aspirin, QDate(2001, 3, 1), 2.3, 1e6);
}

void tst_RecordSearch::cleanup()
{
    // Drops the study before the next init builds a new one.
    study.reset();
}

void tst_RecordSearch::listShowsTrimmedNamesAndShortTexts()
{
    RecordListModel model;
    // The tester checks the model's item-model rules while the test reads rows on demand.
    QAbstractItemModelTester tester(&model);
    model.load(study->db(), {RecordSortKey::Date});
    // Rows are read on demand, so ensureRow(5) reads up to the sixth and last record, and
    // ensureRow(6) fails because there is no seventh.
    QVERIFY(model.ensureRow(5));
    QVERIFY(!model.ensureRow(6));
    QCOMPARE(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("Adverse Event"));
    // By date, row 0 is the earliest record, Rash/Beta 1999-01-01, and row 5 the latest,
    // Ménière's/Beta 2002-01-01.
    const RecordListModel::Row first = model.rowAt(0);
    QCOMPARE(first.adverseEvent, QStringLiteral("Rash"));
    QCOMPARE(first.dateText, QStringLiteral("01/01/1999"));
    const RecordListModel::Row last = model.rowAt(5);
    QCOMPARE(last.adverseEvent, QStringLiteral("Ménière's"));
    QCOMPARE(model.rowAt(4).numAEs, QStringLiteral("2.3"));
    QCOMPARE(model.rowAt(4).numAtRisk, QStringLiteral("1000000"));
    // rowOfRecord maps a record ID back to its row; an ID not in the list gives -1.
    QCOMPARE(model.rowOfRecord(last.pkid), 5);
    QCOMPARE(model.rowOfRecord(999), -1);
}

void tst_RecordSearch::find_data()
{
    QTest::addColumn<QString>("ae");
    QTest::addColumn<QString>("drug");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<int>("row");
    // The two Asthma records are dated 2000-05-01 (row 0) and 2000-06-01 (row 1); neither is on or
    // after 2001-01-01, so Find gives the last of them, row 1.
    QTest::newRow("ast, none on or after 1/1/2001: the last Asthma record")
        << "ast"
        << "" << QDate(2001, 1, 1) << 1;
    // "AT" folds to "at", which begins only "Ataxia" (row 2); "Asthma" begins with "As".
    QTest::newRow("prefix in other letter case") << "AT"
                                                 << "" << QDate() << 2;
    QTest::newRow("Unicode case folding") << "MÉNIÈRE"
                                          << "" << QDate() << 3;
    // Rows 0 and 1 are Asthma; "b" first begins a drug at row 1, Asthma/Beta.
    QTest::newRow("drug searches on from the adverse event's record") << "asth"
                                                                      << "b" << QDate() << 1;
    QTest::newRow("names no record has together: none")
        << "ata"
        << "zzz" << QDate() << RecordSearch::NoMatch;
    QTest::newRow("nothing matches: none") << "x"
                                           << "" << QDate() << RecordSearch::NoMatch;
    // A date alone does not rescue a name that matches nothing; the result is still NoMatch.
    QTest::newRow("nothing matches, a date typed: none")
        << "x"
        << "" << QDate(2000, 1, 1) << RecordSearch::NoMatch;
    // With no name typed the whole list is searched; no record is dated 2003 or later, so Find
    // gives row 5, the list's last.
    QTest::newRow("only a date, none on or after it: the last record")
        << ""
        << "" << QDate(2003, 1, 1) << 5;
    QTest::newRow("a quote is a character") << "ménière'"
                                            << "" << QDate() << 3;
    // No name begins with the two characters "a*", so nothing is found.
    QTest::newRow("wildcards are characters") << "a*"
                                              << "" << QDate() << RecordSearch::NoMatch;
    // The blank adverse event is ignored, and row 3, Ménière's 2002-01-01, is the only record on
    // or after the date.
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
    // The same order is passed to load and to Find; the search keys are always given as adverse
    // event, drug, date, whatever the order.
    const QList<RecordSortKey> order
        = {RecordSortKey::AdverseEvent, RecordSortKey::Drug, RecordSortKey::Date};
    model.load(study->db(), order);
    QCOMPARE(RecordSearch::Find(model, order, {ae, drug, date}), row);
}

void tst_RecordSearch::findStaysWithinTheNamesTyped_data()
{
    QTest::addColumn<QList<RecordSortKey>>("order");
    QTest::addColumn<QString>("ae");
    QTest::addColumn<QString>("drug");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("found"); // "adverse event/drug/date", or "none"

    using K = RecordSortKey;
    // Every case is run under all six orders of the three keys, 42 rows in all, and must reach the
    // same record under each.
    const struct {
        const char* name;
        QList<K> order;
    } orders[] = {{"AE, drug, date", {K::AdverseEvent, K::Drug, K::Date}},
        {"AE, date, drug", {K::AdverseEvent, K::Date, K::Drug}},
        {"drug, AE, date", {K::Drug, K::AdverseEvent, K::Date}},
        {"drug, date, AE", {K::Drug, K::Date, K::AdverseEvent}},
        {"date, AE, drug", {K::Date, K::AdverseEvent, K::Drug}},
        {"date, drug, AE", {K::Date, K::Drug, K::AdverseEvent}}};
    // The same record whatever the order: the keys typed before the date
    // hold the search to their records.
    const struct {
        const char* name;
        const char* ae;
        const char* drug;
        QDate date;
        const char* found;
    } cases[] = {
        {"the drug's first record on or after the date", "", "asp", QDate(2000, 3, 1),
            "Asthma/Aspirin/2000-05-01"},
        {"none of the drug's on or after the date: its last", "", "asp", QDate(2001, 6, 1),
            "Rash/Aspirin/2001-03-01"},
        {"none of the pair's on or after the date: its last", "ra", "b", QDate(2000, 1, 1),
            "Rash/Beta/1999-01-01"},
        {"the adverse event's first record on or after the date", "as", "", QDate(2000, 5, 15),
            "Asthma/Beta/2000-06-01"},
        {"the pair without a date", "r", "asp", QDate(), "Rash/Aspirin/2001-03-01"},
        {"no record has both names", "ata", "b", QDate(1990, 1, 1), "none"},
        {"no record has the name", "zz", "", QDate(1990, 1, 1), "none"},
    };
    for (const auto& order : orders)
        for (const auto& c : cases)
            QTest::addRow("%s: %s", order.name, c.name)
                << order.order << c.ae << c.drug << c.date << c.found;
}

void tst_RecordSearch::findStaysWithinTheNamesTyped()
{
    QFETCH(QList<RecordSortKey>, order);
    QFETCH(QString, ae);
    QFETCH(QString, drug);
    QFETCH(QDate, date);
    QFETCH(QString, found);
    RecordListModel model;
    model.load(study->db(), order);
    const int row = RecordSearch::Find(model, order, {ae, drug, date});
    // NoMatch is expected exactly for the cases marked "none".
    if (found == QLatin1String("none")) {
        QCOMPARE(row, RecordSearch::NoMatch);
        return;
    }
    // The row Find returns must be read in before rowAt can give its names and date.
    QVERIFY(model.ensureRow(row));
    const RecordListModel::Row reached = model.rowAt(row);
    // The record reached is written as adverse event, drug and ISO date so it can be compared with
    // the case's "found" text.
    QCOMPARE(reached.adverseEvent + u'/' + reached.drug + u'/' + reached.date.toString(Qt::ISODate),
        found);
}

void tst_RecordSearch::findReadsNamesAsTheyAreOrdered_data()
{
    QTest::addColumn<QString>("drug");
    QTest::addColumn<QString>("ae");
    QTest::addColumn<int>("row");
    // By drug, adverse event, date the rows are: 0 Ærø, 1-3 Aspirin, 4 Beta/Asthma,
    // 5 Beta/Ménière's, 6 Beta/Rash, 7 Élvagrel, 8 Øldemab.
    QTest::newRow("no accent typed") << "elv"
                                     << "" << 7;
    QTest::newRow("the accent typed") << "Élv"
                                      << "" << 7;
    QTest::newRow("capitals") << "ELVA"
                              << "" << 7;
    // "olde" must reach Øldemab at row 8.
    QTest::newRow("a letter no accent takes apart") << "olde"
                                                    << "" << 8;
    // "aer" must reach Ærø, which the list puts first at row 0.
    QTest::newRow("æ typed as a dictionary spells it") << "aer"
                                                       << "" << 0;
    // Within the Beta rows 4 to 6, the adverse event text "menie" reaches Ménière's at row 5.
    QTest::newRow("the second key too") << "b"
                                        << "menie" << 5;
    QTest::newRow("a name beginning otherwise is not found") << "elvz"
                                                             << "" << RecordSearch::NoMatch;
}

// Find reads a name as the list is ordered, by the key of the name order, so
// the text typed without its accents finds the name the list shows among the
// others beginning so, and never another drug's record.
void tst_RecordSearch::findReadsNamesAsTheyAreOrdered()
{
    QFETCH(QString, drug);
    QFETCH(QString, ae);
    QFETCH(int, row);
    // Adds three drugs with accented first letters, each with one Itch report dated 2003-01-01,
    // giving the nine rows listed in findReadsNamesAsTheyAreOrdered_data.
    const qint32 itch = study->addAE(QStringLiteral("Itch"), false);
    for (const QString& name :
        {QStringLiteral("Élvagrel"), QStringLiteral("Øldemab"), QStringLiteral("Ærø")})
        study->addReport(itch, study->addDrug(name, false, false, false), QDate(2003, 1, 1), 1, 10);
    RecordListModel model;
    const QList<RecordSortKey> order
        = {RecordSortKey::Drug, RecordSortKey::AdverseEvent, RecordSortKey::Date};
    model.load(study->db(), order);
    // The expected rows of the data table rely on the list putting Élvagrel at row 7.
    QCOMPARE(model.nameAt(7, RecordListModel::Drug), QStringLiteral("Élvagrel"));
    QCOMPARE(RecordSearch::Find(model, order, {ae, drug, QDate()}), row);
}

void tst_RecordSearch::listFollowsTheStudysOrder_data()
{
    QTest::addColumn<QList<RecordSortKey>>("order");
    using K = RecordSortKey;
    // All six orders of the three keys.
    QTest::newRow("AE, drug, date") << QList<K> {K::AdverseEvent, K::Drug, K::Date};
    QTest::newRow("AE, date, drug") << QList<K> {K::AdverseEvent, K::Date, K::Drug};
    QTest::newRow("drug, AE, date") << QList<K> {K::Drug, K::AdverseEvent, K::Date};
    QTest::newRow("drug, date, AE") << QList<K> {K::Drug, K::Date, K::AdverseEvent};
    QTest::newRow("date, AE, drug") << QList<K> {K::Date, K::AdverseEvent, K::Drug};
    QTest::newRow("date, drug, AE") << QList<K> {K::Date, K::Drug, K::AdverseEvent};
}

void tst_RecordSearch::listFollowsTheStudysOrder()
{
    QFETCH(QList<RecordSortKey>, order);
    // IDs in no name order, names in mixed letter case, dates added out of
    // order, the same adverse event, drug and date twice (ties go by record
    // ID), and a record whose drug is gone (left out, as the study's joined
    // listing leaves it out).
    const qint32 zoster = study->addAE(QStringLiteral("zoster"), false);
    const qint32 acne = study->addAE(QStringLiteral("ACNE"), false);
    const qint32 zeta = study->addDrug(QStringLiteral("zeta"), false, false, false);
    const qint32 alpha = study->addDrug(QStringLiteral("ALPHA"), false, false, false);
    study->addReport(zoster, alpha, QDate(1998, 2, 1), 1, 1);
    study->addReport(acne, zeta, QDate(2003, 1, 1), 1, 1);
    study->addReport(acne, zeta, QDate(2003, 1, 1), 2, 2);
    study->addReport(zoster, zeta, QDate(1998, 2, 1), 1, 1);
    study->addReport(acne, alpha, QDate(1999, 1, 1), 1, 1);
    const qint32 gone = study->addDrug(QStringLiteral("Gone"), false, false, false);
    // This report is written before its drug is deleted, so it is left pointing to a drug that no
    // longer exists.
    study->addReport(acne, gone, QDate(2000, 1, 1), 1, 1);
    QSqlQuery remove(study->db()->connection());
    // The drug row is deleted directly in SQL, so the report stays.
    QVERIFY(remove.exec(QStringLiteral("DELETE FROM Drug WHERE ID = %1").arg(gone)));

    // Each key in the order maps to the column it sorts on, in the same sequence.
    QStringList columns;
    for (RecordSortKey key : order)
        columns << (key == RecordSortKey::AdverseEvent ? "AE.Name"
                : key == RecordSortKey::Drug           ? "Drug.Name"
                                                       : "SampleDate.Date");
    QSqlQuery expected(study->db()->connection());
    // The inner joins drop the report whose drug was deleted, and Report.ID last breaks ties, so
    // this query gives the IDs in the order the list must show.
    QVERIFY(expected.exec("SELECT Report.ID FROM Report JOIN AE ON AE.ID = Report.AEID"
                          " JOIN Drug ON Drug.ID = Report.DrugID"
                          " JOIN SampleDate ON SampleDate.ID = Report.SampleDateID ORDER BY "
        + columns.join(", ") + ", Report.ID"));
    QList<qint32> ids;
    while (expected.next())
        ids << expected.value(0).toInt();

    RecordListModel model;
    model.load(study->db(), order);
    QList<qint32> listed;
    // Rows are read until ensureRow fails, which also reads every block before rowCount is
    // checked.
    for (int row = 0; model.ensureRow(row); ++row)
        listed << model.pkidAt(row);
    QCOMPARE(listed, ids);
    QCOMPARE(model.rowCount(), ids.size());
}

void tst_RecordSearch::countsAreReadByBlocksKeptWithinBounds()
{
    // More records than the blocks kept can hold: record i counts i and i * 2.
    const int records = (RecordListModel::MaxBlocks + 3) * RecordListModel::BlockRows;
    QSqlQuery fill(study->db()->connection());
    QVERIFY(fill.exec(QStringLiteral("DELETE FROM Report")));
    // The recursive query writes IDs 1 to records, all with the same drug, adverse event and date,
    // Count = i and AtRisk = i * 2; with 10 records, record 7 counts 7 and 14.
    QVERIFY(fill.exec(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1)"
        " INSERT INTO Report (ID, DrugID, AEID, SampleDateID, OrgDrugID, OrgAEID, Count,"
        " AtRisk, OrgCount, OrgAtRisk, FilePosition, BatchID)"
        " SELECT i, (SELECT MIN(ID) FROM Drug), (SELECT MIN(ID) FROM AE),"
        " (SELECT MIN(ID) FROM SampleDate), 0, 0, i, i * 2, '', '', 0, 0 FROM n")
                          .arg(records)));

    RecordListModel model;
    QAbstractItemModelTester tester(&model);
    model.load(study->db(), {RecordSortKey::AdverseEvent});
    // The count is known after load even though rows are read by blocks.
    QCOMPARE(model.rowCount(), records);
    // A record deleted after loading shows no counts.
    const qint32 deleted = model.pkidAt(records - 1);
    QVERIFY(fill.exec(QStringLiteral("DELETE FROM Report WHERE ID = %1").arg(deleted)));

    // Each row checked must show the count equal to its record's ID, and the number of blocks held
    // must never pass MaxBlocks at any point in the walk.
    for (int row = 0; row < records; row += 7) {
        const qint32 id = model.pkidAt(row);
        QCOMPARE(
            model.data(model.index(row, RecordListModel::NumAEs)).toString(), QString::number(id));
        QVERIFY(model.blocksHeld() <= RecordListModel::MaxBlocks);
    }
    // The deleted record's row is still listed, but its counts come back empty.
    QCOMPARE(model.rowAt(records - 1).numAtRisk, QString());
    // Row 0's counts are still right after the walk through all the blocks: its at-risk count is
    // twice its ID.
    QCOMPARE(model.rowAt(0).numAtRisk, QString::number(2 * model.pkidAt(0)));
    // After the full walk the kept blocks have filled exactly to the limit.
    QCOMPARE(model.blocksHeld(), RecordListModel::MaxBlocks);
}

namespace {

// Every row as the browser shows it, one text a row.
QStringList shownRows(const RecordListModel& model)
{
    QStringList rows;
    for (int row = 0; model.ensureRow(row); ++row) {
        const RecordListModel::Row r = model.rowAt(row);
        rows << QStringLiteral("%1 %2/%3 %4 %5 %6")
                    .arg(r.pkid)
                    .arg(r.adverseEvent, r.drug, r.dateText, r.numAEs, r.numAtRisk);
    }
    return rows;
}

} // namespace

void tst_RecordSearch::changedRecordTakesItsPlace_data()
{
    QTest::addColumn<QList<RecordSortKey>>("order");
    QTest::addColumn<qint32>("pkid");
    QTest::addColumn<QString>("ae");
    QTest::addColumn<QString>("drug");
    QTest::addColumn<QDate>("date");
    // Rows give the record ID, the order, and the values written to it; an ID of 0 adds a new
    // record.
    QTest::addColumn<double>("count");
    using K = RecordSortKey;
    const QList<K> aeDrugDate = {K::AdverseEvent, K::Drug, K::Date};
    const QList<K> drugDateAE = {K::Drug, K::Date, K::AdverseEvent};
    const QList<K> dateAEDrug = {K::Date, K::AdverseEvent, K::Drug};
    // Records by ID: 1 Rash/Beta 1999-01-01, 2 Asthma/Aspirin 2000-05-01,
    // 3 Asthma/Beta 2000-06-01, 4 Ataxia/Aspirin 2000-01-01,
    // 5 Ménière's/Beta 2002-01-01, 6 Rash/Aspirin 2001-03-01.
    QTest::newRow("counts only: stays") << aeDrugDate << 3 << "Asthma"
                                        << "Beta" << QDate(2000, 6, 1) << 9.5;
    QTest::newRow("existing drug: moves down") << aeDrugDate << 2 << "Asthma"
                                               << "Beta" << QDate(2000, 5, 1) << 2.0;
    QTest::newRow("existing adverse event: moves up") << aeDrugDate << 5 << "asthma"
                                                      << "Beta" << QDate(2002, 1, 1) << 5.0;
    QTest::newRow("new adverse event, first by name") << drugDateAE << 1 << "Aardvark"
                                                      << "Beta" << QDate(1999, 1, 1) << 1.0;
    QTest::newRow("new drug between two") << aeDrugDate << 6 << "Rash"
                                          << "Alpha" << QDate(2001, 3, 1) << 2.0;
    QTest::newRow("new date, first") << dateAEDrug << 5 << "Ménière's"
                                     << "Beta" << QDate(1990, 1, 1) << 5.0;
    QTest::newRow("all three new, last") << drugDateAE << 2 << "Zoster"
                                         << "Zeta" << QDate(2010, 1, 1) << 2.0;
    // Record 6 becomes Asthma/Aspirin/2000-05-01, the same as record 2; ties go by ID, so it must
    // come after record 2.
    QTest::newRow("alike another record: after it by ID") << aeDrugDate << 6 << "Asthma"
                                                          << "Aspirin" << QDate(2000, 5, 1) << 2.0;
    // Record 1 becomes Rash/Aspirin/2001-03-01, the same as record 6, and must come before it, as
    // 1 is less than 6.
    QTest::newRow("alike another record: before it by ID") << dateAEDrug << 1 << "Rash"
                                                           << "Aspirin" << QDate(2001, 3, 1) << 2.0;
    // ID 0: a record added.
    QTest::newRow("added alike another record: after it") << aeDrugDate << 0 << "asthma"
                                                          << "Aspirin" << QDate(2000, 5, 1) << 2.0;
    QTest::newRow("added in the middle, new date") << dateAEDrug << 0 << "Rash"
                                                   << "Aspirin" << QDate(2000, 3, 1) << 6.0;
    QTest::newRow("added in the middle, new drug") << drugDateAE << 0 << "Ataxia"
                                                   << "Bactrim" << QDate(2000, 1, 1) << 6.0;
    QTest::newRow("added first, new adverse event") << aeDrugDate << 0 << "Aardvark"
                                                    << "Beta" << QDate(2000, 6, 1) << 6.0;
    QTest::newRow("added last, existing names") << dateAEDrug << 0 << "Rash"
                                                << "Beta" << QDate(2002, 1, 1) << 6.0;
    QTest::newRow("added last, all three new") << drugDateAE << 0 << "Zoster"
                                               << "Zeta" << QDate(2010, 1, 1) << 6.0;
}

void tst_RecordSearch::changedRecordTakesItsPlace()
{
    QFETCH(QList<RecordSortKey>, order);
    QFETCH(qint32, pkid);
    QFETCH(QString, ae);
    QFETCH(QString, drug);
    QFETCH(QDate, date);
    QFETCH(double, count);
    RecordListModel model;
    QAbstractItemModelTester tester(&model);
    model.load(study->db(), order);
    const bool adding = pkid == 0;
    // Before the change, an existing record has a row and one about to be added has none.
    QCOMPARE(model.rowOfRecord(pkid) >= 0, !adding);
    // The browser's current row follows the record.
    const QPersistentModelIndex current = model.index(qMax(0, model.rowOfRecord(pkid)), 0);
    // UpdateSample writes the record's ID back into pkid, the new ID when adding; 100 is the
    // at-risk count.
    QVERIFY(study->db()->UpdateSample(pkid, date, ae, drug, double(count), 100, &pkid));
    QVERIFY(pkid > 0);

    // reloadRecord places the changed or added record in the loaded list; the list must then equal
    // a fresh load row for row.
    QVERIFY(model.reloadRecord(pkid));
    RecordListModel fresh;
    fresh.load(study->db(), order);
    QCOMPARE(shownRows(model), shownRows(fresh));
    if (!adding)
        QCOMPARE(current.row(), model.rowOfRecord(pkid));
    // Find sees the new names and dates.
    QCOMPARE(model.findName(0, RecordListModel::Drug, drug),
        fresh.findName(0, RecordListModel::Drug, drug));
    QCOMPARE(model.findDate(0, date), fresh.findDate(0, date));
}

void tst_RecordSearch::listsChangedOtherwiseAskForALoad()
{
    const QList<RecordSortKey> order = {RecordSortKey::AdverseEvent};
    RecordListModel model;
    model.load(study->db(), order);
    const QStringList before = shownRows(model);
    QSqlQuery change(study->db()->connection());
    // Renaming Asthma in the AE table touches records 2 and 3 at once, not one record.
    QVERIFY(change.exec(QStringLiteral("UPDATE AE SET Name = 'Zzz' WHERE Name = 'Asthma'")));
    // reloadRecord refuses this change and leaves every row as it was, as the comparison after it
    // checks.
    QVERIFY(!model.reloadRecord(2));
    QCOMPARE(shownRows(model), before);
}

void tst_RecordSearch::removedRecordLeaves()
{
    const QList<RecordSortKey> order = {RecordSortKey::Date};
    RecordListModel model;
    QAbstractItemModelTester tester(&model);
    model.load(study->db(), order);
    // Record 4 is deleted and dropped with removeRecord, record 1 deleted and passed to
    // reloadRecord; both ways must leave the list matching a fresh load.
    for (qint32 pkid : {4, 1}) {
        study->db()->DeleteSample(pkid);
        if (pkid == 4)
            model.removeRecord(pkid);
        else
            QVERIFY(model.reloadRecord(pkid)); // a record gone leaves as well
        RecordListModel fresh;
        fresh.load(study->db(), order);
        QCOMPARE(shownRows(model), shownRows(fresh));
    }
    model.removeRecord(999); // no such record: nothing happens
    // Six records less the two deleted leave four rows.
    QCOMPARE(model.rowCount(), 4);
}

// Runs the tests with a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(tst_RecordSearch)
#include "tst_RecordSearch.moc"
