// VerticalAxis (TimeSeriesBase): one vertical axis of a plot in the plot area's
// unit square: the axis line, ticks, labels and the axis title, which runs
// upwards centred on x = axisX + direction * 0.18 and y = 0.5 when the face is
// scalable and is stacked one character per line otherwise.
#pragma once

#include "timeseries/model/PlotAxis.h"

#include <QString>

class DrawingSurface;

namespace TimeSeriesBase {

// axisX 0 (left) or 1 (right), direction -1 or 1, lineStyle the axis line's
// draw style, titleText the item named in the title ("" for units alone; only
// the part before a tab is shown). Leaves the label font on the surface. A
// tick count below 1 is drawn as 1.
void DrawVerticalAxis(DrawingSurface& target, const PlotAxis& axis, double axisX, int lineStyle,
    const QString& titleText, double direction, double labelFontSize, int lineWidthFactor);

} // namespace TimeSeriesBase
