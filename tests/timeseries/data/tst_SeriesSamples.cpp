// Tests of line loading, scatter pairing, regressions and axis units.
#include "SeriesFixture.h"
#include "TestEnvironment.h"
#include "timeseries/data/RegressionAccumulator.h"

#include <QPointF>
#include <QRandomGenerator>
#include <QTest>

using namespace TimeSeriesBase;
using namespace SeriesFixture;

// Registers QList<double> so QTest columns and QFETCH can carry it.
Q_DECLARE_METATYPE(QList<double>)

namespace {

// The pairing as a plain search: for each Y point the first X point after the
// last pair that lies less than 0.005 from it.
QList<QPair<double, double>> referencePairs(const QList<double>& y, const QList<double>& x)
{
    QList<QPair<double, double>> pairs;
    int next = 0;
    for (double yd : y) {
        for (int j = next; j < x.size(); ++j) {
            // The 1e-9 margin leaves a difference written as exactly 0.005 unpaired, even if
            // binary rounding puts it a hair below. The test row "exactly 0.005 does not pair"
            // expects this.
            if (std::fabs(yd - x[j]) < 0.005 - 1e-9) {
                pairs.append({yd, x[j]});
                // The search resumes after the used X point, so each X serves one Y at most and
                // pairs keep their order.
                next = j + 1;
                break;
            }
        }
    }
    return pairs;
}

// Each point's value is twice its date. All points are detected, and only their dates are checked.
PlotLine datedLine(const QList<double>& dates)
{
    QList<PlotPoint> points;
    for (double d : dates)
        points.append(pointAt(d, d * 2));
    return line(points);
}

// Sets up one line on side 0 with its names and counts it in TimeSeriesCount[0]. ScatterLines is
// sized too, so a scatter load has a place for the companion line.
PlotDocument documentWithLine(bool scatter, const QString& well, const QString& constituent)
{
    PlotDocument document;
    document.PlotInfo.ScatterGraph = scatter;
    document.TimeSeriesLines.resize(1);
    document.ScatterLines.resize(1);
    document.TimeSeriesCount[0] = 1;
    document.TimeSeriesLines(0, 1).Well = well;
    document.TimeSeriesLines(0, 1).Constituent = constituent;
    return document;
}

} // namespace

class tst_SeriesSamples : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { TestEnvironment::init(); }

    // A tab splits a group name from a comma list of members. Quotes keep commas inside a member,
    // a doubled quote stands for one quote, and blanks around names are dropped. A plain
    // constituent has no members.
    void requestNamesTravelAsValues_data()
    {
        QTest::addColumn<QString>("constituent");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("members");
        QTest::newRow("one event") << "O'Brien syndrome"
                                   << "O'Brien syndrome" << QStringList();
        QTest::newRow("group") << " Liver \t'Hepatitis','O''Brien syndrome'"
                               << "Liver" << QStringList {"Hepatitis", "O'Brien syndrome"};
        QTest::newRow("unquoted and blanks") << "G\t a , 'b,c' ,d"
                                             << "G" << QStringList {"a", "b,c", "d"};
        QTest::newRow("empty list") << "G\t"
                                    << "G" << QStringList();
    }
    void requestNamesTravelAsValues()
    {
        QFETCH(QString, constituent);
        QFETCH(QString, name);
        QFETCH(QStringList, members);
        // The drug name with a quote and dashes must come through unchanged. The two flags land in
        // ScatterGraph and ManualOutliers.
        const SampleRequest r = SampleRequest::ForLine("Drug'; --", constituent, true, false);
        QCOMPARE(r.Well, QStringLiteral("Drug'; --"));
        QCOMPARE(r.Constituent, name);
        QCOMPARE(r.Members, members);
        QVERIFY(r.ScatterGraph);
        QVERIFY(!r.ManualOutliers);
    }

    void timeSeriesLineLoadsAndReloadFalseAsksNothing()
    {
        PlotDocument document = documentWithLine(false, "Aspirin", "Nausea");
        FakeSource source;
        // Each Row given as {date, result} takes the struct defaults for the rest: detected,
        // included, unit "cases".
        source.answers[{"Aspirin", "Nausea"}] = rows({{20000101, 1}, {20010101, 3}, {20020101, 5}});
        LoadLineResult r
            = LoadLineSamples(document, "Nausea", "Aspirin", 0, 1, true, &source, readRows);
        QCOMPARE(r.Result, LoadLineResult::Loaded);
        QCOMPARE(source.requests.size(), 1);
        QCOMPARE(source.requests[0].Well, QStringLiteral("Aspirin"));
        QCOMPARE(document.Site.DBModTime, source.modified);
        const PlotLine& l = document.TimeSeriesLines(0, 1);
        QCOMPARE(l.pointCount(), 3);
        QVERIFY(l.ContainsData);
        QCOMPARE(l.Units, QStringLiteral("cases"));
        // The values 1, 3, 5 at 2000, 2001, 2002 rise by 2 per decimal year, on a straight line,
        // so r is near 1.
        QVERIFY(qAbs(l.RegressionSlope - 2.0) < 1e-9); // two per year
        QVERIFY(l.CorrelationCoefficient > 0.999);

        // Without reload the kept rows are read again; the source is not asked
        // (it may even be gone).
        document.TimeSeriesLines(0, 1).DBSamples->rows.removeLast();
        // With reload off and no source, the line is rebuilt from the rows kept on it. Dropping
        // one row beforehand shows the rebuild really rereads them: 2 points, and still one
        // request.
        r = LoadLineSamples(document, "Nausea", "Aspirin", 0, 1, false, nullptr, readRows);
        QCOMPARE(r.Result, LoadLineResult::Loaded);
        QCOMPARE(source.requests.size(), 1);
        QCOMPARE(document.TimeSeriesLines(0, 1).pointCount(), 2);
    }

    void scatterCompanionIsNamedSharedAndPaired_data()
    {
        QTest::addColumn<bool>("conGraph");
        QTest::addColumn<QString>("companionWell");
        QTest::addColumn<QString>("companionConstituent");
        // When conGraph is true, the companion keeps the line's well and takes ScatterAxisCon as
        // constituent. When it is false, it takes ScatterAxisWell and keeps the line's
        // constituent.
        QTest::newRow("X is an adverse event") << true << "Aspirin"
                                               << "Headache";
        QTest::newRow("X is a drug") << false << "Ibuprofen"
                                     << "Nausea";
    }
    void scatterCompanionIsNamedSharedAndPaired()
    {
        QFETCH(bool, conGraph);
        QFETCH(QString, companionWell);
        QFETCH(QString, companionConstituent);
        PlotDocument document = documentWithLine(true, "Aspirin", "Nausea");
        document.PlotInfo.ScatterConGraph = conGraph;
        document.PlotInfo.ScatterAxisCon = "Headache";
        document.PlotInfo.ScatterAxisWell = "Ibuprofen";
        // A fresh shared recordset lets the test check by pointer that the companion uses the very
        // same date selections.
        document.TimeSeriesLines(0, 1).DateSelections = std::make_shared<MemoryRecordset>();
        FakeSource source;
        source.answers[{"Aspirin", "Nausea"}]
            = rows({{20000101, 2}, {20000301, 4}, {20000501, 6}, {20000701, 8}});
        // One day is about 0.0027 of a year, under 0.005. So 1 Jan pairs with 2 Jan and 1 July
        // with 2 July, 1 May pairs exactly, 1 March has no partner, and 1 October is left over.
        // The pairs are (1, 2), (3, 6) and (4, 8).
        source.answers[{companionWell, companionConstituent}]
            = rows({{20000102, 1}, {20000501, 3}, {20000702, 4}, {20001001, 9}});
        const LoadLineResult r
            = LoadLineSamples(document, "Nausea", "Aspirin", 0, 1, true, &source, readRows);
        QCOMPARE(r.Result, LoadLineResult::Loaded);
        const PlotLine& y = document.TimeSeriesLines(0, 1);
        const PlotLine& x = document.ScatterLines(0, 1);
        QCOMPARE(x.Well, companionWell);
        QCOMPARE(x.Constituent, companionConstituent);
        QCOMPARE(x.DateSelections.get(), y.DateSelections.get());
        QCOMPARE(y.pointCount(), 3);
        QCOMPARE(x.pointCount(), 3);
        // Points are read from index 1 here, so index 2 is the second pair, dated 1 May.
        QCOMPARE(y.Points[2].Concentration, 6.0);
        QCOMPARE(x.Points[2].Concentration, 3.0);
        // y = 2x - 0 over (1, 2), (3, 6), (4, 8)
        QVERIFY(qAbs(y.RegressionSlope - 2.0) < 1e-9);
        QVERIFY(qAbs(y.RegressionYIntercept) < 1e-9);

        // New date selections of the line: rebuilt from the kept rows without
        // asking the study, the companion following the line's selections.
        const int asked = int(source.requests.size());
        document.TimeSeriesLines(0, 1).DateSelections = std::make_shared<MemoryRecordset>();
        const LoadLineResult again
            = LoadLineSamples(document, "Nausea", "Aspirin", 0, 1, false, nullptr, readRows);
        QCOMPARE(again.Result, LoadLineResult::Loaded);
        QCOMPARE(int(source.requests.size()), asked);
        QCOMPARE(document.ScatterLines(0, 1).DateSelections.get(),
            document.TimeSeriesLines(0, 1).DateSelections.get());
        QCOMPARE(document.TimeSeriesLines(0, 1).pointCount(), 3);
    }

    void failuresReachTheCaller()
    {
        PlotDocument document = documentWithLine(false, "Aspirin", "Nausea");
        FakeSource source;
        source.fail = true;
        LoadLineResult r
            = LoadLineSamples(document, "Nausea", "Aspirin", 0, 1, true, &source, readRows);
        QCOMPARE(r.Result, LoadLineResult::SourceFailed);
        // The source's error text reaches the caller unchanged.
        QCOMPARE(r.Error, QStringLiteral("no such table: Samples"));

        // The fixture reader answers error 100 for this constituent, which the load reports as
        // ReaderError100.
        document.TimeSeriesLines(0, 1).Constituent = "error100";
        source.fail = false;
        r = LoadLineSamples(document, "error100", "Aspirin", 0, 1, true, &source, readRows);
        QCOMPARE(r.Result, LoadLineResult::ReaderError100);
    }

    void pairing_data()
    {
        QTest::addColumn<QList<double>>("y");
        QTest::addColumn<QList<double>>("x");
        QTest::addColumn<QList<double>>("pairedY");
        QTest::addColumn<QList<double>>("pairedX");
        using L = QList<double>;
        QTest::newRow("same dates") << L {1, 2, 3} << L {1, 2, 3} << L {1, 2, 3} << L {1, 2, 3};
        // 2000.5 and 2000.505 stay apart, while 2001.0 and 2001.0049 pair.
        QTest::newRow("exactly 0.005 does not pair")
            << L {2000.5, 2001.0} << L {2000.505, 2001.0049} << L {2001.0} << L {2001.0049};
        QTest::newRow("just under 0.005 pairs")
            << L {2000.5} << L {2000.5049} << L {2000.5} << L {2000.5049};
        QTest::newRow("x before, between and after dropped")
            << L {5, 7} << L {1, 2, 5.001, 6, 7, 8, 9} << L {5, 7} << L {5.001, 7};
        QTest::newRow("y without partner dropped")
            << L {1, 2, 3, 4} << L {2, 4} << L {2, 4} << L {2, 4};
        QTest::newRow("no pair at all") << L {1, 2} << L {3, 4} << L {} << L {};
        // Both 1 and 1.001 are within reach of 1.002, but the first Y takes it and leaves the
        // second without a partner.
        QTest::newRow("one x serves one y") << L {1, 1.001} << L {1.002} << L {1} << L {1.002};
        // Y 3 pairs with X 3 and Y 1 with X 1. Y 2's partner comes before the last used X, so Y 2
        // is dropped.
        QTest::newRow("out of order") << L {3, 1, 2} << L {2, 3, 1} << L {3, 1} << L {3, 1};
    }
    void pairing()
    {
        QFETCH(QList<double>, y);
        QFETCH(QList<double>, x);
        QFETCH(QList<double>, pairedY);
        QFETCH(QList<double>, pairedX);
        PlotLine ly = datedLine(y), lx = datedLine(x);
        PairScatterPoints(ly, lx);
        QList<double> gotY, gotX;
        for (int i = 1; i <= ly.pointCount(); ++i)
            gotY.append(ly.Points[i].DecimalDate);
        for (int i = 1; i <= lx.pointCount(); ++i)
            gotX.append(lx.Points[i].DecimalDate);
        QCOMPARE(gotY, pairedY);
        QCOMPARE(gotX, pairedX);
        // Both lines keep ContainsData even in the "no pair at all" row.
        QVERIFY(ly.ContainsData); // kept even without a pair
        QVERIFY(lx.ContainsData);
    }

    // An empty companion empties the line too and clears ContainsData on both.
    void pairingWithoutDataEmptiesBoth()
    {
        PlotLine y = datedLine({1, 2});
        PlotLine x = line({});
        PairScatterPoints(y, x);
        QCOMPARE(y.pointCount(), 0);
        QVERIFY(!y.ContainsData);
        QVERIFY(!x.ContainsData);
    }

    // The one-pass pairing agrees with the plain search on dated series with
    // near misses, duplicates and gaps.
    void pairingMatchesThePlainSearch()
    {
        // The fixed seed repeats the same 200 rounds. Steps of 0 to 3 times 0.004 and 0.003
        // produce repeated dates, near misses and gaps.
        QRandomGenerator random(28);
        for (int round = 0; round < 200; ++round) {
            QList<double> y, x;
            double dy = 2000, dx = 2000;
            for (int i = 0; i < 60; ++i) {
                dy += random.bounded(4) * 0.004;
                dx += random.bounded(4) * 0.003;
                y.append(dy);
                x.append(dx);
            }
            PlotLine ly = datedLine(y), lx = datedLine(x);
            PairScatterPoints(ly, lx);
            const auto expected = referencePairs(y, x);
            QCOMPARE(ly.pointCount(), int(expected.size()));
            for (int i = 0; i < expected.size(); ++i) {
                QCOMPARE(ly.Points[i + 1].DecimalDate, expected[i].first);
                QCOMPARE(lx.Points[i + 1].DecimalDate, expected[i].second);
            }
        }
    }

    void lineRegression_data()
    {
        QTest::addColumn<QList<double>>("values");
        QTest::addColumn<QList<int>>("statuses");
        QTest::addColumn<double>("slope");
        QTest::addColumn<double>("intercept");
        QTest::addColumn<double>("correlation");
        QTest::newRow("detected only")
            << QList<double> {1, 100, 3} << QList<int> {1, 2, 1} << 1.0 << 0.0 << 1.0;
        QTest::newRow("single usable point")
            << QList<double> {7, 9} << QList<int> {1, 0} << 0.0 << 7.0 << -2.0;
        QTest::newRow("non-detects and outliers only")
            << QList<double> {1, 2} << QList<int> {0, 2} << 0.0 << 0.0 << -2.0;
    }
    void lineRegression()
    {
        QFETCH(QList<double>, values);
        QFETCH(QList<int>, statuses);
        QFETCH(double, slope);
        QFETCH(double, intercept);
        QFETCH(double, correlation);
        QList<PlotPoint> points;
        for (int i = 0; i < values.size(); ++i)
            points.append(pointAt(1 + i, values[i], qint16(statuses[i])));
        PlotLine l = line(points);
        // For a time series, the same line serves as both arguments.
        ComputeLineRegression(false, l, l);
        QVERIFY(qAbs(l.RegressionSlope - slope) < 1e-12);
        QVERIFY(qAbs(l.RegressionYIntercept - intercept) < 1e-12);
        QCOMPARE(l.CorrelationCoefficient, correlation);
    }

    // A scatter companion shorter than its line: pairs only up to the shorter.
    void scatterRegressionStopsAtTheShorterLine()
    {
        PlotLine y = line({pointAt(1, 2), pointAt(2, 4), pointAt(3, 100)});
        PlotLine x = line({pointAt(1, 1), pointAt(2, 2)});
        // The third Y point has no X at its index and is left out, so (1, 2) and (2, 4) give y =
        // 2x.
        ComputeLineRegression(true, y, x);
        QCOMPARE(y.RegressionSlope, 2.0);
        QCOMPARE(y.RegressionYIntercept, 0.0);
    }

    void axisRegressionCountsOutliers()
    {
        PlotLines lines;
        lines.resize(2);
        lines(0, 1) = line({pointAt(1, 1, PointOutlier), pointAt(2, 2, PointOutlier)});
        lines(0, 2) = line({pointAt(3, 3), pointAt(4, 99, PointNotDetected)});
        PlotLine& onlyOutliers = lines(0, 1);
        // Alone, the line of outliers yields no correlation.
        ComputeLineRegression(false, onlyOutliers, onlyOutliers);
        QCOMPARE(onlyOutliers.CorrelationCoefficient, -2.0);

        PlotAxis axis;
        ComputeAxisRegression(axis, 0, 2, false, lines, PlotLines());
        QVERIFY(qAbs(axis.RegressionSlope - 1.0) < 1e-12);
        QVERIFY(qAbs(axis.CorrelationCoefficient - 1.0) < 1e-12);

        // No lines: the axis keeps its regression.
        ComputeAxisRegression(axis, 1, 0, false, lines, PlotLines());
        QVERIFY(qAbs(axis.RegressionSlope - 1.0) < 1e-12);
    }

    void accumulatorMatchesTheProgramFormulas()
    {
        RegressionAccumulator sums;
        const double xs[] = {1, 2, 4, 7}, ys[] = {3, 5, 4, 10};
        for (int i = 0; i < 4; ++i)
            sums.add(xs[i], ys[i]);
        double slope, intercept, r;
        // compute writes all three results through its reference parameters.
        sums.compute(slope, intercept, r);
        // n=4, Sx=14, Sy=22, Sxx=70, Sxy=99, Syy=150: D = 84, C = 88, Dy = 116
        QVERIFY(qAbs(slope - 88.0 / 84.0) < 1e-12);
        QVERIFY(qAbs(intercept - (22 - 14 * 88.0 / 84.0) / 4) < 1e-12);
        QVERIFY(qAbs(r - 88.0 / std::sqrt(116.0 * 84.0)) < 1e-12);
    }

    // The edge cases of the formulas: too few points, no spread in x or in y.
    void accumulatorEdgeCases_data()
    {
        QTest::addColumn<QList<QPointF>>("points");
        QTest::addColumn<double>("slope");
        QTest::addColumn<double>("intercept");
        QTest::addColumn<double>("correlation");
        QTest::newRow("perfect positive")
            << QList<QPointF> {{1, 2}, {2, 4}, {3, 6}} << 2.0 << 0.0 << 1.0;
        QTest::newRow("perfect negative") << QList<QPointF> {{1, 3}, {2, 1}} << -2.0 << 5.0 << -1.0;
        QTest::newRow("one point") << QList<QPointF> {{4, 7}} << 0.0 << 7.0 << -2.0;
        QTest::newRow("no points") << QList<QPointF> {} << 0.0 << 0.0 << -2.0;
        QTest::newRow("same x") << QList<QPointF> {{2, 1}, {2, 5}} << 0.0 << 3.0 << -2.0;
        QTest::newRow("same y") << QList<QPointF> {{1, 4}, {3, 4}} << 0.0 << 4.0 << -2.0;
    }
    void accumulatorEdgeCases()
    {
        QFETCH(QList<QPointF>, points);
        QFETCH(double, slope);
        QFETCH(double, intercept);
        QFETCH(double, correlation);
        RegressionAccumulator sums;
        for (const QPointF& p : points)
            sums.add(p.x(), p.y());
        // Seeding the outputs with 9 shows that compute sets each of them even in edge cases.
        double s = 9, i = 9, r = 9;
        sums.compute(s, i, r);
        QCOMPARE(s, slope);
        QCOMPARE(i, intercept);
        QCOMPARE(r, correlation);
    }

    // No lines hides the axis and leaves its units alone. With empty units, the result is the
    // first non-blank line unit kept untrimmed; " " when a line with data has none; and "mg/l"
    // when no line has data. Units already set stay as they are.
    void axisUnits_data()
    {
        QTest::addColumn<int>("lineCount");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QStringList>("lineUnits");
        QTest::addColumn<QList<bool>>("hasData");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("after");
        QTest::newRow("no lines hides") << 0 << "" << QStringList() << QList<bool>() << false << "";
        QTest::newRow("first unit untrimmed") << 2 << "" << QStringList {"  ", " cases "}
                                              << QList<bool> {true, true} << true << " cases ";
        QTest::newRow("set units stay")
            << 1 << "mg" << QStringList {"cases"} << QList<bool> {true} << true << "mg";
        QTest::newRow("data without units")
            << 2 << "" << QStringList {"", ""} << QList<bool> {false, true} << true << " ";
        QTest::newRow("no data no units")
            << 1 << "" << QStringList {""} << QList<bool> {false} << true << "mg/l";
    }
    void axisUnits()
    {
        QFETCH(int, lineCount);
        QFETCH(QString, before);
        QFETCH(QStringList, lineUnits);
        QFETCH(QList<bool>, hasData);
        QFETCH(bool, shown);
        QFETCH(QString, after);
        PlotLines lines;
        // All lines sit on side 1, numbered from 1.
        lines.resize(int(lineUnits.size()));
        for (int n = 1; n <= lineUnits.size(); ++n) {
            lines(1, n).Units = lineUnits[n - 1];
            lines(1, n).ContainsData = hasData[n - 1];
        }
        PlotAxis axis;
        // ShowAxis starts opposite to the expected value, so SetAxisUnits must set it either way.
        axis.ShowAxis = !shown;
        axis.Units = before;
        SetAxisUnits(lineCount, axis, 1, lines);
        QCOMPARE(axis.ShowAxis, shown);
        QCOMPARE(axis.Units, after);
    }

    // The scatter X axis by two calls: side 0 then side 1.
    void scatterAxisByTwoCalls()
    {
        PlotLines companions;
        companions.resize(1);
        companions(0, 1).Units = "kg";
        PlotAxis x;
        // Side 0 with one line sets "kg". Side 1 with no lines then hides the axis but keeps those
        // units.
        SetAxisUnits(1, x, 0, companions);
        SetAxisUnits(0, x, 1, companions);
        QVERIFY(!x.ShowAxis); // the second call decides
        QCOMPARE(x.Units, QStringLiteral("kg"));
    }
};

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(tst_SeriesSamples)
#include "tst_SeriesSamples.moc"
