// Tests of the selection of order statistics: every rank, and several at once, against a
// sort, on lists of every size up to 100 with distinct, tied, sorted and infinite numbers.
#include "TestEnvironment.h"
#include "engines/common/OrderStatistics.h"

#include <QRandomGenerator>
#include <QTest>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

enum class Kind {
    Distinct,   // random numbers
    FewValues,  // three values, many ties
    AllEqual,   // one value
    Ascending,  // already sorted
    Descending, // sorted backwards
    Infinite    // ties, with infinities at both ends
};

// Seeded per size and kind, so each case rebuilds the same list on every run; kind Infinite draws
// from four choices with equal odds, giving ties and infinities at both ends.
std::vector<double> makeList(Kind kind, int size, quint32 seed)
{
    QRandomGenerator random(seed);
    std::vector<double> list;
    for (int i = 0; i < size; ++i) {
        switch (kind) {
        case Kind::Distinct:
            list.push_back(random.generateDouble() * 200 - 100);
            break;
        case Kind::FewValues:
            // bounded(3) yields 0, 1 or 2, so the list holds only -1, 0 and 1.
            list.push_back(double(random.bounded(3)) - 1.0);
            break;
        case Kind::AllEqual:
            list.push_back(0.25);
            break;
        case Kind::Ascending:
            list.push_back(i * 0.5);
            break;
        case Kind::Descending:
            list.push_back(-i * 0.5);
            break;
        case Kind::Infinite: {
            const double choices[4] = {-INFINITY, 1.0, 2.0, INFINITY};
            list.push_back(choices[random.bounded(4)]);
            break;
        }
        }
    }
    return list;
}

// Compares the stored bits rather than using ==, so a result of -0 where the sort put 0 would
// fail.
bool sameBits(double a, double b)
{
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

} // namespace

class tst_OrderStatistics : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { TestEnvironment::init(); }
    void matchesSort_data()
    {
        QTest::addColumn<int>("kind");
        for (Kind kind : {Kind::Distinct, Kind::FewValues, Kind::AllEqual, Kind::Ascending,
                 Kind::Descending, Kind::Infinite})
            QTest::addRow("kind %d", int(kind)) << int(kind);
    }
    void matchesSort()
    {
        QFETCH(int, kind);
        for (int size = 1; size <= 100; ++size) {
            // Example: kind 1 (FewValues) at size 3 uses seed 3 * 31 + 1 = 94.
            const std::vector<double> list = makeList(Kind(kind), size, quint32(size * 31 + kind));
            std::vector<double> sorted = list;
            std::sort(sorted.begin(), sorted.end());
            std::vector<double> values;
            // One scratch buffer, as long as the list, serves every select call at this size.
            std::vector<double> scratch(std::size_t(size), 0.0);
            // Each rank alone.
            for (long long rank = 0; rank < size; ++rank) {
                // select is handed a writable pointer to the values, so each call starts again
                // from a fresh copy of the unsorted list.
                values = list;
                double found = 0.0;
                OrderStatistics::select(
                    values.data(), scratch.data(), values.size(), {&rank, 1}, {&found, 1});
                QVERIFY2(sameBits(found, sorted[std::size_t(rank)]),
                    qPrintable(QStringLiteral("size %1, rank %2").arg(size).arg(rank)));
            }
            // Six ranks at once, as the trend asks for them (neighbours, ends, middle).
            std::vector<long long> ranks {0, size / 4, size / 4 + 1, size / 2, size - 2, size - 1};
            // Small sizes repeat ranks; for size 4 the six are {0, 1, 2, 2, 2, 3}, which sorting
            // and unique reduce to {0, 1, 2, 3}.
            std::sort(ranks.begin(), ranks.end());
            ranks.erase(std::unique(ranks.begin(), ranks.end()), ranks.end());
            // At size 1, size - 2 is -1; it is dropped here, leaving {0}.
            ranks.erase(std::remove_if(ranks.begin(), ranks.end(),
                            [&](long long r) { return r < 0 || r >= size; }),
                ranks.end());
            std::vector<double> found(ranks.size(), 0.0);
            values = list;
            // The ranks go in ascending and distinct, and found[i] is checked against
            // sorted[ranks[i]] for each i.
            OrderStatistics::select(values.data(), scratch.data(), values.size(), ranks, found);
            for (std::size_t i = 0; i < ranks.size(); ++i)
                QVERIFY2(sameBits(found[i], sorted[std::size_t(ranks[i])]),
                    qPrintable(
                        QStringLiteral("size %1, rank %2 of several").arg(size).arg(ranks[i])));
        }
    }
};

// Creates main with a non-GUI application object and runs every private slot of the class.
QTEST_GUILESS_MAIN(tst_OrderStatistics)
#include "tst_OrderStatistics.moc"
