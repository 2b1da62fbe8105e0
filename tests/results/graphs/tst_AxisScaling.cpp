// Tests of nice linear axes, logarithmic axes, labels and value positions.
#include "results/graphs/AxisScaling.h"
#include "results/graphs/GraphRecord.h"

#include <QLocale>
#include <QTest>

#include <cmath>

using namespace plotbase;

// Each slot checks one plotbase axis function against fixed numbers; each data-driven slot reads
// its rows from the matching _data slot.
class tst_AxisScaling : public QObject {
    Q_OBJECT

private slots:
    // A German default locale writes a decimal comma, so setting it before every test makes each
    // expected "." in the labels show that the label code does not follow the default locale.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::German)); } // labels keep "."
    void ladderAndNiceNumbers();
    void tickDivisions();
    void niceLinearAxis_data();
    void niceLinearAxis();
    void linearTickLabels_data();
    void linearTickLabels();
    void logAxisRange_data();
    void logAxisRange();
    void logTicksAndLabels();
    void valuePosition_data();
    void valuePosition();
    void rescaleValueLabels_data();
    void rescaleValueLabels();
};

void tst_AxisScaling::ladderAndNiceNumbers()
{
    // Steps are exact decimals: the time-series axes scale in double
    // precision by the same ladder, so 1.2 must not come back as 1.2f.
    const QList<QPair<float, double>> ladder = {{0, 1}, {1, 1}, {1.0001f, 1.2}, {1.2f, 1.2},
        {2.1f, 2.5}, {3, 3}, {5.5f, 6}, {7.3f, 8}, {8, 8}, {8.0001f, 10}, {9.99f, 10}, {-3, 1}};
    // QCOMPARE on doubles is exact here. A value equal to a step keeps it (1.2, 8), and one just
    // above goes to the next (1.0001 gives 1.2, 8.0001 gives 10). Zero and the negative -3 both
    // give 1.
    for (const auto& [m, step] : ladder)
        QCOMPARE(LadderStep(m), step);
    // NiceNumber keeps the sign (-7.3 gives -8) and works at any power of ten: 1234 rounds up to
    // 1500, 0.012 is already round, 4.9e22 gives 5e22, and zero gives 1.
    const QList<QPair<double, double>> nice
        = {{7.3, 8}, {-7.3, -8}, {0.012, 0.012}, {1.25, 1.5}, {1234, 1500}, {0, 1}, {4.9e22, 5e22}};
    for (const auto& [x, result] : nice)
        QCOMPARE(NiceNumber(x), result);
}

void tst_AxisScaling::tickDivisions()
{
    // Each pair is a step and the number of tick divisions expected for it. Steps off the
    // LadderStep rows (4, 5, 7) are also covered.
    const QList<QPair<double, int>> cases
        = {{2.5, 10}, {1.5, 5}, {1.2, 6}, {4, 8}, {7, 10}, {1, 10}, {3, 6}, {8, 8}, {5, 10}};
    for (const auto& [m, n] : cases)
        QCOMPARE(TickDivisions(m), n);
}

void tst_AxisScaling::niceLinearAxis_data()
{
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("max");
    QTest::addColumn<double>("lo");
    QTest::addColumn<double>("hi");
    QTest::addColumn<int>("n");
    // minAfter is the value the caller's min holds after the call, because NiceLinearAxis may
    // write back to it.
    QTest::addColumn<double>("minAfter");
    QTest::newRow("0 to 7.3") << 0.0 << 7.3 << 0.0 << 8.0 << 8 << 0.0;
    QTest::newRow("2.5 to 7.3") << 2.5 << 7.3 << 2.5 << 7.5 << 10 << 2.5;
    // 2.9 to 7.8 widens to 2 to 8 in 6 divisions, and the caller's minimum is moved to 2.5 rather
    // than left at 2.9.
    QTest::newRow("second pass moves the caller's minimum") << 2.9 << 7.8 << 2.0 << 8.0 << 6 << 2.5;
    QTest::newRow("across zero") << -3.2 << 4.1 << -4.0 << 6.0 << 10 << -4.0;
    // Equal bounds do not give a zero span; they widen to 0 to 1 in 10 divisions.
    QTest::newRow("equal bounds") << 0.0 << 0.0 << 0.0 << 1.0 << 10 << 0.0;
    // Descending input stays descending: 7.8 to 2.9 gives 8 to 2, and min keeps the rounded 8.
    QTest::newRow("descending") << 7.8 << 2.9 << 8.0 << 2.0 << 6 << 8.0;
    // Rates of 4.5e22 and 5e22 under a limit of 4e22 (a count of 1e22 in 200 at risk).
    QTest::newRow("4e22 to 5e22") << 4e22 << 5e22 << 4e22 << 5e22 << 10 << 4e22;
}

// The ends come out as the round numbers themselves, at every size.
void tst_AxisScaling::niceLinearAxis()
{
    QFETCH(double, min);
    QFETCH(double, max);
    QFETCH(double, lo);
    QFETCH(double, hi);
    QFETCH(int, n);
    QFETCH(double, minAfter);
    // The outputs start at values no row expects, so a call that left any of them unset fails
    // instead of passing on a default.
    double outLo = -99, outHi = -99;
    int outN = -1;
    NiceLinearAxis(min, max, outLo, outHi, outN);
    // The tolerance scales with the top end and has a floor of 1e-12. For the 5e22 row it is 1e-12
    // * 5e22 = 5e10, still far below the gap to a single-precision neighbour.
    const double tolerance = 1e-12 * std::max(1.0, std::fabs(hi));
    // The failure message prints 17 significant digits, enough to tell the round number from a
    // value a few units away.
    QVERIFY2(std::fabs(outLo - lo) <= tolerance, qPrintable(QString::number(outLo, 'g', 17)));
    QVERIFY2(std::fabs(outHi - hi) <= tolerance, qPrintable(QString::number(outHi, 'g', 17)));
    QCOMPARE(outN, n);
    // min is checked after the call with the same tolerance. Only the "second pass" row expects it
    // to differ from its input.
    QVERIFY(std::fabs(min - minAfter) <= tolerance);
}

void tst_AxisScaling::linearTickLabels_data()
{
    QTest::addColumn<double>("lo");
    QTest::addColumn<double>("hi");
    QTest::addColumn<int>("n");
    // Labels run from the top end down, n + 1 of them. The decimals shrink as the span grows: two
    // for 0 to 8, none for 0 to 2000, four below 0.1.
    QTest::addColumn<QStringList>("labels");
    QTest::newRow("0 to 8") << 0.0 << 8.0 << 8
                            << QStringList {"8.00", "7.00", "6.00", "5.00", "4.00", "3.00", "2.00",
                                   "1.00", "0.00"};
    QTest::newRow("0 to 2000") << 0.0 << 2000.0 << 4
                               << QStringList {"2000", "1500", "1000", "500", "0"};
    QTest::newRow("span below 0.1") << 0.0 << 0.05 << 1 << QStringList {"0.0500", "0.0000"};
    // The round numbers themselves, not their single-precision neighbours
    // (49999998890981500000000 for 5e22).
    QStringList huge;
    // Builds "50" down to "40", each followed by 21 zeros: eleven labels from 5e22 to 4e22 in
    // steps of 1e21.
    for (int k = 50; k >= 40; --k)
        huge << QString::number(k) + QString(21, QLatin1Char('0'));
    QTest::newRow("4e22 to 5e22") << 4e22 << 5e22 << 10 << huge;
}

void tst_AxisScaling::linearTickLabels()
{
    QFETCH(double, lo);
    QFETCH(double, hi);
    QFETCH(int, n);
    QFETCH(QStringList, labels);
    QList<QString> out;
    MakeLinearTickLabels(lo, hi, n, out);
    // MakeLinearTickLabels fills a QList<QString>, which is turned into a QStringList so it
    // compares with the row's column.
    QCOMPARE(QStringList(out), labels);
}

void tst_AxisScaling::logAxisRange_data()
{
    QTest::addColumn<double>("top");
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    QTest::addColumn<int>("lowDecade");
    QTest::addColumn<int>("highDecade");
    // Each row gives a top value and the low and high data values, with the decades the record
    // must hold afterwards.
    QTest::newRow("mantissa above 1 raises the top") << 100.0 << 0.003 << 0.9 << -1 << 2;
    QTest::newRow("exact power of ten ends there") << 100.0 << 0.1 << 1.0 << 1 << 2;
    QTest::newRow("one decade at least") << 10.0 << 0.1 << 0.1 << -1 << 0;
    // A high value of 0 leaves the range to the low value and the top: 0.5 with top 100 gives
    // decades 2 to 3.
    QTest::newRow("no high value") << 100.0 << 0.5 << 0.0 << 2 << 3;
}

void tst_AxisScaling::logAxisRange()
{
    QFETCH(double, top);
    QFETCH(double, low);
    QFETCH(double, high);
    QFETCH(int, lowDecade);
    QFETCH(int, highDecade);
    GraphRecord r;
    // The final true is read back as ZeroPresent below. The record starts default-constructed, so
    // every field checked comes from this call.
    SetLogAxisRange(r, top, low, high, true);
    QCOMPARE(r.LowDecade, lowDecade);
    QCOMPARE(r.HighDecade, highDecade);
    QCOMPARE(r.TopValue, top);
    // LogTop is compared exactly, so it has to be the log10 of the same double top.
    QCOMPARE(r.LogTop, std::log10(top));
    QVERIFY(r.ZeroPresent);
}

void tst_AxisScaling::logTicksAndLabels()
{
    // With decades 0 to 2, index 0 is the top (value 100) at 1.0, index 9 (value 10) at 0.5 and
    // index 18 (value 1) at 0.0. Index 1 is value 90: (log10 9 + 1) / 2 ≈ (0.954 + 1) / 2 ≈ 0.977.
    QCOMPARE(LogTickPosition(true, 0, 0, 2, false), 1.0f);
    QCOMPARE(LogTickPosition(true, 9, 0, 2, false), 0.5f);
    QVERIFY(qAbs(LogTickPosition(true, 1, 0, 2, false) - float((std::log10(9.0) + 1) / 2)) < 1e-6f);
    QCOMPARE(LogTickPosition(true, 18, 0, 2, false), 0.0f);
    // With the zero flag set, the bottom tick is lifted from 0 to 0.04. A false first argument
    // puts every tick at 0.
    QCOMPARE(LogTickPosition(true, 18, 0, 2, true), 0.04f);
    QCOMPARE(LogTickPosition(false, 3, 0, 2, false), 0.0f);

    int count = 0;
    QList<QString> labels;
    // Decades 0 to 1 give ten labels for 10 down to 1. Only 10, 5, 2 and 1 are written; the rest
    // are empty strings.
    MakeLogAxisLabels(true, count, labels, 0, 1);
    QCOMPARE(count, 10);
    QCOMPARE(
        QStringList(labels), QStringList({"10.0", "", "", "", "", "5.0", "", "", "2.0", "1.00"}));
    // Three decades give 3 * 9 + 1 = 28 labels, with a power of ten every nine entries (0, 9, 18,
    // 27), each written to three significant figures.
    MakeLogAxisLabels(true, count, labels, -1, 2);
    QCOMPARE(count, 28);
    QCOMPARE(labels[0], QStringLiteral("100."));
    QCOMPARE(labels[9], QStringLiteral("10.0"));
    QCOMPARE(labels[18], QStringLiteral("1.00"));
    QCOMPARE(labels[27], QStringLiteral("0.100"));
    QCOMPARE(labels[5], QString());
    // With a false first argument, count keeps the 7 it had on entry.
    count = 7;
    MakeLogAxisLabels(false, count, labels, -1, 2);
    QCOMPARE(count, 7);
}

void tst_AxisScaling::valuePosition_data()
{
    QTest::addColumn<bool>("isLog");
    QTest::addColumn<bool>("zero");
    QTest::addColumn<int>("divisions");
    QTest::addColumn<float>("value");
    QTest::addColumn<float>("position");
    // Top value 100; log axis from 10^0 to 10^2 (logTop 2); nice axis 20 to 70.
    QTest::newRow("plain axis") << false << false << 0 << 0.25f << 0.25f;
    // A value of 0.45 of the top value 100 is 45, and 45 sits at (45 - 20) / (70 - 20) = 0.5 on
    // the 20 to 70 axis.
    QTest::newRow("nice linear axis") << false << false << 5 << 0.45f << 0.5f;
    // 0.1 of 100 is 10, and log10(10) / logTop 2 = 0.5.
    QTest::newRow("log axis") << true << false << 0 << 0.1f << 0.5f;
    // The zero flag lifts the point by 0.04 to 0.54, the same lift the bottom tick gets in
    // logTicksAndLabels.
    QTest::newRow("log axis lifted by a zero") << true << true << 0 << 0.1f << 0.54f;
    // A value of 0 must not reach log10, which would give minus infinity; it lands at the bottom.
    QTest::newRow("zero on a log axis is linear, never log 0") << true << true << 0 << 0.0f << 0.0f;
}

void tst_AxisScaling::valuePosition()
{
    QFETCH(bool, isLog);
    QFETCH(bool, zero);
    QFETCH(int, divisions);
    QFETCH(float, value);
    QFETCH(float, position);
    // Every argument but zero, isLog, divisions and value is fixed to the axis described above the
    // rows.
    const float p = ValuePosition(zero, 2.0f, 0, 2, isLog, 20, 70, 100, divisions, value, 1);
    // The comparison allows 1e-6 because the position is computed in float.
    QVERIFY2(qAbs(p - position) < 1e-6f, qPrintable(QString::number(p)));
}

void tst_AxisScaling::rescaleValueLabels_data()
{
    QTest::addColumn<QString>("top");
    QTest::addColumn<float>("scale");
    QTest::addColumn<QStringList>("labels"); // first, second and last; empty: unchanged
    // With data to 0.3 of a top of 100, the top drops to 50 and eleven labels step down by 5: 50,
    // 45, ..., 0.
    QTest::newRow("data fill a third") << "100." << 0.3f << QStringList {"50.", "45.", "0."};
    // A top of "10.0" scales to 5 and keeps two decimals, so the labels read 5.00, 4.50, ...,
    // 0.00.
    QTest::newRow("small top") << "10.0" << 0.3f << QStringList {"5.00", "4.50", "0.00"};
    // Rows with an empty list (0.75, 1.0 and 0) expect the call to leave the labels alone.
    QTest::newRow("more than half filled") << "100." << 0.75f << QStringList();
    QTest::newRow("exactly filled") << "100." << 1.0f << QStringList();
    // Data past the top (1.3) doubles it to 200, stepping by 20.
    QTest::newRow("beyond the top") << "100." << 1.3f << QStringList {"200.", "180.", "0."};
    QTest::newRow("no data") << "100." << 0.0f << QStringList();
    // Large tops are written in full digits with a trailing ".", not in exponent form.
    QTest::newRow("a top of 1e23, data to a third")
        << "100000000000000000000000." << 0.3f
        << QStringList {"50000000000000000000000.", "45000000000000000000000.", "0."};
}

void tst_AxisScaling::rescaleValueLabels()
{
    QFETCH(QString, top);
    QFETCH(float, scale);
    QFETCH(QStringList, labels);
    // Three starting labels, matching count = 3 below.
    QList<QString> current {top, QStringLiteral("50."), QStringLiteral("0.")};
    int count = 3;
    RescaleValueLabels(count, current, scale);
    // An unchanged call must keep both the count and the first label.
    if (labels.isEmpty()) {
        QCOMPARE(count, 3);
        QCOMPARE(current.first(), top);
        return;
    }
    // A rescale replaces the list with eleven labels and sets count to match; only the first,
    // second and last are checked.
    QCOMPARE(count, 11);
    QCOMPARE(current.size(), 11);
    QCOMPARE(current[0], labels[0]);
    QCOMPARE(current[1], labels[1]);
    QCOMPARE(current[10], labels[2]);
}

QTEST_MAIN(tst_AxisScaling)
#include "tst_AxisScaling.moc"
