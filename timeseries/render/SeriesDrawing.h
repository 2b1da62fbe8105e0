// SeriesDrawing (TimeSeriesBase): the series of one axis side in the plot
// area's unit square (x 0..1 left to right, y 0..1 bottom to top): a marker for
// every point inside the area, the joining line of each time series, each
// line's own regression line and the regression line of the axis, in that
// layer order.
//
// Large lines. A line with more points than the surface has pixel columns is
// drawn on the pixel grid: its joining line keeps, per pixel column, the first,
// last, lowest and highest of the points it runs through (the clipping at the
// area's edges and the stop at the first point right of it are those of the
// full line), and a marker that would land on a pixel already holding the same
// marker of that line is skipped. Smaller lines are drawn point for point.
//
// Ranges of zero width or height place markers at 0 on that axis and draw no
// joining or regression line. Points whose values are not finite are skipped.
// In a scatter plot points pair by index with the companion line only as far
// as the shorter of the two goes.
#pragma once

#include "timeseries/model/PlotInfo.h"
#include "timeseries/model/PlotLines.h"

class DrawingSurface;

namespace TimeSeriesBase {

// Draws side 0 (with LeftAxis) or 1 (RightAxis); nothing when the axis is
// hidden. monochrome draws in black; symbolSizeOverride (not 0) replaces every
// marker's size byte; lineWidthFactor above 1 widens the series' lines.
void DrawSeriesSide(DrawingSurface& target, const PlotLines& timeSeriesLines,
    const PlotLines& scatterLines, const PlotInfo& info, const PlotAxis& axis, int side,
    bool monochrome, int symbolSizeOverride, int lineWidthFactor);

// A segment in a draw style (nothing when style < 0) and colour; a factor above
// 1 draws it factor * 5 pixels wide. Draw style and width are put back.
void DrawStyledLine(DrawingSurface& target, double x1, double y1, double x2, double y2, int style,
    qint32 colour, int lineWidthFactor);

// Clips a segment whose ends run in increasing x to the unit square (the first
// end against x = 0, the second against x = 1, both against y = 0 and 1);
// false when nothing of it lies inside.
[[nodiscard]] bool ClipToPlotArea(
    double x1, double y1, double x2, double y2, double& ox1, double& oy1, double& ox2, double& oy2);

// The marker code a point is drawn with (before a size override): the line's
// size with marker 0 for a non-detect, marker 7 for an outlier, the line's
// symbol otherwise; in a scatter plot a detected point whose companion is a
// non-detect counts as a non-detect. Arithmetic is on 16 bits, so symbol -1
// gives -256 and -249 for those two.
[[nodiscard]] int PointMarkerCode(int symbol, int status, bool scatterGraph, int companionStatus);

// Large lines are drawn on the pixel grid unless this is switched off (tests
// compare the two pictures).
void SetLargeLinesOnPixelGrid(bool on);

} // namespace TimeSeriesBase
