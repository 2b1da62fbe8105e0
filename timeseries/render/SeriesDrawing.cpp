// SeriesDrawing: markers, joining lines (decimated on large lines), regression
// lines and the clipping they share.
#include "SeriesDrawing.h"

#include "DrawingSurface.h"
#include "MarkerSymbols.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace TimeSeriesBase {

namespace {

// A value range of an axis; normalised positions are 0 at min, 1 at max.
struct Range {
    double min = 0, max = 0;
    bool zero() const { return max - min == 0; }
    double at(double v) const { return zero() ? 0.0 : (v - min) / (max - min); }
};

struct Vertex {
    double x, y;
};

constexpr double kMarkerTolerance = 0.001;

bool g_pixelGrid = true;
constexpr qint32 kBlack = 0;

// The joining-line rule over a line's points: segments from the previous point
// to each point at x >= 0, the first point right of the area ending the line.
// Hands the visited polyline runs (vertex lists whose consecutive vertices are
// joined) to sink.
template <typename Sink> void joiningRuns(const std::vector<Vertex>& points, Sink sink)
{
    std::vector<Vertex> run;
    bool havePrevious = false;
    Vertex previous {0, 0};
    for (const Vertex& v : points) {
        if (v.x > 1) {
            if (havePrevious) {
                if (run.empty())
                    run.push_back(previous);
                run.push_back(v);
            }
            break;
        }
        if (v.x >= 0 && havePrevious) {
            if (run.empty())
                run.push_back(previous);
            run.push_back(v);
        } else if (!run.empty()) {
            sink(run);
            run.clear();
        }
        previous = v;
        havePrevious = true;
    }
    if (!run.empty())
        sink(run);
}

// Keeps per device column the first, lowest, highest and last vertex of a run,
// in their order along the run.
std::vector<Vertex> decimate(const std::vector<Vertex>& run, const DrawingSurface& target)
{
    std::vector<Vertex> kept;
    kept.reserve(std::min<size_t>(run.size(), size_t(target.deviceWidth()) * 4 + 8));
    size_t i = 0;
    while (i < run.size()) {
        const double column = std::floor(target.toDevice(run[i].x, 0).x());
        size_t end = i + 1;
        size_t low = i, high = i;
        while (end < run.size() && std::floor(target.toDevice(run[end].x, 0).x()) == column) {
            if (run[end].y < run[low].y)
                low = end;
            if (run[end].y > run[high].y)
                high = end;
            ++end;
        }
        const size_t last = end - 1;
        size_t picks[4] = {i, low, high, last};
        std::sort(picks, picks + 4);
        for (int p = 0; p < 4; ++p)
            if (p == 0 || picks[p] != picks[p - 1])
                kept.push_back(run[picks[p]]);
        i = end;
    }
    return kept;
}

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

    // The normalised positions of a line's points; x -1 (off the area) where a
    // scatter point has no partner.
    auto positions = [&](int n, std::vector<Vertex>& out) {
        const PlotLine& line = timeSeriesLines(side, n);
        const PlotLine* companion = nullptr;
        if (scatter && n <= scatterLines.upperBound() && scatterLines(side, n).ContainsData)
            companion = &scatterLines(side, n);
        const int count = line.pointCount();
        out.resize(size_t(count));
        for (int p = 1; p <= count; ++p) {
            const PlotPoint& point = line.Points[p];
            double x = -1;
            if (!scatter)
                x = xr.at(point.DecimalDate);
            else if (companion && p <= companion->pointCount())
                x = xr.at(companion->Points[p].Concentration);
            out[size_t(p - 1)] = {x, yr.at(point.Concentration)};
        }
    };

    std::vector<Vertex> vertices;
    // Markers.
    for (int n = 1; n <= lineCount; ++n) {
        const PlotLine& line = timeSeriesLines(side, n);
        if (!line.ContainsData)
            continue;
        positions(n, vertices);
        const PlotLine* companion
            = scatter && n <= scatterLines.upperBound() ? &scatterLines(side, n) : nullptr;
        const bool onGrid = g_pixelGrid && line.pointCount() > columns;
        // On the grid: per device pixel, a bit for each of the line's three
        // marker kinds (non-detect, outlier, other) already drawn there.
        std::vector<quint8> marked;
        if (onGrid)
            marked.assign(size_t(columns) * size_t(std::max(1, target.deviceHeight())), 0);
        const qint32 colour = monochrome ? kBlack : line.Colour;
        for (int p = 1; p <= line.pointCount(); ++p) {
            const Vertex& v = vertices[size_t(p - 1)];
            if (!std::isfinite(v.x) || !std::isfinite(v.y))
                continue;
            if (v.x < -kMarkerTolerance || v.x > 1 + kMarkerTolerance || v.y < -kMarkerTolerance
                || v.y > 1 + kMarkerTolerance)
                continue;
            const PlotPoint& point = line.Points[p];
            const int companionStatus
                = companion && p <= companion->pointCount() ? companion->Points[p].Status : 1;
            int code = PointMarkerCode(line.Symbol, point.Status, scatter, companionStatus);
            const int marker = code & 0xFF;
            if (marker != 0)
                hasVisibleMarker[size_t(n)] = true;
            else if (scatter)
                continue;
            if (symbolSizeOverride != 0)
                code = symbolSizeOverride * 256 + marker;
            if (onGrid) {
                const QPointF d = target.toDevice(v.x, v.y);
                const long px = std::lround(d.x()), py = std::lround(d.y());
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
    }

    const bool ranged = !xr.zero() && !yr.zero();
    // Joining lines, time series only.
    if (!scatter && ranged) {
        for (int n = 1; n <= lineCount; ++n) {
            const PlotLine& line = timeSeriesLines(side, n);
            if (!line.ContainsData || line.Line < 0)
                continue;
            positions(n, vertices);
            vertices.erase(
                std::remove_if(vertices.begin(), vertices.end(),
                    [](const Vertex& v) { return !std::isfinite(v.x) || !std::isfinite(v.y); }),
                vertices.end());
            const bool onGrid = g_pixelGrid && line.pointCount() > columns;
            const qint32 colour = monochrome ? kBlack : line.Colour;
            joiningRuns(vertices, [&](const std::vector<Vertex>& run) {
                const std::vector<Vertex> drawn = onGrid ? decimate(run, target) : run;
                for (size_t i = 1; i < drawn.size(); ++i)
                    drawClipped(target, drawn[i - 1], drawn[i], line.Line, colour, lineWidthFactor);
            });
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
