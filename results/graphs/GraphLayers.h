// GraphLayers: the three layers drawn over a graph's frame and axes: the limit
// lines (limit line, the overall-rate band of an inter-drug graph with the
// axis lines it covers drawn again, the dotted user limit), the data points
// and the second point array. Each draws markers first and its polyline over
// them, in the plot-area units the frame set (x 0 to 1 along the time axis, y 0
// to 1 up the value axis); nothing is clipped.
//
// Sizes come from the 1-to-9 settings: markers SymbolSizeFactor x 0.01 of the
// plot width, lines LineWidthTable device pixels. Colours come from the
// table the caller gives (the window's or the print's). Draw width and draw
// style are as they were afterwards (the user limit leaves the style solid).
#pragma once

class DrawingSurface;
struct GraphColourTable;
struct GraphRecord;

namespace RenderGraph {

// 0.333, 0.5, 0.667, 0.8, 1, 1.25, 1.5, 2, 3 for settings 1 to 9 (clamped).
[[nodiscard]] float SymbolSizeFactor(int symbolSize);
// 1, 2, 5, 10, 18, 30, 45, 65, 100 pixels for settings 1 to 9 (clamped).
[[nodiscard]] int LineWidthTable(int lineThickness);

// The vertical plot position of a value stored as a fraction of the top label.
[[nodiscard]] float PlacedValue(const GraphRecord& graph, float value, float valueScale);

void DrawLimitLines(const GraphRecord& graph, DrawingSurface& target,
    const GraphColourTable& colours, bool showUserLimit, float valueScale, int symbolSize,
    int lineThickness);
void DrawDataSeries(const GraphRecord& graph, DrawingSurface& target,
    const GraphColourTable& colours, float valueScale, int symbolSize, int lineThickness);
void DrawSecondSeries(const GraphRecord& graph, DrawingSurface& target,
    const GraphColourTable& colours, float valueScale, int symbolSize, int lineThickness);

} // namespace RenderGraph
