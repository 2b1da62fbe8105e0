// PowerCurves: draws one statistical-power chart on a drawing surface.
//
// The caller prepares the surface: fills it with the chart background
// (PowerColourTable entry 1), clears it and sets the user scale x -0.22 ..
// 1.1 (left to right), y 1.4 .. -0.32 (top to bottom); the plot box is the
// square 0..1 x 0..1 of that scale and every position below assumes it.
//
// The chart: the two axes; with data, optional dotted reference lines and the
// power curve, a Catmull-Rom spline through curve points 1 to 6 (50 straight
// pieces a segment) whose part beyond 0.9 (rising) or below 0.1 (falling)
// approaches the largest (smallest) power value exponentially and which never
// turns back; without data the message "Statistical power could not be
// computed" centred over the plot box. Then title, subtitle, the vertical
// value-axis caption, value ticks and labels, the third header line, the
// horizontal caption and its ticks: 13 for a rising concentration chart, else
// 11.
#pragma once

#include "results/graphs/PowerChartRecord.h"

class DrawingSurface;

namespace PowerBase {

// The pen widths of line-width indexes 1 to 9.
inline constexpr int LineWidths[9] = {1, 2, 5, 10, 18, 30, 45, 65, 100};

// Draws record on surface. lineWidth is an index 1..9 (one outside is taken
// as the nearest) and is handed back as the pen width of that index. The
// curve's leading points that run the wrong way are flattened in record
// itself, as the curve is drawn. Leaves the surface's font name as it found it.
void DrawPowerCurves(DrawingSurface& surface, PowerChartRecord& record,
    const PowerColourTable& colours, qint16& lineWidth, bool showGrid);

} // namespace PowerBase
