// tst_HugePageAllocator: vectors below and above the huge-page size keep their
// values through growth, copies and release.
#include "app/HugePageAllocator.h"

#include <QTest>

#include <cstdint>
#include <numeric>

class tst_HugePageAllocator : public QObject {
    Q_OBJECT
private slots:
    void valuesSurvive_data();
    void valuesSurvive();
};

void tst_HugePageAllocator::valuesSurvive_data()
{
    QTest::addColumn<int>("count");
    QTest::newRow("small block") << 1000;
    QTest::newRow("exactly one huge page") << int(HugePageAllocator<qint32>::HugePage / 4);
    QTest::newRow("several huge pages, not a whole number") << 1300000;
}

void tst_HugePageAllocator::valuesSurvive()
{
    QFETCH(int, count);
    auto values = HugePageVector<qint32>(size_t(count));
    std::iota(values.begin(), values.end(), 7);
    if (values.size() * sizeof(qint32) >= HugePageAllocator<qint32>::HugePage)
        QCOMPARE(
            reinterpret_cast<std::uintptr_t>(values.data()) % HugePageAllocator<qint32>::HugePage,
            std::uintptr_t(0));
    // Growing past the block moves the values into a new one.
    values.push_back(-1);
    HugePageVector<qint32> copy = values;
    values.clear();
    values.shrink_to_fit();
    QCOMPARE(copy.size(), size_t(count) + 1);
    QCOMPARE(copy.front(), 7);
    QCOMPARE(copy[size_t(count) - 1], count + 6);
    QCOMPARE(copy.back(), -1);
}

QTEST_APPLESS_MAIN(tst_HugePageAllocator)
#include "tst_HugePageAllocator.moc"
