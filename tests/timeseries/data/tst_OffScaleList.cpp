// Tests of the off-scale list's texts.
#include "SeriesFixture.h"
#include "TestEnvironment.h"
#include "timeseries/data/AxisRescaling.h"
#include "timeseries/data/OffScaleList.h"

#include <QLocale>
#include <QTest>

using namespace TimeSeriesBase;
using namespace SeriesFixture;

namespace {

// A time series 0..10 on the left over 2001, one line per side as given.
PlotDocument timeSeries(const QList<PlotPoint>& left, const QList<PlotPoint>& right = {})
{
    PlotDocument d;
    d.ConGraph = true;
    d.TimeSeriesLines.resize(1);
    d.TimeSeriesLines(0, 1) = line(left, "cases");
    d.TimeSeriesLines(0, 1).Well = "Aspirin";
    d.TimeSeriesLines(0, 1).Constituent = "Nausea";
    d.TimeSeriesLines(1, 1) = line(right, "reports");
    d.TimeSeriesLines(1, 1).Well = "Ibuprofen";
    d.TimeSeriesCount = {1, qint16(right.isEmpty() ? 0 : 1)};
    d.PlotInfo.LeftAxis.MinVal = 0;
    d.PlotInfo.LeftAxis.MaxVal = 10;
    d.PlotInfo.RightAxis.MinVal = 0;
    d.PlotInfo.RightAxis.MaxVal = 100;
    d.PlotInfo.TimeAxis.MinVal = 2001;
    d.PlotInfo.TimeAxis.MaxVal = 2002;
    return d;
}

} // namespace

class tst_OffScaleList : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        TestEnvironment::init();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    void nothingOffScale()
    {
        QCOMPARE(OffScaleEntries(PlotDocument()),
            QStringList {"<all values fit within the vertical scale>"});
        // On a limit is on scale; outside the time range is never listed.
        const PlotDocument d = timeSeries(
            {point(20010305, 10), point(20010306, 0), point(20030101, 50), point(20000101, -3)});
        QCOMPARE(OffScaleEntries(d), QStringList {AllValuesFitText()});
    }

    void timeSeriesEntries()
    {
        PlotDocument d = timeSeries(
            {point(20010305, 12.5), point(20010401, 5), point(20010502, 11, PointNotDetected),
                point(20010601, 20, PointOutlier)},
            {point(20011111, 250)});
        const QStringList expected {"Aspirin on 03/05/2001 was 12.5 cases",
            "Aspirin on 05/02/2001 was 11 cases (ND)", "Aspirin on 06/01/2001 was 20 cases",
            "Ibuprofen on 11/11/2001 was 250 reports"};
        QCOMPARE(OffScaleEntries(d), expected);

        // An adverse event's plot names its lines by drug; a drug's by event.
        d.ConGraph = false;
        QCOMPARE(OffScaleEntries(d).first(), QStringLiteral("Nausea on 03/05/2001 was 12.5 cases"));

        // Inverted limits list the same points.
        d.ConGraph = true;
        std::swap(d.PlotInfo.LeftAxis.MinVal, d.PlotInfo.LeftAxis.MaxVal);
        std::swap(d.PlotInfo.TimeAxis.MinVal, d.PlotInfo.TimeAxis.MaxVal);
        QCOMPARE(OffScaleEntries(d), expected);

        // Dates in the order the user reads them, numbers with the user's separator.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        QCOMPARE(
            OffScaleEntries(d).first(), QStringLiteral("Aspirin on 05.03.2001 was 12,5 cases"));
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    void scatterEntries()
    {
        PlotDocument d;
        d.PlotInfo.ScatterGraph = true;
        d.TimeSeriesLines.resize(1);
        d.ScatterLines.resize(1);
        d.TimeSeriesCount = {1, 0};
        PlotLine& y = d.TimeSeriesLines(0, 1);
        y = line({point(20010305, 5), point(20010405, 15), point(20010505, 6),
                     point(20010605, 1, PointNotDetected)},
            "cases");
        y.Well = "Aspirin";
        y.Constituent = "Nausea";
        // The companion is one point short: pairs run only as far as it goes.
        PlotLine& x = d.ScatterLines(0, 1);
        x = line({point(20010305, 2), point(20010405, 3), point(20010505, 40)}, "reports");
        x.Constituent = "Headache";
        d.PlotInfo.LeftAxis.MaxVal = 10;
        d.PlotInfo.ScatterXAxis.MaxVal = 20;
        QCOMPARE(OffScaleEntries(d),
            (QStringList {"Aspirin on 04/05/2001 Headache 3 reports  Nausea 15 cases",
                "Aspirin on 05/05/2001 Headache 40 reports  Nausea 6 cases"}));
    }

    // A count of 16 to 21 digits is listed as it was read, in the same digits
    // the plot document saves and View Samples shows: never the binary digits
    // a double holds beyond them (12345678901234567168 for 12345678901234567000).
    void countsOfManyDigitsAsRead_data()
    {
        QTest::addColumn<double>("count");
        QTest::addColumn<QString>("shown");
        QTest::newRow("16 digits") << 1234567890123456.0 << "1234567890123456";
        QTest::newRow("19 digits") << 1234567890123456800.0 << "1234567890123456800";
        QTest::newRow("20 digits") << 12345678901234567000.0 << "12345678901234567000";
        QTest::newRow("21 digits") << 123456789012345670000.0 << "123456789012345670000";
    }
    void countsOfManyDigitsAsRead()
    {
        QFETCH(double, count);
        QFETCH(QString, shown);
        const PlotDocument d = timeSeries({point(20010305, count)});
        QCOMPARE(OffScaleEntries(d),
            QStringList {
                QStringLiteral("Aspirin on 03/05/2001 was ") + shown + QStringLiteral(" cases")});
    }

    // Axes fitted to the data hold every count, however many digits: 20000001 is on the
    // scale of the time series and of the scatter plot's X axis (their axes ended at
    // 20000000 when the scale search kept its mantissa in single precision).
    void fittedAxesHoldEveryCount_data()
    {
        QTest::addColumn<bool>("scatter");
        QTest::newRow("time series") << false;
        QTest::newRow("scatter plot") << true;
    }
    void fittedAxesHoldEveryCount()
    {
        QFETCH(bool, scatter);
        PlotDocument d = timeSeries({point(20010305, 20000001), point(20010405, 3)});
        d.PlotInfo.ScatterGraph = scatter;
        d.ScatterLines.resize(1);
        d.ScatterLines(0, 1) = line({point(20010305, 20000001), point(20010405, 7)}, "reports");
        d.ScatterLines(0, 1).Constituent = "Headache";
        for (PlotAxis* axis : {&d.PlotInfo.LeftAxis, &d.PlotInfo.ScatterXAxis}) {
            axis->Min = LimitZero;
            axis->Max = LimitFitData;
        }
        d.PlotInfo.LeftAxis.ShowAxis = true;
        d.PlotInfo.LeftAxis.AxisNumber = 1;
        d.PlotInfo.TimeAxis.TimeEntry = LimitFitData;
        QVERIFY(RescaleAxes(d.TimeSeriesLines, d.ScatterLines, d.PlotInfo));
        const PlotAxis& axis = scatter ? d.PlotInfo.ScatterXAxis : d.PlotInfo.LeftAxis;
        QCOMPARE(axis.MaxVal, 25000000.0);
        QCOMPARE(axis.YLabel.first(), QStringLiteral("25000000"));
        QCOMPARE(OffScaleEntries(d), QStringList {AllValuesFitText()});
    }
};

QTEST_GUILESS_MAIN(tst_OffScaleList)
#include "tst_OffScaleList.moc"
