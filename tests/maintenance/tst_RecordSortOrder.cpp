// tst_RecordSortOrder: the record browser's three sort lists.
#include "TestEnvironment.h"
#include "maintenance/RecordSortOrder.h"

#include <QTest>

using Indexes = RecordSortOrder::Indexes;
// Registering Indexes as a metatype lets it serve as a QTest column type and as a QFETCH target.
Q_DECLARE_METATYPE(Indexes)

class tst_RecordSortOrder : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { TestEnvironment::init(); }
    void storedOrder_data();
    void storedOrder();
    void choosingHandsOverTheFreeKey_data();
    void choosingHandsOverTheFreeKey();
};

void tst_RecordSortOrder::storedOrder_data()
{
    QTest::addColumn<QVariantList>("stored");
    QTest::addColumn<Indexes>("indexes");
    QTest::addColumn<QString>("text");
    QTest::newRow("default 1,2,3") << QVariantList {1, 2, 3} << Indexes {1, 0, 2} << "1,0,2";
    QTest::newRow("2,0,1") << QVariantList {2, 0, 1} << Indexes {2, 0, 1} << "2,0,1";
    QTest::newRow("0,1,2") << QVariantList {0, 1, 2} << Indexes {0, 1, 2} << "0,1,2";
    // Values that are no permutation: limited to 0..2, repaired where the
    // lists can, else the default.
    QTest::newRow("negative") << QVariantList {-4, 2, 1} << Indexes {0, 2, 1} << "0,2,1";
    // Three zeros leave no list distinct, so the expected result is the default 1,0,2 rather than
    // a repair.
    QTest::newRow("first two repeat") << QVariantList {0, 0, 0} << Indexes {1, 0, 2} << "1,0,2";
    // An empty stored list also reads as the default 1,0,2.
    QTest::newRow("missing") << QVariantList {} << Indexes {1, 0, 2} << "1,0,2";
}

void tst_RecordSortOrder::storedOrder()
{
    QFETCH(QVariantList, stored);
    QFETCH(Indexes, indexes);
    QFETCH(QString, text);
    // Each row checks a round trip: the indexes read back, then the text they would be stored as.
    const Indexes read = RecordSortOrder::FromStored(stored);
    QCOMPARE(read, indexes);
    QCOMPARE(RecordSortOrder::StoredText(read), text);
}

void tst_RecordSortOrder::choosingHandsOverTheFreeKey_data()
{
    QTest::addColumn<Indexes>("before");
    QTest::addColumn<int>("list");
    QTest::addColumn<int>("value");
    QTest::addColumn<Indexes>("after");
    QTest::newRow("Date first: third list takes Adverse Event")
        << Indexes {0, 1, 2} << 0 << 2 << Indexes {2, 1, 0};
    QTest::newRow("Drug second: first list takes Drug's old place")
        << Indexes {1, 0, 2} << 1 << 1 << Indexes {0, 1, 2};
    // Choosing the value a list already holds changes nothing.
    QTest::newRow("same entry again") << Indexes {0, 1, 2} << 2 << 2 << Indexes {0, 1, 2};
}

void tst_RecordSortOrder::choosingHandsOverTheFreeKey()
{
    QFETCH(Indexes, before);
    QFETCH(int, list);
    QFETCH(int, value);
    QFETCH(Indexes, after);
    Indexes indexes = before;
    RecordSortOrder::Choose(indexes, list, value);
    QCOMPARE(indexes, after);
    // Whatever the choice, Keys still yields three entries.
    QCOMPARE(RecordSortOrder::Keys(indexes).size(), 3);
}

QTEST_GUILESS_MAIN(tst_RecordSortOrder)
#include "tst_RecordSortOrder.moc"
