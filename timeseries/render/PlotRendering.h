// PlotRendering (TimeSeriesBase): one whole time-series or scatter plot on a
// drawing surface: the frame of user coordinates around the plot area (the
// unit square), the vertical axes, the base line, the scatter X axis or the
// time axis with its caption and labels, the series of both sides and, on a
// time series, the key of the non-detect and outlier markers.
//
// Everything drawn comes from the document as the rescaling left it. Tick
// counts below 1 are drawn as 1.
#pragma once

#include "timeseries/model/PlotDocument.h"

class DrawingSurface;

namespace TimeSeriesBase {

// The user coordinates of the surface's edges around the unit square.
struct PlotFrame {
    float Top = 1.08f;     // never changes
    float Bottom = -0.22f; // lower for a time series' label rows
    float Left = -0.07f;   // further left when the left axis is shown
    float Right = 1.07f;   // further right when the right axis is shown
};

// Top 1.08; bottom -0.22 for a scatter plot, -0.28 for a time series with one
// label row, -0.34 with two; left -0.07 or -0.24 with the left axis; right
// 1.07 or 1.24 with the right axis.
[[nodiscard]] PlotFrame GetPlotFrame(const PlotInfo& info);
// Scales the surface: (Left, Top) at its top-left corner, (Right, Bottom) at
// its bottom-right corner.
void SetPlotScale(DrawingSurface& target, const PlotInfo& info);

// Draws the plot (the surface is not cleared; SetPlotScale must have run for
// the same axis settings). monochrome draws series and key markers in black,
// symbolSizeOverride (not 0) gives every marker that size byte, and
// lineWidthFactor above 1 widens axes, ticks and series lines. On return the
// font name and draw width are those at entry.
void DrawPlot(DrawingSurface& target, const PlotDocument& document, bool monochrome,
    int symbolSizeOverride, int lineWidthFactor);

// The text of a time-axis label as drawn: the last two characters of a label
// that reads as a number (2003 prints as 03), any other label unchanged.
[[nodiscard]] QString TimeLabelText(const QString& label);

} // namespace TimeSeriesBase
