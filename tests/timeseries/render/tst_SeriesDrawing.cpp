// Tests of series drawing on the recording surface: clipping, marker codes,
// the joining-line rules, regression lines, layer order, and the pixel grid of
// large lines on the window surface.
#include "TestEnvironment.h"
#include "analysis/plotline/PlotLineSeries.h"
#include "platform/ImageSurface.h"
#include "platform/RecordingSurface.h"
#include "timeseries/render/SeriesDrawing.h"

#include <QTest>

#include <limits>

using namespace TimeSeriesBase;
using Kind = Surface::DrawOp::Kind;

namespace {

constexpr qint32 kRed = 255;
// Size 5, marker index 80: drawn as a plain circle but counted as a visible
// marker, so markers show up as circles and series lines as lines.
constexpr int kCircleSymbol = 5 * 256 + 80;

PlotPoint at(double date, double value, qint16 status = 1)
{
    PlotPoint p;
    p.DecimalDate = date;
    p.Concentration = value;
    p.Status = status;
    return p;
}

// A time series 2000..2001 by 0..10, one left line with the points.
struct Fixture {
    PlotLines lines, scatter;
    PlotInfo info;
    Fixture(const QList<PlotPoint>& points, int symbol = kCircleSymbol)
    {
        lines.resize(1);
        scatter.resize(1);
        PlotLine& l = lines(0, 1);
        l.Points.append(points);
        l.ContainsData = !points.isEmpty();
        l.Colour = kRed;
        l.Symbol = qint16(symbol);
        info.LeftAxis.ShowAxis = true;
        info.LeftAxis.AxisNumber = 1;
        info.LeftAxis.MinVal = 0;
        info.LeftAxis.MaxVal = 10;
        info.TimeAxis.MinVal = 2000;
        info.TimeAxis.MaxVal = 2001;
    }
    PlotLine& line() { return lines(0, 1); }
    void draw(DrawingSurface& s, bool mono = false, int override = 0, int factor = 1)
    {
        DrawSeriesSide(s, lines, scatter, info, info.LeftAxis, 0, mono, override, factor);
    }
};

RecordingSurface unitSurface()
{
    RecordingSurface s(QSize(1000, 700));
    s.scale(0, 1, 1, 0);
    return s;
}

QList<Surface::DrawOp> coloured(const RecordingSurface& s, Kind kind, qint32 colour)
{
    QList<Surface::DrawOp> out;
    for (const Surface::DrawOp& op : s.ops(kind))
        if (op.colour == colour)
            out.append(op);
    return out;
}

bool isInked(const QImage& image, int x, int y)
{
    return x >= 0 && y >= 0 && x < image.width() && y < image.height()
        && (image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
}

int inked(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += isInked(image, x, y) ? 1 : 0;
    return count;
}

// Pixels inked in a that have no inked pixel of b within one pixel.
int strayPixels(const QImage& a, const QImage& b)
{
    int stray = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            if (!isInked(a, x, y))
                continue;
            bool near = false;
            for (int dy = -1; dy <= 1 && !near; ++dy)
                for (int dx = -1; dx <= 1 && !near; ++dx)
                    near = isInked(b, x + dx, y + dy);
            stray += near ? 0 : 1;
        }
    return stray;
}

} // namespace

class tst_SeriesDrawing : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { TestEnvironment::init(); }

    void clipping_data()
    {
        QTest::addColumn<QList<double>>("segment");
        QTest::addColumn<bool>("inside");
        QTest::addColumn<QList<double>>("clipped");
        using L = QList<double>;
        QTest::newRow("left of the area") << L {-0.5, 0.2, -0.1, 0.8} << false << L {};
        QTest::newRow("above the area") << L {0.2, 1.5, 0.8, 1.2} << false << L {};
        QTest::newRow("across") << L {-1, 0.5, 1, 0.5} << true << L {0, 0.5, 1, 0.5};
        QTest::newRow("vertical") << L {0.5, -1, 0.5, 2} << true << L {0.5, 0, 0.5, 1};
        QTest::newRow("out at the right")
            << L {0.5, 0.5, 1.5, 1.0} << true << L {0.5, 0.5, 1, 0.75};
        QTest::newRow("through the floor") << L {0, 0.5, 1, -0.5} << true << L {0, 0.5, 0.5, 0};
        QTest::newRow("inside") << L {0.25, 0.25, 0.75, 0.5} << true << L {0.25, 0.25, 0.75, 0.5};
    }
    void clipping()
    {
        QFETCH(QList<double>, segment);
        QFETCH(bool, inside);
        QFETCH(QList<double>, clipped);
        double x1, y1, x2, y2;
        QCOMPARE(
            ClipToPlotArea(segment[0], segment[1], segment[2], segment[3], x1, y1, x2, y2), inside);
        if (!inside)
            return;
        const QList<double> got {x1, y1, x2, y2};
        for (int i = 0; i < 4; ++i)
            QVERIFY2(qAbs(got[i] - clipped[i]) < 1e-6, qPrintable(QString::number(got[i])));
    }

    void markerCodes_data()
    {
        QTest::addColumn<int>("symbol");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("scatter");
        QTest::addColumn<int>("companion");
        QTest::addColumn<int>("code");
        QTest::newRow("non-detect") << 0x0503 << 0 << false << 1 << 0x0500;
        QTest::newRow("outlier") << 0x0503 << 2 << false << 1 << 0x0507;
        QTest::newRow("detected") << 0x0503 << 1 << false << 1 << 0x0503;
        QTest::newRow("scatter, companion non-detect") << 0x0503 << 1 << true << 0 << 0x0500;
        QTest::newRow("scatter, outlier") << 0x0503 << 2 << true << 0 << 0x0507;
        QTest::newRow("no symbol, detected") << -1 << 1 << false << 1 << -1;
        QTest::newRow("no symbol, non-detect") << -1 << 0 << false << 1 << -256;
        QTest::newRow("no symbol, outlier") << -1 << 2 << false << 1 << -249;
    }
    void markerCodes()
    {
        QFETCH(int, symbol);
        QFETCH(int, status);
        QFETCH(bool, scatter);
        QFETCH(int, companion);
        QFETCH(int, code);
        QCOMPARE(PointMarkerCode(symbol, status, scatter, companion), code);
    }

    void hiddenAxisDrawsNothing()
    {
        Fixture f({at(2000.2, 2), at(2000.5, 4)});
        f.info.LeftAxis.ShowAxis = false;
        f.info.LeftAxis.ShowRegressionLine = true;
        f.info.LeftAxis.CorrelationCoefficient = 1;
        RecordingSurface s = unitSurface();
        f.draw(s);
        QVERIFY(s.ops().isEmpty());
    }

    // Markers, then joining lines, then the line's regression, then the axis'.
    void layerOrderAndEdges()
    {
        Fixture f({at(1999.5, 0), at(2000.5, 5), at(2001.0005, 5), at(2001.5, 5)});
        f.line().ShowRegressionLine = true;
        f.line().CorrelationCoefficient = 0.5;
        f.line().RegressionYIntercept = 1;
        f.info.LeftAxis.ShowRegressionLine = true;
        f.info.LeftAxis.CorrelationCoefficient = -1.1; // still drawn
        f.info.LeftAxis.RegressionYIntercept = 2;
        RecordingSurface s = unitSurface();
        f.draw(s);
        const QList<Surface::DrawOp>& ops = s.ops();
        // Two markers: at x 0.5 and at x 1.0005 (within the tolerance).
        const auto circles = s.ops(Kind::Circle);
        QCOMPARE(circles.size(), 2);
        QCOMPARE(circles[1].p1.x(), 1.0005);
        // Joining line: from x 0 (entering on the straight line) to 0.5, then
        // clipped at x 1; the point after that is never joined.
        const auto lines = coloured(s, Kind::Line, kRed);
        QCOMPARE(lines.size(), 3); // two joining segments and the regression line
        QVERIFY(qAbs(lines[0].p1.x()) < 1e-6);
        QVERIFY(qAbs(lines[0].p1.y() - 0.25) < 1e-6);
        QCOMPARE(lines[1].p2.x(), 1.0);
        QVERIFY(qAbs(lines[2].p1.y() - 0.1) < 1e-6); // regression: intercept 1 on 0..10
        const auto axisLine = s.ops(Kind::Line).last();
        QCOMPARE(axisLine.colour, 0);
        QCOMPARE(axisLine.drawStyle, Surface::DrawStyle::Dot);
        QVERIFY(qAbs(axisLine.p1.y() - 0.2) < 1e-6);
        // Order: every circle comes before every line.
        qsizetype lastCircle = -1, firstLine = ops.size();
        for (qsizetype i = 0; i < ops.size(); ++i) {
            if (ops[i].kind == Kind::Circle)
                lastCircle = i;
            else if (ops[i].kind == Kind::Line)
                firstLine = std::min(firstLine, i);
        }
        QVERIFY(lastCircle < firstLine);
    }

    void regressionLineRules_data()
    {
        QTest::addColumn<int>("symbol");
        QTest::addColumn<int>("lineStyle");
        QTest::addColumn<double>("correlation");
        QTest::addColumn<bool>("drawn");
        QTest::newRow("visible marker") << kCircleSymbol << 0 << 0.9 << true;
        QTest::newRow("correlation -2") << kCircleSymbol << 0 << -2.0 << false;
        QTest::newRow("only non-detect circles") << 0x0500 << 0 << 0.9 << false;
        QTest::newRow("no joining style") << kCircleSymbol << -1 << 0.9 << false;
        QTest::newRow("no symbol counts as visible") << -1 << 0 << 0.9 << true;
    }
    void regressionLineRules()
    {
        QFETCH(int, symbol);
        QFETCH(int, lineStyle);
        QFETCH(double, correlation);
        QFETCH(bool, drawn);
        Fixture f({at(2000.25, 2), at(2000.75, 4)}, symbol);
        f.line().Line = lineStyle;
        f.line().ShowRegressionLine = true;
        f.line().CorrelationCoefficient = correlation;
        f.line().RegressionYIntercept = 5;
        RecordingSurface s = unitSurface();
        f.draw(s);
        bool found = false;
        for (const auto& op : coloured(s, Kind::Line, kRed))
            found = found || (op.p1.x() == 0 && op.p2.x() == 1 && op.p1.y() == 0.5);
        QCOMPARE(found, drawn);
        if (lineStyle < 0)
            QVERIFY(coloured(s, Kind::Line, kRed).isEmpty()); // no joining line either
    }

    void sizeOverrideAndMonochrome()
    {
        Fixture f({at(2000.25, 2, 0), at(2000.75, 4, 1)}, 0x0950);
        RecordingSurface s = unitSurface();
        f.draw(s, true, 3);
        const auto circles = s.ops(Kind::Circle);
        QCOMPARE(circles.size(), 2);
        // Size byte 3 (factor 0.667) for both, the non-detect circle included.
        for (const auto& c : circles) {
            QVERIFY(qAbs(c.radius - 0.01 * 0.667) < 1e-6);
            QCOMPARE(c.colour, 0);
        }
    }

    void scatterPlotRules()
    {
        Fixture f({at(0, 2, 1), at(0, 4, 0), at(0, 6, 1), at(0, 8, 1)});
        f.info.ScatterGraph = true;
        f.info.ScatterXAxis.MinVal = 0;
        f.info.ScatterXAxis.MaxVal = 10;
        PlotLine& x = f.scatter(0, 1);
        x.ContainsData = true;
        x.Points.append({at(0, 1), at(0, 2), at(0, 3)}); // one short
        f.line().ShowRegressionLine = true;
        f.line().CorrelationCoefficient = 1;
        RecordingSurface s = unitSurface();
        f.draw(s);
        // The non-detect is not drawn, the unpaired fourth point neither; no
        // joining line on a scatter plot, but the regression line.
        QCOMPARE(s.ops(Kind::Circle).size(), 2);
        QCOMPARE(coloured(s, Kind::Line, kRed).size(), 1);
    }

    void zeroRangesDrawNoLines()
    {
        Fixture f({at(2000.25, 2), at(2000.75, 4)});
        f.info.TimeAxis.MaxVal = f.info.TimeAxis.MinVal;
        f.line().ShowRegressionLine = true;
        f.line().CorrelationCoefficient = 1;
        RecordingSurface s = unitSurface();
        f.draw(s);
        QCOMPARE(s.ops(Kind::Circle).size(), 2); // both at x 0
        QCOMPARE(s.ops(Kind::Circle)[0].p1.x(), 0.0);
        QVERIFY(s.ops(Kind::Line).isEmpty());
    }

    // Values that are not finite are neither marked nor joined.
    void nonFinitePointsAreSkipped()
    {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        Fixture f({at(2000.2, 2), at(2000.4, nan), at(nan, 3),
            at(2000.6, std::numeric_limits<double>::infinity()), at(2000.8, 4)});
        RecordingSurface s = unitSurface();
        f.draw(s);
        QCOMPARE(s.ops(Kind::Circle).size(), 2);
        const auto lines = coloured(s, Kind::Line, kRed);
        QCOMPARE(lines.size(), 1);
        QVERIFY(qAbs(lines[0].p1.x() - 0.2) < 1e-6);
        QVERIFY(qAbs(lines[0].p2.x() - 0.8) < 1e-6);
    }

    void widenedLines()
    {
        Fixture f({at(2000.25, 2), at(2000.75, 4)});
        RecordingSurface s = unitSurface();
        f.draw(s, false, 0, 2);
        QCOMPARE(coloured(s, Kind::Line, kRed).first().drawWidth, 10);
        QCOMPARE(s.drawWidth(), 1);
    }

    // A line with more points than pixel columns drawn on the pixel grid and
    // point for point give the same picture; small lines are drawn call for call.
    void pixelGridKeepsThePicture()
    {
        QList<PlotPoint> points;
        for (int i = 0; i < 20000; ++i) {
            const double t = i / 20000.0;
            points.append(at(2000 - 0.02 + 1.05 * t, 5 + 4 * std::sin(t * 40) + (i % 7) * 0.01,
                qint16(i % 50 == 0 ? 0 : 1)));
        }
        Fixture f(points, 0x0301);
        auto render = [&](bool grid) {
            ImageSurface s(QSize(1000, 700), 96);
            s.scale(0, 1, 1, 0);
            SetLargeLinesOnPixelGrid(grid);
            f.draw(s);
            SetLargeLinesOnPixelGrid(true);
            return s.image().copy();
        };
        const QImage full = render(false);
        const QImage grid = render(true);
        // Antialiased marker edges and single pixels of near-vertical strokes
        // may fall a pixel apart; no stroke may be lost or added.
        QCOMPARE(strayPixels(full, grid), 0);
        QCOMPARE(strayPixels(grid, full), 0);
        const int inkFull = inked(full), inkGrid = inked(grid);
        QVERIFY(qAbs(inkFull - inkGrid) < inkFull / 20);

        // Call for call below the column count.
        Fixture small({at(2000.1, 1), at(2000.2, 2), at(2000.2001, 2)});
        RecordingSurface s = unitSurface();
        small.draw(s);
        QCOMPARE(s.ops(Kind::Circle).size(), 3);
        QCOMPARE(coloured(s, Kind::Line, kRed).size(), 2);
    }
};

QTEST_MAIN(tst_SeriesDrawing)
#include "tst_SeriesDrawing.moc"
