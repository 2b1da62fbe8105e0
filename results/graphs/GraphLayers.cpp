// GraphLayers: limit lines and point layers of a result graph.
#include "results/graphs/GraphLayers.h"

#include "platform/DrawingSurface.h"
#include "results/graphs/AxisScaling.h"
#include "results/graphs/GraphColours.h"
#include "results/graphs/GraphRecord.h"
#include "results/graphs/MarkerSymbols.h"

#include <algorithm>
#include <cmath>

namespace RenderGraph {

namespace {

// Turns a 1-to-9 setting into a table index 0 to 8, clamping anything outside: 0 gives 0, 12 gives
// 8.
[[nodiscard]] int settingIndex(int setting)
{
    return std::clamp(setting, 1, 9) - 1;
}

// Vertical user units matching one horizontal unit (1 on a twips surface;
// negative on an upward axis).
[[nodiscard]] double aspectOf(const DrawingSurface& t)
{
    if (t.scaleMode() == Surface::ScaleMode::Twips)
        return 1;
    // The ratio is width×scaleHeight over height×scaleWidth. A zero denominator falls back to 1
    // rather than dividing by zero.
    const double d = t.height() * t.scaleWidth();
    return d == 0 ? 1 : (t.width() * t.scaleHeight()) / d;
}

// Rounds the point's series number to the nearest whole number and looks it up in SymbolTable[1].
// Series 2.6 uses entry 3, and a series outside the table gives -1.
[[nodiscard]] int markerCode(const GraphRecord& graph, float series)
{
    const QList<int>& codes = graph.SymbolTable[1];
    const qsizetype n = qsizetype(std::lround(series));
    return n >= 0 && n < codes.size() ? codes[n] : -1;
}

// x2 of a line, or the right end of the plot area on a one-slot time axis.
[[nodiscard]] float lineEnd(const GraphRecord& graph, const GraphLimitLine& line)
{
    return graph.TickCount == 1 ? 1.0f : line.X2;
}

// Both ends are placed through PlacedValue, so a limit line follows the graph's log or linear
// value axis like its points.
void plainLine(const GraphRecord& graph, DrawingSurface& target, const GraphLimitLine& line,
    qint32 colour, float valueScale)
{
    target.line(line.X1, PlacedValue(graph, line.Y1, valueScale), lineEnd(graph, line),
        PlacedValue(graph, line.Y2, valueScale), colour);
}

// Redraws the value axis at x = 0. On a log scale it runs from the tick of label 0 to that of the
// last label, with last clamped to 0 when there are no labels. Otherwise it runs from 1 to 0.
void valueAxisLine(const GraphRecord& graph, DrawingSurface& target)
{
    if (graph.LogScale) {
        const int last = std::max(graph.ValueLabelCount - 1, 0);
        target.line(0,
            plotbase::LogTickPosition(
                true, 0, graph.LowDecade, graph.HighDecade, graph.ZeroPresent),
            0,
            plotbase::LogTickPosition(
                true, last, graph.LowDecade, graph.HighDecade, graph.ZeroPresent));
    } else {
        target.line(0, 1, 0, 0);
    }
}

// A polyline through points first to the end in the colour at the line width.
void polyline(DrawingSurface& target, const GraphRecord& graph, const QList<GraphPoint>& points,
    int first, int count, qint32 colour, float valueScale)
{
    // The current position is set first so each lineTo draws on from the previous point. count is
    // an end index, not a length, and first must be below it and within points.
    target.setCurrentX(points[first].X);
    target.setCurrentY(PlacedValue(graph, points[first].Y, valueScale));
    for (int i = first + 1; i < count; ++i)
        target.lineTo(points[i].X, PlacedValue(graph, points[i].Y, valueScale), colour);
}

} // namespace

// Setting 5 keeps symbols at their plain size (factor 1), and setting 9 triples them.
float SymbolSizeFactor(int symbolSize)
{
    static constexpr float factors[9] = {0.333f, 0.5f, 0.667f, 0.8f, 1, 1.25f, 1.5f, 2, 3};
    return factors[settingIndex(symbolSize)];
}

int LineWidthTable(int lineThickness)
{
    static constexpr int widths[9] = {1, 2, 5, 10, 18, 30, 45, 65, 100};
    return widths[settingIndex(lineThickness)];
}

// FloatingAxis is passed as 1 or 0. All other scale fields come straight from the graph.
float PlacedValue(const GraphRecord& graph, float value, float valueScale)
{
    return plotbase::ValuePosition(graph.ZeroPresent, float(graph.LogTop), graph.LowDecade,
        graph.HighDecade, graph.LogScale, graph.DisplayMin, graph.DisplayMax,
        float(graph.TopLabelValue()), graph.FloatingAxis ? 1 : 0, value, valueScale);
}

// LimitLines[2] is drawn only when its X1 and X2 differ. On Inter graphs it becomes a band rather
// than a line. With symbol size 5, half is 0.01, so the band reaches 0.01×aspect past each value
// and 0.01 past each x end, with the left end clamped at 0.
void DrawLimitLines(const GraphRecord& graph, DrawingSurface& target,
    const GraphColourTable& colours, bool showUserLimit, float valueScale, int symbolSize,
    int lineThickness)
{
    const float half = SymbolSizeFactor(symbolSize) * 0.01f;
    const int width = LineWidthTable(lineThickness);
    const GraphLimitLine& limit = graph.LimitLines[1];
    const GraphLimitLine& second = graph.LimitLines[2];

    if (second.X1 != second.X2) {
        if (GraphKindOf(graph.PlotFile) == GraphKind::Inter) {
            const double aspect = aspectOf(target);
            const bool oneSlot = graph.TickCount == 1;
            if (oneSlot || graph.PointCount > 0) {
                const double right = oneSlot ? 1.0 : second.X2 + 0.01;
                target.filledBox(std::max(second.X1 - 0.01, 0.0),
                    PlacedValue(graph, second.Y1, valueScale) - half * aspect, right,
                    PlacedValue(graph, second.Y2, valueScale) + half * aspect,
                    colours[GraphColourTable::OverallRate]);
            }
            // The band may cover the axis lines it touches.
            if (second.X1 - 0.01f <= 0)
                valueAxisLine(graph, target);
            // This compares the raw Y1 value, not its placed position. When it lies within
            // 0.015×|aspect| of zero, the band may hide the baseline, so y = 0 is redrawn.
            if (second.Y1 - 0.015 * std::fabs(aspect) <= 0)
                target.line(0, 0, 1, 0);
        } else if (second.Y1 != 0 || second.Y2 != 0 || limit.Y1 != 0 || limit.Y2 != 0) {
            // The caller's width is saved and restored so drawing after this keeps it.
            const int saved = target.drawWidth();
            target.setDrawWidth(width);
            plainLine(graph, target, second, colours[GraphColourTable::Limit], valueScale);
            target.setDrawWidth(saved);
        }
    }

    const int saved = target.drawWidth();
    target.setDrawWidth(width);
    if (limit.Y1 != 0 || limit.Y2 != 0)
        plainLine(graph, target, limit, colours[GraphColourTable::Limit], valueScale);
    const GraphLimitLine& user = graph.UserLimitLine;
    // The user limit needs both Y values nonzero and showUserLimit set. It is dotted and spans the
    // whole plot width from 0 to 1, and the style is then set back to Solid.
    if (user.Y1 != 0 && user.Y2 != 0 && showUserLimit) {
        target.setDrawStyle(Surface::DrawStyle::Dot);
        target.line(0, PlacedValue(graph, user.Y1, valueScale), 1,
            PlacedValue(graph, user.Y2, valueScale), colours[GraphColourTable::UserLimit]);
        target.setDrawStyle(Surface::DrawStyle::Solid);
    }
    target.setDrawWidth(saved);
}

void DrawDataSeries(const GraphRecord& graph, DrawingSurface& target,
    const GraphColourTable& colours, float valueScale, int symbolSize, int lineThickness)
{
    const float s = SymbolSizeFactor(symbolSize) * 0.01f;
    const qint32 colour = colours[GraphColourTable::Rates];
    // Capping by the list size keeps the index inside MainPoints even when PointCount is larger.
    const int count = std::min<int>(graph.PointCount, int(graph.MainPoints.size()));

    if (count > 0 && !graph.Average) {
        for (int i = 0; i < count; ++i) {
            const GraphPoint& p = graph.MainPoints[i];
            // On a one-slot time axis every marker sits at the slot's centre, 0.5.
            DrawSymbol(target, graph.TickCount == 1 ? 0.5 : p.X,
                PlacedValue(graph, p.Y, valueScale), markerCode(graph, p.Series), colour, s);
        }
    }
    if (graph.NDValue >= 0) {
        // The ND marker sits just right of the plot. Size 9 gives s = 0.03 and x = 1.05 − 0.03 =
        // 1.02; size 5 gives s = 0.01 and x = 1.01.
        DrawSymbol(target, s > 0.025f ? 1.05 - s : 1.0 + s,
            PlacedValue(graph, graph.NDValue, valueScale), graph.NDSymbol, colour, s);
    }
    // The averaging variant of scatter and average graphs belongs to graph
    // files this program never writes; such graphs get markers only.
    if (!graph.Scatter && !graph.Average && !graph.Location && count > 0) {
        // Width and style are both saved and restored around the line, which is forced solid.
        const int savedWidth = target.drawWidth();
        const Surface::DrawStyle savedStyle = target.drawStyle();
        target.setDrawStyle(Surface::DrawStyle::Solid);
        target.setDrawWidth(LineWidthTable(lineThickness));
        polyline(target, graph, graph.MainPoints, 0, count, colour, valueScale);
        target.setDrawWidth(savedWidth);
        target.setDrawStyle(savedStyle);
    }
}

void DrawSecondSeries(const GraphRecord& graph, DrawingSurface& target,
    const GraphColourTable& colours, float valueScale, int symbolSize, int lineThickness)
{
    const float s = SymbolSizeFactor(symbolSize) * 0.01f;
    const qint32 colour = colours[GraphColourTable::SecondSeries];
    const int count = std::min<int>(graph.PointCount, int(graph.SecondPoints.size()));
    // Drawing starts at FirstPositiveIndex, clamped to 0. When no point is left from there,
    // including when count is 0, nothing at all is drawn, not even the ND marker.
    const int start = std::max(graph.FirstPositiveIndex, 0);
    if (start > count - 1)
        return;

    for (int i = start; i < count; ++i) {
        const GraphPoint& p = graph.SecondPoints[i];
        DrawSymbol(target, p.X, PlacedValue(graph, p.Y, valueScale), markerCode(graph, p.Series),
            colour, s);
    }
    if (!graph.Location) {
        const int savedWidth = target.drawWidth();
        // Unlike the main series, only the width is set here, so the line uses whatever style the
        // surface already has.
        target.setDrawWidth(LineWidthTable(lineThickness));
        polyline(target, graph, graph.SecondPoints, start, count, colour, valueScale);
        target.setDrawWidth(savedWidth);
    }
    if (graph.NDValue2 >= 0) {
        // Size 9 (s = 0.03) gives x = 1.04 − 0.03 = 1.01, and size 5 (s = 0.01) gives 1.01 + 0.01
        // = 1.02.
        DrawSymbol(target, s > 0.02f ? 1.04 - s : 1.01 + s,
            PlacedValue(graph, graph.NDValue2, valueScale), graph.NDSymbol2, colour, s);
    }
}

} // namespace RenderGraph
