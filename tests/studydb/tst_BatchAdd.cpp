// Tests of the batch add under the merge: pending adverse events and drugs,
// their ending with or without the aliasing questions, and the identities a
// record gets from find-or-add.
#include "StudyFixture.h"
#include "TestEnvironment.h"
#include "studydb/clsDB32API.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <limits>
#include <memory>

// Each slot runs on a fresh study built by init. The helpers below read and write through the
// API's own connection, so a test sees its rows before any batch ends.
class tst_BatchAdd : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void newRowsArePendingUntilTheBatchEnds();
    void endingAsksAboutNewNamesUnlessTold_data();
    void endingAsksAboutNewNamesUnlessTold();
    void findOrAddAnswers();
    void onlyFiniteCountsAreStored_data();
    void onlyFiniteCountsAreStored();
    void theBatchsPageCacheIsSetBackWhenItEnds();

private:
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<clsDB32API> db;
    QStringList column(const QString& sql) { return StudyFixture::column(db->connection(), sql); }
    // Every call uses the same date, 2001-01-01, so all samples in one test share a single
    // SampleDate row. Only the adverse event, the drug and the batch change from call to call.
    void add(const QString& ae, const QString& drug, qint32 batch)
    {
        db->AddBatchSample(
            QDate(2001, 1, 1), ae, drug, 1, 2, QStringLiteral("2"), QStringLiteral("1"), 0, batch);
    }
};

void tst_BatchAdd::initTestCase()
{
    TestEnvironment::init();
}

void tst_BatchAdd::init()
{
    // The old study is closed before the temporary folder that holds it is replaced and deleted.
    db.reset();
    dir = std::make_unique<QTemporaryDir>();
    const QString path = dir->filePath(QStringLiteral("study.vxs"));
    StudyFixture::makeStudy(path);
    db = std::make_unique<clsDB32API>();
    QVERIFY(db->LoadSite(path));
}

void tst_BatchAdd::newRowsArePendingUntilTheBatchEnds()
{
    qint32 unused = 0;
    QVERIFY(db->StartBatchAdd(unused));
    // The number returned here is the batch. Rows still pending carry its negation, and finished
    // rows carry it as it stands.
    const qint32 batch = db->NextEditLogRecord(QStringLiteral("Merged File"), QString(), 3);
    add(QStringLiteral("Rash"), QStringLiteral("Aspirin"), batch);
    // "rash" matches "Rash" whatever the case, so one AE row results. "Zinc" is a new drug, so two
    // Drug rows result.
    add(QStringLiteral("rash"), QStringLiteral("Zinc"), batch);
    QCOMPARE(column(QStringLiteral("SELECT \"BatchID\" FROM \"AE\"")),
        QStringList {QString::number(-batch)});
    QCOMPARE(column(QStringLiteral("SELECT \"BatchID\" FROM \"Drug\" ORDER BY \"ID\"")),
        QStringList({QString::number(-batch), QString::number(-batch)}));
    // Dates and records carry the batch from the start.
    QCOMPARE(column(QStringLiteral("SELECT \"BatchID\" FROM \"SampleDate\"")),
        QStringList {QString::number(batch)});
    QCOMPARE(column(QStringLiteral("SELECT DISTINCT \"BatchID\" FROM \"Report\"")),
        QStringList {QString::number(batch)});
    // A pending row is no alias target.
    QVERIFY(db->GetAliasTargets(QStringLiteral("Drug"), 0).isEmpty());
    // Passing true ends the batch without any alias questions. Each pending -batch becomes batch,
    // as the query after it checks.
    db->EndBatchAdd(true);
    QCOMPARE(column(QStringLiteral("SELECT \"BatchID\" FROM \"Drug\" ORDER BY \"ID\"")),
        QStringList({QString::number(batch), QString::number(batch)}));
    // Ending the batch must close every transaction it opened, leaving the depth at 0.
    QCOMPARE(db->TransactionDepth(), 0);
}

// A count that is no finite single is refused before anything is added; a
// large whole count is stored as it stands.
void tst_BatchAdd::onlyFiniteCountsAreStored_data()
{
    QTest::addColumn<double>("count");
    QTest::addColumn<double>("atRisk");
    QTest::addColumn<bool>("stored");
    const double inf = std::numeric_limits<double>::infinity();
    QTest::newRow("count infinite") << inf << 2.0 << false;
    QTest::newRow("at risk minus infinity") << 1.0 << -inf << false;
    QTest::newRow("count NaN") << std::numeric_limits<double>::quiet_NaN() << 2.0 << false;
    // 3e10 and 4e9 do not fit in 32 bits, but they are finite and whole, so they are stored.
    QTest::newRow("whole count beyond 32 bits") << 3e10 << 4e9 << true;
    // 16777217 is 2^24+1, which a float cannot hold, and 12345678.9 has a fraction. Both must come
    // back exactly.
    QTest::newRow("beyond single precision") << 16777217.0 << 12345678.9 << true;
}

void tst_BatchAdd::onlyFiniteCountsAreStored()
{
    QFETCH(double, count);
    QFETCH(double, atRisk);
    QFETCH(bool, stored);
    qint32 unused = 0;
    // The batch ends even when AddBatchSample throws, so each row leaves the study with no batch
    // open.
    QVERIFY(db->StartBatchAdd(unused));
    const qint32 batch = db->NextEditLogRecord(QStringLiteral("Merged File"), QString(), 3);
    bool refused = false;
    try {
        db->AddBatchSample(QDate(2001, 1, 1), QStringLiteral("Rash"), QStringLiteral("Aspirin"),
            count, atRisk, QStringLiteral("r"), QStringLiteral("c"), 1, batch);
    } catch (const DatabaseError&) {
        refused = true;
    }
    db->EndBatchAdd(true);
    QCOMPARE(refused, !stored);
    // A refused sample leaves no AE, Drug or SampleDate row behind, so the count is checked before
    // any insert happens.
    QCOMPARE(column(QStringLiteral("SELECT COUNT(*) FROM \"AE\"")).value(0), stored ? "1" : "0");
    QCOMPARE(column(QStringLiteral("SELECT COUNT(*) FROM \"Drug\"")).value(0), stored ? "1" : "0");
    QCOMPARE(
        column(QStringLiteral("SELECT COUNT(*) FROM \"SampleDate\"")).value(0), stored ? "1" : "0");
    if (stored) {
        QSqlQuery row(db->connection());
        QVERIFY(row.exec(QStringLiteral("SELECT \"Count\", \"AtRisk\" FROM \"Report\"")));
        QVERIFY(row.next());
        // Every count as it was read.
        QVERIFY(row.value(0).toDouble() == count);
        QVERIFY(row.value(1).toDouble() == atRisk);
    }
}

void tst_BatchAdd::endingAsksAboutNewNamesUnlessTold_data()
{
    QTest::addColumn<bool>("dontAlias");
    QTest::addColumn<bool>("noToAllAtFirst");
    QTest::addColumn<QStringList>("asked");
    QTest::newRow("told not to ask") << true << false << QStringList();
    // Questions come in this order. First the AE left pending by the earlier merge (Older), then
    // Rash and Fever in the order they were added, then the one new drug.
    QTest::newRow("every new name, adverse events first")
        << false << false << QStringList {"AE Older", "AE Rash", "AE Fever", "Drug Aspirin"};
    // Answering No to All on the first question ends that list. One AE question and one drug
    // question are asked.
    QTest::newRow("No to All ends each list")
        << false << true << QStringList {"AE Older", "Drug Aspirin"};
}

void tst_BatchAdd::endingAsksAboutNewNamesUnlessTold()
{
    QFETCH(bool, dontAlias);
    QFETCH(bool, noToAllAtFirst);
    QFETCH(QStringList, asked);
    // A row an earlier, unfinished merge left pending is made final as well.
    QSqlQuery old(db->connection());
    QVERIFY(old.exec(QStringLiteral(
        "INSERT INTO \"AE\" (\"Name\", \"AliasedTo\", \"BatchID\") VALUES ('Older', 1, -99)")));
    QStringList seen;
    // The handler sets noToAll through its reference to answer the question. The AE handler also
    // checks that the new row already has a positive id.
    connect(db.get(), &clsDB32API::NewConstituent, this,
        [&](const QString& name, qint32 id, bool& noToAll) {
            seen << QStringLiteral("AE ") + name;
            QVERIFY(id > 0);
            noToAll = noToAllAtFirst;
        });
    connect(db.get(), &clsDB32API::NewSamplePoint, this,
        [&](const QString& name, qint32, bool& noToAll) {
            seen << QStringLiteral("Drug ") + name;
            noToAll = noToAllAtFirst;
        });
    qint32 unused = 0;
    QVERIFY(db->StartBatchAdd(unused));
    const qint32 batch = db->NextEditLogRecord(QStringLiteral("Merged File"), QString(), 3);
    // The surrounding spaces are trimmed, so the question names "Rash". "ASPIRIN" on the next line
    // matches Aspirin, so no second drug question is asked.
    add(QStringLiteral(" Rash "), QStringLiteral("Aspirin"), batch);
    add(QStringLiteral("Fever"), QStringLiteral("ASPIRIN"), batch);
    db->EndBatchAdd(dontAlias);
    QCOMPARE(seen, asked);
    QCOMPARE(column(QStringLiteral("SELECT COUNT(*) FROM \"AE\" WHERE \"BatchID\" < 0")),
        QStringList {"0"});
    QCOMPARE(column(QStringLiteral("SELECT \"BatchID\" FROM \"AE\" WHERE \"Name\" = 'Older'")),
        QStringList {"99"});
}

void tst_BatchAdd::findOrAddAnswers()
{
    // This adds Rash, Aspirin and 2001-01-01 outside any batch, so each of them gets id 1.
    QVERIFY(db->UpdateSample(
        0, QDate(2001, 1, 1), QStringLiteral("Rash"), QStringLiteral("Aspirin"), 1, 1));
    qint32 unused = 0;
    QVERIFY(db->StartBatchAdd(unused));
    qint32 standsFor = 0, own = 0, date = 0;
    // "RASH " is found despite its case and trailing space. It returns true with own set to the
    // existing id 1.
    QVERIFY(db->FindAddAE(QStringLiteral("RASH "), standsFor, own, 5, false));
    QCOMPARE(own, 1);
    // An added name returns false and stands for itself (standsFor == own). With false as the last
    // argument it stays pending at -5.
    QVERIFY(!db->FindAddAE(QStringLiteral("Itch"), standsFor, own, 5, false));
    QCOMPARE(standsFor, own);
    QCOMPARE(column(QStringLiteral("SELECT \"BatchID\" FROM \"AE\" WHERE \"ID\" = %1").arg(own)),
        QStringList {"-5"});
    // With true as the last argument the new row gets BatchID 5 at once, instead of -5.
    QVERIFY(!db->FindAddAE(QStringLiteral("Sting"), standsFor, own, 5, true));
    QCOMPARE(column(QStringLiteral("SELECT \"BatchID\" FROM \"AE\" WHERE \"ID\" = %1").arg(own)),
        QStringList {"5"});
    // The drug answer is true whether it was found or added.
    QVERIFY(db->FindAddSamplePoint(QStringLiteral("New drug"), standsFor, own, 5, false));
    QVERIFY(db->FindAddSamplePoint(QStringLiteral("aspirin"), standsFor, own, 5, false));
    QCOMPARE(own, 1);
    // A date already stored returns its id. A new date on the next line is added with the batch as
    // it stands, not negated.
    QVERIFY(db->FindAddSampleDate(QDate(2001, 1, 1), date, 5));
    QCOMPARE(date, 1);
    QVERIFY(db->FindAddSampleDate(QDate(2001, 1, 2), date, 5));
    QCOMPARE(
        column(
            QStringLiteral("SELECT \"BatchID\" FROM \"SampleDate\" WHERE \"ID\" = %1").arg(date)),
        QStringList {"5"});
    // An invalid QDate is refused with DatabaseError rather than stored.
    QVERIFY_THROWS_EXCEPTION(DatabaseError, db->FindAddSampleDate(QDate(), date, 5));
    db->EndBatchAdd(true);
    // Outside a batch the members refuse rather than touch the study.
    QVERIFY_THROWS_EXCEPTION(
        DatabaseError, db->FindAddAE(QStringLiteral("Late"), standsFor, own, 5, true));
    // AddBatchSample also refuses once the batch has ended. The count that follows confirms that
    // neither call added anything.
    QVERIFY_THROWS_EXCEPTION(DatabaseError, add(QStringLiteral("Late"), QStringLiteral("Late"), 5));
    QCOMPARE(column(QStringLiteral("SELECT COUNT(*) FROM \"AE\" WHERE \"Name\" = 'Late'")),
        QStringList {"0"});
}

// A batch raises the study's page cache for the many pages it writes; a
// study left open after it holds its own small cache again, not the pages of
// the records added.
void tst_BatchAdd::theBatchsPageCacheIsSetBackWhenItEnds()
{
    // SQLite reports a negative cache_size as a size in KiB. -65536 means a 64 MiB cache during
    // the batch.
    const auto cacheSize = [this] { return column(QStringLiteral("PRAGMA cache_size")).value(0); };
    const QString before = cacheSize();
    qint32 unused = 0;
    QVERIFY(db->StartBatchAdd(unused));
    QCOMPARE(cacheSize(), QStringLiteral("-65536"));
    add(QStringLiteral("Rash"), QStringLiteral("Aspirin"),
        db->NextEditLogRecord(QStringLiteral("Merged File"), QString(), 3));
    db->EndBatchAdd(true);
    QCOMPARE(cacheSize(), before);
    // This guards the comparison above it: if the study already had the batch's size, the test
    // would prove nothing.
    QVERIFY(before != QStringLiteral("-65536"));
}

QTEST_GUILESS_MAIN(tst_BatchAdd)
#include "tst_BatchAdd.moc"
