// Tests of the trend table: the checked-in trendMK.inf is exactly the generator's output,
// and the generator's distribution agrees with values worked out by hand.
#include "TestEnvironment.h"
#include "engines/tools/TrendTable.h"

#include <QFile>
#include <QTest>

#include <numeric>

class tst_TrendTable : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestEnvironment::init(); }

    // The checked-in file must equal fileText() byte for byte, so any change to the generator
    // needs trendMK.inf written again from it; the emptiness check fails first, so a file that
    // could not be read is not reported as a mere difference.
    void checkedInTableIsTheGeneratorsOutput()
    {
        const QByteArray checkedIn
            = TestEnvironment::readFile(QStringLiteral(VIGITRAX_ENGINE_DATA) + "/trendMK.inf");
        QVERIFY(!checkedIn.isEmpty());
        QCOMPARE(checkedIn, QByteArray::fromStdString(TrendTable::fileText()));
    }

    void layoutIsSevenRecordsOf46Values()
    {
        const QList<QByteArray> lines
            = QByteArray::fromStdString(TrendTable::fileText()).split('\n');
        QCOMPARE(lines.size(), 8); // seven records and the empty rest after the last line end
        for (int i = 0; i < 7; ++i) {
            // Each record is 46 fields of 7 characters followed by the '\r' that splitting on '\n'
            // leaves behind: 46 × 7 + 1 = 323 characters.
            QCOMPARE(lines[i].size(), 46 * 7 + 1);
            QVERIFY(lines[i].endsWith('\r'));
        }
    }

    void handWorkedValues_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("s");
        QTest::addColumn<double>("expected");
        // n = 4: S = 6 only for the increasing order (1 of 24); S >= 4 for 4 orders.
        QTest::newRow("n4 S6") << 4 << 6 << 1.0 - 1.0 / 24;
        QTest::newRow("n4 S4") << 4 << 4 << 1.0 - 4.0 / 24;
        // For n = 4, S runs from -6 to 6 in steps of 2, with counts 1, 3, 5, 6, 5, 3, 1. No order
        // gives S = 5, so the share at S >= 5 equals the share at S >= 6. The S0 row counts 6 + 5
        // + 3 + 1 = 15 orders.
        QTest::newRow("n4 S5 same as S6") << 4 << 5 << 1.0 - 1.0 / 24;
        QTest::newRow("n4 S0") << 4 << 0 << 1.0 - 15.0 / 24;
        QTest::newRow("n4 beyond max") << 4 << 7 << 1.0;
        QTest::newRow("n5 S10") << 5 << 10 << 1.0 - 1.0 / 120;
        // For n = 6, S reaches 15 and takes only odd values. No order gives S = 0, and exactly
        // half of the orders have S > 0.
        QTest::newRow("n6 S0, odd S only") << 6 << 0 << 0.5;
        QTest::newRow("n10 S45") << 10 << 45 << 1.0 - 1.0 / 3628800;
    }
    void handWorkedValues()
    {
        QFETCH(int, n);
        QFETCH(int, s);
        QFETCH(double, expected);
        // QCOMPARE on doubles is a fuzzy comparison, so confidence() must match each hand value
        // almost to the last bit.
        QCOMPARE(TrendTable::confidence(n, s), expected);
    }

    void distributionIsSymmetricAndComplete_data()
    {
        QTest::addColumn<int>("n");
        for (int n = TrendTable::kFewestPoints; n <= TrendTable::kMostPoints; ++n)
            QTest::addRow("n=%d", n) << n;
    }
    void distributionIsSymmetricAndComplete()
    {
        QFETCH(int, n);
        // The counts over every S add up to n!, one for each order of n distinct points, and the
        // distribution of S is symmetric about zero, so the vector must read the same reversed.
        const std::vector<long long> counts = TrendTable::mannKendallCounts(n);
        long long factorial = 1;
        for (int i = 2; i <= n; ++i)
            factorial *= i;
        QCOMPARE(std::accumulate(counts.begin(), counts.end(), 0LL), factorial);
        for (std::size_t i = 0; i < counts.size(); ++i)
            QCOMPARE(counts[i], counts[counts.size() - 1 - i]);
    }
};

QTEST_GUILESS_MAIN(tst_TrendTable)
#include "tst_TrendTable.moc"
