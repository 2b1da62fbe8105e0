// Tests of the comparison of axis settings and of storing them as the
// defaults of new plots.
#include "TestEnvironment.h"
#include "app/INISettings.h"
#include "timeseries/model/PlotSettingsCompare.h"
#include "timeseries/model/TimeSeriesBase.h"

#include <QLocale>
#include <QTest>

#include <functional>

using namespace TimeSeriesBase;

using Change = std::function<void(PlotInfo&)>;
// Registering the std::function type as a metatype lets QTest store it in a data column;
// addColumn<Change> and QFETCH need this.
Q_DECLARE_METATYPE(Change)

class tst_PlotSettingsCompare : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestEnvironment::init(); }

    // Each row edits one field of a copy, and "equal" says whether PlotSettingsEqual should still
    // call the two settings the same. The rows with true name fields the comparison leaves out:
    // the current scale and its labels, the time axis's current range, the scatter X axis's
    // ShowAxis, ManualOutliers and ScatterConGraph.
    void fieldsThatCount_data()
    {
        QTest::addColumn<Change>("change");
        QTest::addColumn<bool>("equal");
        QTest::newRow("left Min") << Change([](PlotInfo& i) { i.LeftAxis.Min = 3; }) << false;
        QTest::newRow("right ManualMaxVal")
            << Change([](PlotInfo& i) { i.RightAxis.ManualMaxVal = 9; }) << false;
        QTest::newRow("scatter ManualTicksVal")
            << Change([](PlotInfo& i) { i.ScatterXAxis.ManualTicksVal = 7.5; }) << false;
        // The base holds "mg/l", so this row differs only in letter case, and the comparison must
        // still see a difference.
        QTest::newRow("units, case")
            << Change([](PlotInfo& i) { i.LeftAxis.Units = "MG/L"; }) << false;
        QTest::newRow("axis regression")
            << Change([](PlotInfo& i) { i.LeftAxis.CorrelationCoefficient = 0.5; }) << false;
        QTest::newRow("left ShowAxis")
            << Change([](PlotInfo& i) { i.LeftAxis.ShowAxis = true; }) << false;
        QTest::newRow("scatter ShowAxis")
            << Change([](PlotInfo& i) { i.ScatterXAxis.ShowAxis = true; }) << true;
        // MaxVal and YLabel describe the scale being shown, not the chosen settings, so changing
        // them must keep the two equal.
        QTest::newRow("current scale") << Change([](PlotInfo& i) {
            i.LeftAxis.MaxVal = 42;
            i.LeftAxis.YLabel = {"42"};
        }) << true;
        QTest::newRow("time start month")
            << Change([](PlotInfo& i) { i.TimeAxis.TimeMonthStart = 4; }) << false;
        QTest::newRow("time ticks value")
            << Change([](PlotInfo& i) { i.TimeAxis.ManualTimeTicksVal = 6; }) << false;
        // Like the value axes, the time axis's current MinVal and TimeTicksVal are left out of the
        // comparison.
        QTest::newRow("time current range") << Change([](PlotInfo& i) {
            i.TimeAxis.MinVal = 2000;
            i.TimeAxis.TimeTicksVal = 4;
        }) << true;
        QTest::newRow("scatter item")
            << Change([](PlotInfo& i) { i.ScatterAxisWell = "Drug B"; }) << false;
        QTest::newRow("scatter graph")
            << Change([](PlotInfo& i) { i.ScatterGraph = true; }) << false;
        QTest::newRow("manual outliers")
            << Change([](PlotInfo& i) { i.ManualOutliers = true; }) << true;
        QTest::newRow("scatter con graph")
            << Change([](PlotInfo& i) { i.ScatterConGraph = true; }) << true;
    }
    void fieldsThatCount()
    {
        QFETCH(Change, change);
        QFETCH(bool, equal);
        // Units gets a value so that the "units, case" row changes only the case of an existing
        // text.
        PlotInfo a;
        a.LeftAxis.Units = QStringLiteral("mg/l");
        PlotInfo b = a;
        change(b);
        // Both argument orders are checked, so the comparison must be symmetric for every row.
        QCOMPARE(PlotSettingsEqual(a, b), equal);
        QCOMPARE(PlotSettingsEqual(b, a), equal);
    }

    // The stored defaults are what a new plot reads back, whatever the
    // user's decimal separator.
    void defaultsReadBack()
    {
        // The German locale writes decimals with a comma; the saved and reloaded values must still
        // match, and the stored text must use a point.
        QLocale::setDefault(QLocale(QLocale::German));
        PlotInfo info;
        info.LeftAxis.Min = LimitManual;
        info.LeftAxis.ManualMinVal = 2.5;
        info.LeftAxis.Max = LimitFitData;
        info.LeftAxis.ManualMaxVal = 125.25;
        info.LeftAxis.Ticks = TicksManual;
        info.LeftAxis.ManualTicksVal = 6;
        info.RightAxis.Min = LimitZero;
        info.RightAxis.Max = LimitManual;
        info.RightAxis.ManualMaxVal = -3;
        info.ScatterXAxis.Max = LimitFixed;
        info.TimeAxis.TimeEntry = LimitManual;
        info.TimeAxis.TimeYearStart = 1999;
        info.TimeAxis.TimeMonthStart = 4;
        info.TimeAxis.TimeYearEnd = 2004;
        info.TimeAxis.TimeMonthEnd = 9;
        info.TimeAxis.TimeTicks = TicksManual;
        info.TimeAxis.ManualTimeTicksVal = 8;
        // The defaults go to the program's settings store under the TimeSeries section.
        SaveDefaultAxesToIni(info, QStringLiteral("TimeSeries"));
        PlotInfo read;
        // An empty file name makes the load read that same store.
        LoadDefaultAxesFromIni(read, QString(), QStringLiteral("TimeSeries"));
        // The locale is reset before the checks, because a failing QVERIFY returns at once and
        // would leave German in force.
        QLocale::setDefault(QLocale::c());
        QVERIFY(PlotSettingsEqual(read, info));
        // 125.25 must be stored as "125.25", with a point, not as "125,25".
        QCOMPARE(
            INISettings::ReadINIValue(QStringLiteral("TimeSeries"), QStringLiteral("LeftMaxVal"),
                QString(), INISettings::TypeText, QString(), INISettings::UseStore)
                .toString(),
            QStringLiteral("125.25"));
    }
};

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(tst_PlotSettingsCompare)
#include "tst_PlotSettingsCompare.moc"
