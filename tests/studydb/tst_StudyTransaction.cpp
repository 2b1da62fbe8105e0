// Tests of the transaction guard: what it keeps, what it undoes, and how it
// nests with levels opened around and inside it.
#include "StudyFixture.h"
#include "TestEnvironment.h"
#include "studydb/StudySql.h"
#include "studydb/StudyTransaction.h"
#include "studydb/clsDB32API.h"

#include <QTemporaryDir>
#include <QTest>

#include <optional>
#include <stdexcept>

class tst_StudyTransaction : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void guard_data();
    void guard();
    void withoutStudyTheGuardIsInactive();

private:
    QTemporaryDir dir;
    int serial = 0;
};

void tst_StudyTransaction::initTestCase()
{
    TestEnvironment::init();
    QVERIFY(dir.isValid());
}

void tst_StudyTransaction::guard_data()
{
    // Every case runs inside an outer level holding one drug row. Steps inside
    // the guard's scope: I insert a drug, B begin and C commit by hand, c commit
    // the guard, K keep its levels open, X throw. Expected: depth and drugs
    // visible once the guard is gone (the outer level counts 1).
    QTest::addColumn<bool>("adopting");
    QTest::addColumn<QString>("steps");
    QTest::addColumn<int>("depth");
    QTest::addColumn<int>("visible");
    QTest::newRow("committed guard keeps its work") << false << "I c" << 1 << 2;
    QTest::newRow("uncommitted guard undoes only its own work") << false << "I" << 1 << 1;
    QTest::newRow("an exception through the guard undoes its work") << false << "I X" << 1 << 1;
    QTest::newRow("commit closes levels opened by hand inside") << false << "I B I c" << 1 << 3;
    QTest::newRow("uncommitted guard undoes levels opened by hand inside")
        << false << "B I B I" << 1 << 1;
    QTest::newRow("kept open, its level is the caller's") << false << "I K" << 2 << 2;
    QTest::newRow("adopting guard keeps what was committed in steps")
        << true << "B I C B I" << 1 << 2;
    QTest::newRow("adopting guard with nothing left open changes nothing")
        << true << "B I C" << 1 << 2;
}

void tst_StudyTransaction::guard()
{
    QFETCH(bool, adopting);
    QFETCH(QString, steps);
    QFETCH(int, depth);
    QFETCH(int, visible);
    const QString path = dir.filePath(QString::number(++serial) + QStringLiteral(".vdb"));
    StudyFixture::makeStudy(path);
    clsDB32API db;
    QVERIFY(db.LoadSite(path));
    const auto insertDrug = [&db] {
        StudySql::Run(db.connection(),
            QStringLiteral("INSERT INTO Drug (Name, AliasedTo, BatchID) VALUES ('d', 0, 0)"));
    };
    const auto drugs = [&db] {
        return StudyFixture::column(db.connection(), QStringLiteral("SELECT count(*) FROM Drug"))
            .value(0)
            .toInt();
    };
    QVERIFY(db.BeginTrans());
    insertDrug();
    try {
        std::optional<StudyTransaction> transaction;
        if (adopting)
            transaction.emplace(db, StudyTransaction::LaterLevels {});
        else
            transaction.emplace(db);
        QVERIFY(transaction->isActive());
        for (const QString& step : steps.split(QLatin1Char(' '))) {
            if (step == QLatin1String("I"))
                insertDrug();
            else if (step == QLatin1String("B"))
                QVERIFY(db.BeginTrans());
            else if (step == QLatin1String("C"))
                db.CommitTrans();
            else if (step == QLatin1String("c"))
                transaction->commit();
            else if (step == QLatin1String("K"))
                transaction->keepOpen();
            else
                throw std::runtime_error("refused");
        }
    } catch (const std::runtime_error&) {
    }
    QCOMPARE(db.TransactionDepth(), depth);
    QCOMPARE(drugs(), visible);
    while (db.TransactionDepth() > 0)
        db.CommitTrans();
    QCOMPARE(
        StudyFixture::column(path, QStringLiteral("SELECT count(*) FROM Drug")).value(0).toInt(),
        visible);
}

void tst_StudyTransaction::withoutStudyTheGuardIsInactive()
{
    clsDB32API db;
    StudyTransaction transaction(db);
    QVERIFY(!transaction.isActive());
    transaction.commit();
    QCOMPARE(db.TransactionDepth(), 0);
}

QTEST_GUILESS_MAIN(tst_StudyTransaction)
#include "tst_StudyTransaction.moc"
