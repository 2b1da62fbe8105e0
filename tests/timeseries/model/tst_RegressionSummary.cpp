// Tests of the regression summary table and of copying its check marks back.
#include "PlotDocumentSamples.h"
#include "TestEnvironment.h"
#include "timeseries/model/RegressionSummary.h"

#include <QTest>

using namespace RegressionSummary;

class tst_RegressionSummary : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestEnvironment::init(); }

    void rowsOfSeriesThenAxes()
    {
        PlotDocument doc = PlotDocumentSamples::TimeSeries();
        doc.TimeSeriesLines(0, 1).Well = QString(40, QLatin1Char('W')); // longer than 32
        doc.TimeSeriesLines(0, 1).RegressionSlope = 0.000123456789;
        doc.TimeSeriesLines(0, 2).RegressionSlope = 123456789;
        doc.PlotInfo.RightAxis.ShowRegressionLine = true;
        const MemoryRecordset table = Build(doc);
        QCOMPARE(table.rows.size(), 5);
        auto cell = [&table](int row, const char* field) {
            return table.rows[row].value(QLatin1String(field));
        };
        QCOMPARE(cell(0, "side").toInt(), 0);
        QCOMPARE(cell(0, "line").toInt(), 1);
        QCOMPARE(cell(0, "Well").toString(), QString(40, QLatin1Char('W')));
        QVERIFY(qFuzzyCompare(cell(0, "Slope").toDouble(), 0.00012346));
        QVERIFY(qFuzzyCompare(cell(1, "Slope").toDouble(), 123460000.0));
        QCOMPARE(cell(1, "N").toInt(), 0); // no points
        QCOMPARE(cell(2, "side").toInt(), 1);
        QCOMPARE(cell(2, "Constituent").toString(), QStringLiteral("Headache")); // before the tab
        QCOMPARE(cell(3, "Well").toString(), QStringLiteral("Left Axis"));
        QCOMPARE(cell(3, "Constituent").toString(), QStringLiteral("All points combined"));
        QCOMPARE(cell(3, "side").toInt(), -1);
        QCOMPARE(cell(3, "Correlation Coefficient").toDouble(), -2.0);
        // Points of status 0 do not count: line (0,1) has statuses 1, 2, 0.
        QCOMPARE(cell(0, "N").toInt(), 2);
        QCOMPARE(cell(3, "N").toInt(), 2);
        QCOMPARE(cell(4, "Well").toString(), QStringLiteral("Right Axis"));
        QCOMPARE(cell(4, "chkShow Line").toBool(), true);
        QCOMPARE(cell(4, "N").toInt(), 2); // line (1,1): statuses 1, 2

        doc.PlotInfo.LeftAxis.ShowAxis = false;
        doc.PlotInfo.RightAxis.ShowAxis = false;
        QCOMPARE(Build(doc).rows.size(), 3);
    }

    // A scatter point counts only with its companion point counted too.
    void scatterCountsPairs()
    {
        PlotDocument doc = PlotDocumentSamples::Scatter();
        // Series statuses 1, 2; companion statuses 1, 2: both count.
        QCOMPARE(CountedPoints(doc, 0, 1), 2);
        doc.ScatterLines(0, 1).Points[2].Status = PointNotDetected;
        QCOMPARE(CountedPoints(doc, 0, 1), 1);
    }

    void checksComeBack()
    {
        PlotDocument doc = PlotDocumentSamples::TimeSeries();
        MemoryRecordset table = Build(doc);
        for (QSqlRecord& row : table.rows)
            row.setValue(QStringLiteral("chkShow Line"), true);
        table.rows[2].setValue(QStringLiteral("chkShow Line"), false);
        table.rows[4].setValue(QStringLiteral("Well"), QStringLiteral("  right axis "));
        table.rows[0].setValue(QStringLiteral("Slope"), 99.0); // other columns are not read
        Apply(table, doc);
        QVERIFY(doc.TimeSeriesLines(0, 1).ShowRegressionLine);
        QVERIFY(doc.TimeSeriesLines(0, 2).ShowRegressionLine);
        QVERIFY(!doc.TimeSeriesLines(1, 1).ShowRegressionLine);
        QVERIFY(doc.PlotInfo.LeftAxis.ShowRegressionLine);
        QVERIFY(doc.PlotInfo.RightAxis.ShowRegressionLine);
        QVERIFY(doc.TimeSeriesLines(0, 1).RegressionSlope != 99.0);
        QCOMPARE(Caption(QStringLiteral("Time Series: x.TS")),
            QStringLiteral("Regression Statistics for Time Series: x.TS"));
    }
};

QTEST_GUILESS_MAIN(tst_RegressionSummary)
#include "tst_RegressionSummary.moc"
