// Tests of the regression summary table and of copying its check marks back.
#include "PlotDocumentSamples.h"
#include "TestEnvironment.h"
#include "maintenance/MemoryRecordsetModel.h"
#include "timeseries/model/RegressionSummary.h"

#include <QTest>

using namespace RegressionSummary;

class tst_RegressionSummary : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestEnvironment::init(); }

    // The sample has lines (0,1), (0,2) and (1,1). With both axes shown, Build gives one row per
    // line, left side first, and then one row per axis: 3 + 2 = 5.
    void rowsOfSeriesThenAxes()
    {
        PlotDocument doc = PlotDocumentSamples::TimeSeries();
        // A Well of 40 characters must come through whole, with none cut off at 32.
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
        // 0.000123456789 rounded to five significant digits is 0.00012346; likewise 123456789
        // becomes 123460000.
        QVERIFY(qFuzzyCompare(cell(0, "Slope").toDouble(), 0.00012346));
        QVERIFY(qFuzzyCompare(cell(1, "Slope").toDouble(), 123460000.0));
        // Row 1 is line (0,2), which has no points, so N is 0.
        QCOMPARE(cell(1, "N").toInt(), 0); // no points
        QCOMPARE(cell(2, "side").toInt(), 1);
        // Only the Constituent text before the tab is shown.
        QCOMPARE(cell(2, "Constituent").toString(), QStringLiteral("Headache")); // before the tab
        QCOMPARE(cell(3, "Well").toString(), QStringLiteral("Left Axis"));
        QCOMPARE(cell(3, "Constituent").toString(), QStringLiteral("All points combined"));
        // Axis rows carry side -1. This axis row's coefficient is -2.0, the same value a fresh
        // PlotLine starts with.
        QCOMPARE(cell(3, "side").toInt(), -1);
        QCOMPARE(cell(3, "Correlation Coefficient").toDouble(), -2.0);
        // Points of status 0 do not count: line (0,1) has statuses 1, 2, 0.
        QCOMPARE(cell(0, "N").toInt(), 2);
        // The left axis counts the points of its lines together: 2 from line (0,1) plus none from
        // line (0,2).
        QCOMPARE(cell(3, "N").toInt(), 2);
        QCOMPARE(cell(4, "Well").toString(), QStringLiteral("Right Axis"));
        // The axis row's check mark mirrors RightAxis.ShowRegressionLine, which was set above.
        QCOMPARE(cell(4, "chkShow Line").toBool(), true);
        QCOMPARE(cell(4, "N").toInt(), 2); // line (1,1): statuses 1, 2

        // Hiding both axes drops both axis rows: 5 - 2 = 3.
        doc.PlotInfo.LeftAxis.ShowAxis = false;
        doc.PlotInfo.RightAxis.ShowAxis = false;
        QCOMPARE(Build(doc).rows.size(), 3);
    }

    // The summary's rounded columns show their five digits, and zeros up to
    // the point from 10^15 to 10^21, never a double's digits beyond them.
    void roundedColumnsShowTheirDigits_data()
    {
        // For example, 1.234567e15 rounds to 1.2346e15 and shows as "1234600000000000".
        // -1.99999e17 rounds up to -2.0000e17, so the carry shows as "-200000000000000000". From
        // 10^21 the exponent form "1.2346E+21" is used.
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("shown");
        QTest::newRow("decimals") << 0.000123456789 << "0.00012346";
        QTest::newRow("10^15") << 1.234567e15 << "1234600000000000";
        QTest::newRow("10^16") << 8.04690001e16 << "80469000000000000";
        QTest::newRow("10^17") << -1.99999e17 << "-200000000000000000";
        QTest::newRow("10^18") << 3.14159265e18 << "3141600000000000000";
        QTest::newRow("10^19") << 2.71828183e19 << "27183000000000000000";
        QTest::newRow("10^20") << 9.99987e20 << "999990000000000000000";
        QTest::newRow("10^21") << 1.234567e21 << "1.2346E+21";
    }
    void roundedColumnsShowTheirDigits()
    {
        QFETCH(double, value);
        QFETCH(QString, shown);
        PlotDocument doc = PlotDocumentSamples::TimeSeries();
        doc.TimeSeriesLines(0, 1).RegressionSlope = value;
        doc.TimeSeriesLines(0, 1).RegressionYIntercept = -value;
        doc.TimeSeriesLines(0, 1).CorrelationCoefficient = value;
        // The text is read through MemoryRecordsetModel, so the check covers what the table shows,
        // not the stored double.
        MemoryRecordset table = Build(doc);
        MemoryRecordsetModel model;
        model.setRecordset(&table);
        const auto cell = [&](const char* field) {
            return model.index(0, table.structure.indexOf(QLatin1String(field))).data().toString();
        };
        QCOMPARE(cell("Slope"), shown);
        // The intercept was set to -value, so its expected text is the shown text with the sign
        // flipped.
        QCOMPARE(cell("Y Intercept"),
            shown.startsWith(QLatin1Char('-')) ? shown.mid(1) : QLatin1Char('-') + shown);
        QCOMPARE(cell("Correlation Coefficient"), shown);
        // The other numbers show as they are.
        QCOMPARE(cell("N"), QStringLiteral("2"));
    }

    // A scatter point counts only with its companion point counted too.
    void scatterCountsPairs()
    {
        // At first both pairs of line (0,1) count, giving 2.
        PlotDocument doc = PlotDocumentSamples::Scatter();
        // Series statuses 1, 2; companion statuses 1, 2: both count.
        QCOMPARE(CountedPoints(doc, 0, 1), 2);
        // Once this one companion point is marked not detected, its pair stops counting and the
        // count drops to 1.
        doc.ScatterLines(0, 1).Points[2].Status = PointNotDetected;
        QCOMPARE(CountedPoints(doc, 0, 1), 1);
    }

    void checksComeBack()
    {
        PlotDocument doc = PlotDocumentSamples::TimeSeries();
        // All marks are set to true, then row 2, line (1,1) on the right side, is cleared. The
        // right axis row's Well is given odd case and blanks, and must still be matched to the
        // right axis.
        MemoryRecordset table = Build(doc);
        for (QSqlRecord& row : table.rows)
            row.setValue(QStringLiteral("chkShow Line"), true);
        table.rows[2].setValue(QStringLiteral("chkShow Line"), false);
        table.rows[4].setValue(QStringLiteral("Well"), QStringLiteral("  right axis "));
        // Apply must read only the check marks and Well, so this edited Slope must not reach the
        // document.
        table.rows[0].setValue(QStringLiteral("Slope"), 99.0); // other columns are not read
        Apply(table, doc);
        QVERIFY(doc.TimeSeriesLines(0, 1).ShowRegressionLine);
        QVERIFY(doc.TimeSeriesLines(0, 2).ShowRegressionLine);
        QVERIFY(!doc.TimeSeriesLines(1, 1).ShowRegressionLine);
        QVERIFY(doc.PlotInfo.LeftAxis.ShowRegressionLine);
        QVERIFY(doc.PlotInfo.RightAxis.ShowRegressionLine);
        QVERIFY(doc.TimeSeriesLines(0, 1).RegressionSlope != 99.0);
        // Caption puts "Regression Statistics for " in front of the given title.
        QCOMPARE(Caption(QStringLiteral("Time Series: x.TS")),
            QStringLiteral("Regression Statistics for Time Series: x.TS"));
    }
};

QTEST_GUILESS_MAIN(tst_RegressionSummary)
#include "tst_RegressionSummary.moc"
