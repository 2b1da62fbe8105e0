// SeriesDrawing: markers, joining lines (decimated on large lines), regression
// lines and the clipping they share.
#include "timeseries/render/SeriesDrawing.h"

#include "platform/DrawingSurface.h"
#include "results/graphs/MarkerSymbols.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace TimeSeriesBase {

namespace {

// A value range of an axis; normalised positions are 0 at min, 1 at max.
// A zero range maps everything to 0. The scale is kept as its reciprocal, so
// a position costs a multiply (within a rounding step of the quotient).
struct Range {
    double min = 0, max = 0, perUnit = 0;
    Range(double lo, double hi)
        : min(lo), max(hi), perUnit(hi - lo == 0 ? 0.0 : 1.0 / (hi - lo)) { }
    [[nodiscard]] bool zero() const { return max - min == 0; }
    [[nodiscard]] double at(double v) const { return (v - min) * perUnit; }
};

struct Vertex {
    double x, y;
};

// The surface's mapping of the unit square to device pixels, taken once so
// that the per-point work of large lines stays a multiply and an add. Used to
// find pixels, never to draw.
struct DeviceMap {
    double x0, xs, y0, ys;
    explicit DeviceMap(const DrawingSurface& target)
    {
        const QPointF o = target.toDevice(0, 0), e = target.toDevice(1, 1);
        x0 = o.x();
        xs = e.x() - o.x();
        y0 = o.y();
        ys = e.y() - o.y();
    }
    [[nodiscard]] double x(double ux) const { return x0 + xs * ux; }
    [[nodiscard]] double y(double uy) const { return y0 + ys * uy; }
};

constexpr double kMarkerTolerance = 0.001;

bool g_pixelGrid = true;
constexpr qint32 kBlack = 0;

// A joining line as the steps that draw it: a step that begins a run moves
// to its vertex, any other joins the previous vertex to its own. Gathered while
// the markers are drawn and drawn after all of them.
struct PolylineSteps {
    struct Step {
        bool begins;
        Vertex v;
    };
    std::vector<Step> steps;
    void begin(const Vertex& v) { steps.push_back({true, v}); }
    void to(const Vertex& v) { steps.push_back({false, v}); }
};

// Collapses the vertices of a run that fall in one device column to the
// first, lowest, highest and last of them, in their order along the run,
// before they reach the drawer. Off (on small lines) every vertex passes.
struct ColumnDecimator {
    PolylineSteps& drawer;
    DeviceMap map;
    bool on;
    bool open = false; // a column group is being gathered
    double column = 0; // its device column
    Vertex first {0, 0}, low {0, 0}, high {0, 0}, lastV {0, 0};
    qint64 firstAt = 0, lowAt = 0, highAt = 0, lastAt = 0, count = 0; // positions along the run
    bool firstOfRun = false; // the group holds the run's first vertex

    [[nodiscard]] double columnOf(const Vertex& v) const { return std::floor(map.x(v.x)); }

    void start(const Vertex& v)
    {
        flush();
        if (!on) {
            drawer.begin(v);
            return;
        }
        firstOfRun = true;
        openGroup(v);
    }
    void add(const Vertex& v)
    {
        if (!on) {
            drawer.to(v);
            return;
        }
        ++count;
        if (open && columnOf(v) == column) {
            if (v.y < low.y) {
                low = v;
                lowAt = count;
            }
            if (v.y > high.y) {
                high = v;
                highAt = count;
            }
            lastV = v;
            lastAt = count;
            return;
        }
        flush();
        openGroup(v);
    }
    void flush()
    {
        if (!open)
            return;
        open = false;
        struct Pick {
            qint64 at;
            Vertex v;
        } picks[4] = {{firstAt, first}, {lowAt, low}, {highAt, high}, {lastAt, lastV}};
        std::sort(picks, picks + 4, [](const Pick& a, const Pick& b) { return a.at < b.at; });
        for (int i = 0; i < 4; ++i) {
            if (i > 0 && picks[i].at == picks[i - 1].at)
                continue;
            if (firstOfRun && i == 0)
                drawer.begin(picks[i].v);
            else
                drawer.to(picks[i].v);
        }
        firstOfRun = false;
    }

private:
    void openGroup(const Vertex& v)
    {
        open = true;
        column = columnOf(v);
        first = low = high = lastV = v;
        firstAt = lowAt = highAt = lastAt = count;
    }
};

// The joining-line rule for one point, fed point by point: a segment from the
// previous point to each point at x >= 0; the first point right of the area
// ends the line.
struct JoiningRule {
    ColumnDecimator& runs;
    bool done = false, havePrevious = false, inRun = false;
    Vertex previous {0, 0};

    void next(const Vertex& v)
    {
        if (done)
            return;
        if (havePrevious && v.x >= 0) {
            if (!inRun)
                runs.start(previous);
            runs.add(v);
            inRun = true;
        } else {
            inRun = false;
        }
        if (v.x > 1) {
            done = true;
            return;
        }
        previous = v;
        havePrevious = true;
    }
};

void drawClipped(
    DrawingSurface& target, const Vertex& a, const Vertex& b, int style, qint32 colour, int factor)
{
    double x1, y1, x2, y2;
    if (ClipToPlotArea(a.x, a.y, b.x, b.y, x1, y1, x2, y2))
        DrawStyledLine(target, x1, y1, x2, y2, style, colour, factor);
}

void drawRegression(DrawingSurface& target, const Range& xr, const Range& yr, double slope,
    double intercept, int style, qint32 colour, int factor)
{
    const Vertex a {0, yr.at(slope * xr.min + intercept)};
    const Vertex b {1, yr.at(slope * xr.max + intercept)};
    if (std::isfinite(a.y) && std::isfinite(b.y))
        drawClipped(target, a, b, style, colour, factor);
}

} // namespace

void SetLargeLinesOnPixelGrid(bool on)
{
    g_pixelGrid = on;
}

int PointMarkerCode(int symbol, int status, bool scatterGraph, int companionStatus)
{
    const qint16 size = qint16(symbol & 0xFF00);
    if (status == 0)
        return size;
    if (status == 2)
        return qint16(size + 7);
    if (scatterGraph && companionStatus == 0)
        return size;
    return qint16(symbol);
}

void DrawStyledLine(DrawingSurface& target, double x1, double y1, double x2, double y2, int style,
    qint32 colour, int lineWidthFactor)
{
    if (style < 0)
        return;
    const Surface::DrawStyle keptStyle = target.drawStyle();
    target.setDrawStyle(style <= 6 ? Surface::DrawStyle(style) : Surface::DrawStyle::Solid);
    const int keptWidth = target.drawWidth();
    if (lineWidthFactor > 1)
        target.setDrawWidth(lineWidthFactor * 5);
    target.line(x1, y1, x2, y2, colour);
    if (lineWidthFactor > 1)
        target.setDrawWidth(keptWidth);
    target.setDrawStyle(keptStyle);
}

bool ClipToPlotArea(
    double x1, double y1, double x2, double y2, double& ox1, double& oy1, double& ox2, double& oy2)
{
    ox1 = double(float(x1));
    oy1 = double(float(y1));
    ox2 = double(float(x2));
    oy2 = double(float(y2));
    if ((ox1 < 0 && ox2 < 0) || (ox1 > 1 && ox2 > 1))
        return false;
    if (ox1 < 0) {
        const double m = (oy2 - oy1) / (ox2 - ox1);
        oy1 = oy2 - m * ox2;
        ox1 = 0;
    }
    if (ox2 > 1) {
        const double m = (oy2 - oy1) / (ox2 - ox1);
        const double b = oy2 - m * ox2;
        ox2 = 1;
        oy2 = b + m;
    }
    if ((oy1 < 0 && oy2 < 0) || (oy1 > 1 && oy2 > 1))
        return false;
    const bool vertical = ox1 == ox2;
    auto slopeAndIntercept = [&](double& m, double& b) {
        m = (oy2 - oy1) / (ox2 - ox1);
        b = oy2 - m * ox2;
    };
    double m = 0, b = 0;
    if (oy1 < 0) {
        if (!vertical) {
            slopeAndIntercept(m, b);
            ox1 = -b / m;
        }
        oy1 = 0;
    } else if (oy1 > 1) {
        if (!vertical) {
            slopeAndIntercept(m, b);
            ox1 = (1 - b) / m;
        }
        oy1 = 1;
    }
    if (oy2 < 0) {
        if (!vertical) {
            slopeAndIntercept(m, b);
            ox2 = -b / m;
        }
        oy2 = 0;
    } else if (oy2 > 1) {
        if (!vertical) {
            slopeAndIntercept(m, b);
            ox2 = (1 - b) / m;
        }
        oy2 = 1;
    }
    return true;
}

void DrawSeriesSide(DrawingSurface& target, const PlotLines& timeSeriesLines,
    const PlotLines& scatterLines, const PlotInfo& info, const PlotAxis& axis, int side,
    bool monochrome, int symbolSizeOverride, int lineWidthFactor)
{
    const PlotAxis& sideAxis = SideAxis(info, side);
    if (!sideAxis.ShowAxis)
        return;
    const bool scatter = info.ScatterGraph;
    const Range xr = scatter ? Range {info.ScatterXAxis.MinVal, info.ScatterXAxis.MaxVal}
                             : Range {info.TimeAxis.MinVal, info.TimeAxis.MaxVal};
    const Range yr {axis.MinVal, axis.MaxVal};
    const int lineCount = std::min<int>(axis.AxisNumber, timeSeriesLines.upperBound());
    const int columns = std::max(1, target.deviceWidth());
    std::vector<bool> hasVisibleMarker(size_t(std::max(0, lineCount)) + 1, false);
    const DeviceMap map(target);

    const bool ranged = !xr.zero() && !yr.zero();
    // One pass over each line's points draws its markers and gathers its
    // joining line (time series only); the joining lines are drawn afterwards,
    // over all markers.
    std::vector<PolylineSteps> joins(size_t(std::max(0, lineCount)) + 1);
    for (int n = 1; n <= lineCount; ++n) {
        const PlotLine& line = timeSeriesLines(side, n);
        if (!line.ContainsData)
            continue;
        const PlotLine* companion
            = scatter && n <= scatterLines.upperBound() ? &scatterLines(side, n) : nullptr;
        // x is off the area (-1) where a scatter point has no partner.
        const int pairs = companion && companion->ContainsData ? companion->pointCount() : 0;
        const bool onGrid = g_pixelGrid && line.pointCount() > columns;
        // On the grid: per device pixel, a bit for each of the line's three
        // marker kinds (non-detect, outlier, other) already drawn there.
        std::vector<quint8> marked;
        if (onGrid)
            marked.assign(size_t(columns) * size_t(std::max(1, target.deviceHeight())), 0);
        const qint32 colour = monochrome ? kBlack : line.Colour;
        const bool joining = !scatter && ranged && line.Line >= 0;
        ColumnDecimator runs {joins[size_t(n)], map, onGrid};
        JoiningRule rule {runs};
        const PlotPoint* points = line.Points.constData();
        const int count = line.pointCount();
        for (int p = 1; p <= count; ++p) {
            const PlotPoint& point = points[p];
            double x = -1;
            if (!scatter)
                x = xr.at(point.DecimalDate);
            else if (p <= pairs)
                x = xr.at(companion->Points[p].Concentration);
            const Vertex v {x, yr.at(point.Concentration)};
            if (!std::isfinite(v.x) || !std::isfinite(v.y))
                continue;
            if (joining)
                rule.next(v);
            if (v.x < -kMarkerTolerance || v.x > 1 + kMarkerTolerance || v.y < -kMarkerTolerance
                || v.y > 1 + kMarkerTolerance)
                continue;
            const int companionStatus = p <= pairs ? companion->Points[p].Status : 1;
            int code = PointMarkerCode(line.Symbol, point.Status, scatter, companionStatus);
            const int marker = code & 0xFF;
            if (marker != 0)
                hasVisibleMarker[size_t(n)] = true;
            else if (scatter)
                continue;
            if (symbolSizeOverride != 0)
                code = symbolSizeOverride * 256 + marker;
            if (code == -1) // no marker: nothing to draw
                continue;
            if (onGrid) {
                const long px = long(std::floor(map.x(v.x) + 0.5));
                const long py = long(std::floor(map.y(v.y) + 0.5));
                if (px >= 0 && py >= 0 && px < columns && py < target.deviceHeight()) {
                    const quint8 kind = point.Status == 0 ? 1 : point.Status == 2 ? 2 : 4;
                    quint8& cell = marked[size_t(py) * size_t(columns) + size_t(px)];
                    if (cell & kind)
                        continue;
                    cell |= kind;
                }
            }
            RenderGraph::DrawSymbol(target, v.x, v.y, code, colour, 0.01f);
        }
        runs.flush();
    }

    for (int n = 1; n <= lineCount; ++n) {
        const PlotLine& line = timeSeriesLines(side, n);
        const qint32 colour = monochrome ? kBlack : line.Colour;
        Vertex last {0, 0};
        for (const PolylineSteps::Step& step : joins[size_t(n)].steps) {
            if (!step.begins)
                drawClipped(target, last, step.v, line.Line, colour, lineWidthFactor);
            last = step.v;
        }
    }

    if (!ranged)
        return;
    // Each line's own regression line.
    for (int n = 1; n <= lineCount; ++n) {
        const PlotLine& line = timeSeriesLines(side, n);
        if (!hasVisibleMarker[size_t(n)] || !line.ShowRegressionLine
            || !(line.CorrelationCoefficient >= -1.1) || !line.ContainsData)
            continue;
        drawRegression(target, xr, yr, line.RegressionSlope, line.RegressionYIntercept, line.Line,
            monochrome ? kBlack : line.Colour, lineWidthFactor);
    }
    // The regression line of the axis: dotted on the left, dashed on the right.
    if (axis.ShowAxis && axis.ShowRegressionLine && axis.CorrelationCoefficient >= -1.1)
        drawRegression(target, xr, yr, axis.RegressionSlope, axis.RegressionYIntercept,
            side == 0 ? 2 : 1, kBlack, 1);
}

} // namespace TimeSeriesBase
