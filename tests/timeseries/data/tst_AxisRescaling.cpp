// Tests of value-axis limits, nice scales and labels, and of the rescaling of
// a whole plot.
#include "SeriesFixture.h"
#include "TestEnvironment.h"
#include "app/TypeConvUtils.h"
#include "timeseries/data/AxisRescaling.h"

#include <QLocale>
#include <QTest>

#include <limits>

using namespace TimeSeriesBase;
using namespace SeriesFixture;

namespace {

PlotLines linesWithValues(int side, const QList<double>& values)
{
    PlotLines lines;
    // resize(1) gives one line per side, and lines are addressed from 1, as in lines(side, 1).
    lines.resize(1);
    QList<PlotPoint> points;
    for (int i = 0; i < values.size(); ++i)
        points.append(pointAt(2000 + 0.1 * i, values[i]));
    lines(side, 1) = line(points);
    return lines;
}

} // namespace

class tst_AxisRescaling : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        TestEnvironment::init();
        // Fixes the default locale for the run. labelsKeepThePointInEveryLocale switches it to
        // German and sets it back, so the order of the tests does not matter.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    // Each row gives the Min and Max modes, the manual limits, the tick mode and manual tick
    // count, and the values. It expects the resulting limits, the tick count and the top and
    // bottom labels. The label count is always ticks + 1, and the number of decimals follows the
    // span: "1.00" for a span of 1, "100.0" for 100, none for 25000000.
    void valueAxis_data()
    {
        QTest::addColumn<int>("minMode");
        QTest::addColumn<int>("maxMode");
        QTest::addColumn<double>("manualMin");
        QTest::addColumn<double>("manualMax");
        QTest::addColumn<int>("tickMode");
        QTest::addColumn<double>("manualTicks");
        QTest::addColumn<QList<double>>("values");
        QTest::addColumn<double>("min");
        QTest::addColumn<double>("max");
        QTest::addColumn<int>("ticks");
        QTest::addColumn<QString>("topLabel");
        QTest::addColumn<QString>("bottomLabel");
        using L = QList<double>;
        // With no values, the axis still gets a span of 1: "zero to fit" gives 0 to 1, and "fit
        // both" gives -1 to 0.
        QTest::newRow("zero to fit, no data")
            << 0 << 2 << 0.0 << 0.0 << 0 << 0.0 << L {} << 0.0 << 1.0 << 10 << "1.00"
            << "0.00";
        QTest::newRow("fit both, no data")
            << 2 << 2 << 0.0 << 0.0 << 0 << 0.0 << L {} << -1.0 << 0.0 << 10 << "0.00"
            << "-1.00";
        // The maximum 87 takes NiceAutoSpan(87) = 100, so the axis runs 0 to 100 in 10 ticks of
        // 10.
        QTest::newRow("0 to 87") << 0 << 2 << 0.0 << 0.0 << 0 << 0.0 << L {87, 3} << 0.0 << 100.0
                                 << 10 << "100.0"
                                 << "0.0";
        // From 13 to 87, the axis snaps outward to 10 and 90, which is 8 ticks of 10.
        QTest::newRow("13 to 87") << 2 << 2 << 0.0 << 0.0 << 0 << 0.0 << L {13, 87} << 10.0 << 90.0
                                  << 8 << "90.0"
                                  << "10.0";
        // A range of 10 to 90 would leave 99 off the scale, so the expected axis runs 10 to 110 in
        // 10 ticks of 10.
        QTest::newRow("19 to 99, second pass")
            << 2 << 2 << 0.0 << 0.0 << 0 << 0.0 << L {19, 99} << 10.0 << 110.0 << 10 << "110.0"
            << "10.0";
        // Manual limits are kept even when Min exceeds Max. The top label then reads 0.0 and the
        // bottom label 100.0.
        QTest::newRow("inverted manual")
            << 3 << 3 << 100.0 << 0.0 << 0 << 0.0 << L {} << 100.0 << 0.0 << 10 << "0.0"
            << "100.0";
        // A manual 0 to 7 in 4 ticks takes NiceManualSpan(7, 4) = 8, that is steps of 2.
        QTest::newRow("manual ticks")
            << 3 << 3 << 0.0 << 7.0 << 1 << 4.0 << L {} << 0.0 << 8.0 << 4 << "8.00"
            << "0.00";
        // Faults mended: a zero span under a set tick count is widened as
        // automatic ticks widen it, never leaving 0 ticks to divide by.
        QTest::newRow("manual ticks, zero span")
            << 3 << 3 << 5.0 << 5.0 << 1 << 4.0 << L {} << 5.0 << 6.0 << 4 << "6.00"
            << "5.00";
        // A manual count of 10 with no rows gives the same axis as automatic ticks on no data: 0
        // to 1 in 10 ticks.
        QTest::newRow("manual ticks, zero to fit, no rows")
            << 0 << 2 << 0.0 << 0.0 << 1 << 10.0 << L {} << 0.0 << 1.0 << 10 << "1.00"
            << "0.00";
        // A manual tick count of 0 yields 1 tick, so 0 to 7 becomes 0 to 10 with only the top and
        // bottom labels.
        QTest::newRow("manual ticks 0 counts as 1")
            << 3 << 3 << 0.0 << 7.0 << 1 << 0.0 << L {} << 0.0 << 10.0 << 1 << "10.0"
            << "0.0";
        // Counts beyond single precision: the scale search in double precision never
        // ends an axis below the largest count (20000001 ended at 20000000 before).
        QTest::newRow("zero to fit, 20000001")
            << 0 << 2 << 0.0 << 0.0 << 0 << 0.0 << L {20000001, 3} << 0.0 << 25000000.0 << 10
            << "25000000"
            << "0";
        // In 4 ticks, 20000001 needs steps of 10000000, so the axis ends at 40000000.
        QTest::newRow("zero to fit, 20000001, four ticks")
            << 0 << 2 << 0.0 << 0.0 << 1 << 4.0 << L {20000001} << 0.0 << 40000000.0 << 4
            << "40000000"
            << "0";
        // The NaN and the infinity are skipped, and the row expects exactly what 13 to 87 gives
        // alone.
        QTest::newRow("non-finite values left out")
            << 2 << 2 << 0.0 << 0.0 << 0 << 0.0
            << L {std::numeric_limits<double>::quiet_NaN(), 13,
                   std::numeric_limits<double>::infinity(), 87}
            << 10.0 << 90.0 << 8 << "90.0"
            << "10.0";
        // An infinite manual maximum yields the 0 to 1 axis of the no-data rows.
        QTest::newRow("non-finite manual maximum")
            << 3 << 3 << 0.0 << std::numeric_limits<double>::infinity() << 0 << 0.0 << L {} << 0.0
            << 1.0 << 10 << "1.00"
            << "0.00";
    }
    void valueAxis()
    {
        QFETCH(int, minMode);
        QFETCH(int, maxMode);
        QFETCH(double, manualMin);
        QFETCH(double, manualMax);
        QFETCH(int, tickMode);
        QFETCH(double, manualTicks);
        QFETCH(QList<double>, values);
        QFETCH(double, min);
        QFETCH(double, max);
        QFETCH(int, ticks);
        QFETCH(QString, topLabel);
        QFETCH(QString, bottomLabel);
        const PlotLines lines = linesWithValues(0, values);
        PlotInfo info;
        PlotAxis& axis = info.LeftAxis;
        axis.ShowAxis = true;
        axis.AxisNumber = 1;
        axis.Min = minMode;
        axis.Max = maxMode;
        axis.ManualMinVal = manualMin;
        axis.ManualMaxVal = manualMax;
        axis.Ticks = tickMode;
        axis.ManualTicksVal = manualTicks;
        // 7 differs from every expected count in the table, so the comparison below sees a
        // recomputed TicksVal.
        axis.TicksVal = 7; // a stale count must not survive
        // No scatter lines are passed, so only the left axis and the time axis take part.
        QVERIFY(RescaleAxes(lines, PlotLines(), info));
        QVERIFY2(qAbs(axis.MinVal - min) < 1e-9, qPrintable(QString::number(axis.MinVal)));
        QVERIFY2(qAbs(axis.MaxVal - max) < 1e-9, qPrintable(QString::number(axis.MaxVal)));
        QCOMPARE(int(axis.TicksVal), ticks);
        // One label per tick boundary: first is the top (MaxVal), last the bottom (MinVal).
        QCOMPARE(axis.YLabel.size(), ticks + 1);
        QCOMPARE(axis.YLabel.first(), topLabel);
        QCOMPARE(axis.YLabel.last(), bottomLabel);
    }

    void niceSteps()
    {
        // Each mantissa maps to the smallest of 1, 2, 2.5, 5 and 10 that is not below it: 1.5
        // gives 2, 2.2 gives 2.5, 2.6 gives 5, and 5.1 gives 10.
        const QList<QPair<double, double>> five
            = {{1, 1}, {1.5, 2}, {2.2, 2.5}, {2.6, 5}, {5.1, 10}};
        for (const auto& [m, step] : five)
            QCOMPARE(NiceStep5(m), step);
        // A zero span still gets 1. A negative value keeps its sign, so -74 gives -80, and small
        // magnitudes scale down, so 0.0101 gives 0.012.
        QCOMPARE(NiceAutoSpan(0), 1.0);
        QCOMPARE(NiceAutoSpan(87), 100.0);
        QCOMPARE(NiceAutoSpan(-74), -80.0);
        QCOMPARE(NiceAutoSpan(0.0101), 0.012);
        QCOMPARE(NiceManualSpan(7, 4), 8.0);
        // A mantissa just above a step takes the next one.
        QCOMPARE(NiceAutoSpan(20000001), 25000000.0);
        // Even a mantissa a hair above 5 moves to the next step, 10.
        QCOMPARE(NiceStep5(5.0000001), 10.0);
        QCOMPARE(NiceManualSpan(20000001, 4), 40000000.0);
    }

    // The labels are kept as the plot documents store them, with a point in
    // every locale; the drawing shows them in the user's.
    void labelsKeepThePointInEveryLocale()
    {
        // Labels computed under the German locale must still use a point, not a comma.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        PlotAxis axis;
        axis.Min = LimitManual;
        axis.Max = LimitManual;
        axis.ManualMaxVal = 1;
        // Manual 0 to 1 with the tick mode left at its default gives steps of 0.1, so the second
        // label is 0.90.
        ApplyAxisLimits(axis, 0, 0);
        QCOMPARE(axis.YLabel.first(), QStringLiteral("1.00"));
        QCOMPARE(axis.YLabel[1], QStringLiteral("0.90"));
        // Restores the locale for the tests that follow.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    // The scatter X axis spans the companions of both sides. Its minimum of 12 comes from side 1
    // and its maximum of 50 as well, while side 0's 20 and 35 fall inside.
    void scatterAxisCoversBothSides()
    {
        PlotLines y;
        y.resize(1);
        y(0, 1) = line({pointAt(2000, 1)});
        y(1, 1) = line({pointAt(2000, 1)});
        PlotLines x;
        x.resize(1);
        x(0, 1) = line({pointAt(2000, 20), pointAt(2000.5, 35)});
        x(1, 1) = line({pointAt(2000, 12), pointAt(2000.5, 50)});
        PlotInfo info;
        info.ScatterGraph = true;
        for (PlotAxis* a : {&info.LeftAxis, &info.RightAxis}) {
            a->ShowAxis = true;
            a->AxisNumber = 1;
        }
        info.ScatterXAxis.Min = LimitFitData;
        info.ScatterXAxis.Max = LimitFitData;
        // The chained assignment sets the time axis minimum to 1234 and keeps that number to show
        // it survives.
        const double timeMin = info.TimeAxis.MinVal = 1234;
        RescaleAxes(y, x, info);
        QCOMPARE(info.ScatterXAxis.MinVal, 10.0); // 12 .. 50: span 38, nice 40 in 8 steps of 5
        QCOMPARE(info.ScatterXAxis.MaxVal, 50.0);
        QCOMPARE(info.TimeAxis.MinVal, timeMin); // untouched in a scatter plot

        // A side without any point brings 0 and -1.
        x(1, 1) = line({});
        // Side 0 still brings 20 and 35, and the empty side brings 0 and -1. The span from -1 to
        // 35 snaps to -5 to 35, which is 40 in steps of 5.
        RescaleAxes(y, x, info);
        QCOMPARE(info.ScatterXAxis.MinVal, -5.0);
        QCOMPARE(info.ScatterXAxis.MaxVal, 35.0);
    }

    // A default PlotInfo with no lines leaves the time and left axis values as set and writes no
    // time labels.
    void noVerticalAxisChangesNothing()
    {
        PlotInfo info;
        info.TimeAxis.TimeEntry = LimitManual;
        info.TimeAxis.MinVal = 7;
        info.LeftAxis.MinVal = 3;
        RescaleAxes(PlotLines(), PlotLines(), info);
        QCOMPARE(info.TimeAxis.MinVal, 7.0);
        QCOMPARE(info.LeftAxis.MinVal, 3.0);
        QVERIFY(info.TimeAxis.XLabel1.isEmpty());
    }

    // Points of both sides count: 15 March 2000 pulls the start back to the first of March, and 10
    // September 2000 pushes the end to the first of October. That is seven months and 7 time
    // ticks.
    void timeAxisByMode()
    {
        PlotLines lines;
        lines.resize(1);
        lines(0, 1) = line({point(20000315, 1), point(20000720, 2)});
        lines(1, 1) = line({point(20000910, 1)});
        PlotInfo info;
        info.LeftAxis.ShowAxis = true;
        info.LeftAxis.AxisNumber = 1;
        info.RightAxis.AxisNumber = 1; // hidden, its dates count all the same
        info.TimeAxis.TimeEntry = LimitFitData;
        RescaleAxes(lines, PlotLines(), info);
        const double march = 2000 + TypeConvUtils::MonthStartInYear(3);
        const double october = 2000 + TypeConvUtils::MonthStartInYear(10);
        QVERIFY(qAbs(info.TimeAxis.MinVal - march) < 1e-9);
        QVERIFY(qAbs(info.TimeAxis.MaxVal - october) < 1e-9);
        QCOMPARE(int(info.TimeAxis.TimeTicksVal), 7);

        // Fixed takes the range over; rescaling again and again never creeps.
        info.TimeAxis.TimeEntry = LimitFixed;
        // Four rescales in Fixed mode must give the same range each time.
        for (int i = 0; i < 4; ++i)
            RescaleAxes(lines, PlotLines(), info);
        QVERIFY(qAbs(info.TimeAxis.MinVal - march) < 1e-9);
        QVERIFY(qAbs(info.TimeAxis.MaxVal - october) < 1e-9);
        QCOMPARE(int(info.TimeAxis.TimeTicksVal), 7);

        // Manual with a set tick count.
        info.TimeAxis.TimeEntry = LimitManual;
        // January 1990 to December 2002 runs from 1990.0 to the end of December, 2003.0. The
        // requested 30 ticks come out as 26.
        info.TimeAxis.TimeYearStart = 1990;
        info.TimeAxis.TimeMonthStart = 1;
        info.TimeAxis.TimeYearEnd = 2002;
        info.TimeAxis.TimeMonthEnd = 12;
        info.TimeAxis.TimeTicks = TicksManual;
        info.TimeAxis.ManualTimeTicksVal = 30;
        RescaleAxes(lines, PlotLines(), info);
        QCOMPARE(info.TimeAxis.MinVal, 1990.0);
        QCOMPARE(info.TimeAxis.MaxVal, 2003.0);
        QCOMPARE(int(info.TimeAxis.TimeTicksVal), 26);

        // Fit Data without any point: 2000 to 2001 before snapping.
        info.TimeAxis.TimeEntry = LimitFitData;
        info.TimeAxis.TimeTicks = TicksAuto;
        // With no points, only loose bounds are checked around the fallback year.
        RescaleAxes(PlotLines(), PlotLines(), info);
        QVERIFY(info.TimeAxis.MinVal >= 2000 && info.TimeAxis.MaxVal <= 2001.2);
        QVERIFY(info.TimeAxis.TimeTicksVal >= 1);
    }
};

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(tst_AxisRescaling)
#include "tst_AxisRescaling.moc"
