// GraphDrawing: one result graph on a drawing surface, everything but the
// legend panel: background, three title lines, the vertical value-axis title,
// both axes with their tick marks and labels (linear, floating or
// logarithmic), the time-axis caption, the background-time band, the two-entry
// limit legend, then the three layers (GraphLayers) in the chosen order.
//
// Coordinates: the standard graph scale runs from x = -0.25 to 1.05 and from y
// = 1.45 down to -0.4, so the plot area is the unit square. A drawing area of
// zero width or height asks for that scale on the whole surface; a given area
// (a printed cell) leaves the surface's scale alone and gets a frame.
//
// A record with fewer than two value labels gets no value-axis labels, one
// without time slots no time-axis labels; neither divides by zero. The record
// is only read. Afterwards only the font name is as at entry.
#pragma once

class DrawingSurface;
struct GraphColourTable;
struct GraphRecord;

namespace RenderGraph {

// The drawing area in the surface's user units; width or height 0 asks for the
// standard scale (and holds it afterwards).
struct GraphArea {
    float Left = 0;
    float Top = 0;
    float Width = 0;
    float Height = 0; // negative: y grows upwards
};

// The order of the three layers, last on top:
// 1 limit, second, data; 2 second, limit, data; 3 second, data, limit;
// 4 data, second, limit; 5 data, limit, second; any other limit, data, second.
// Every colour comes from colours.
void DrawGraph(DrawingSurface& target, const GraphRecord& graph, const GraphColourTable& colours,
    int layerOrder, bool showUserLimit, GraphArea& area, float valueScale, int symbolSize,
    int lineThickness);

} // namespace RenderGraph
