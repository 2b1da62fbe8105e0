// AxisRescaling (TimeSeriesBase): the limits, tick counts and tick labels of a
// plot's axes, from each axis' limit modes and the data.
//
// A value axis' range is widened outwards to multiples of a nice step (the
// mantissa ladders 1 1.2 1.5 2 2.5 3 4 5 6 8 10 for automatic ticks, 1 2 2.5 5
// 10 for a set count). The scaling always ends with at least one tick
// interval and a non-zero span: a zero span is widened to 1 under a set tick
// count as it is under automatic ticks, and the widening gives up after a
// bounded number of passes. Values that are not finite (NaN, infinities) take
// no part in extents, and non-finite limits fall back to 0 and 1.
//
// Labels are written with the user's decimal separator.
#pragma once

#include "timeseries/model/PlotInfo.h"
#include "timeseries/model/PlotLines.h"

namespace TimeSeriesBase {

// Rescales every axis in use: the shown vertical axes, then the scatter X axis
// or the time axis. With no vertical axis shown nothing changes, not even the
// time axis. Returns true.
bool RescaleAxes(const PlotLines& timeSeriesLines, const PlotLines& scatterLines, PlotInfo& info);

// Sets MinVal and MaxVal from the modes (Zero: 0 and the user's maximum; Fixed:
// unchanged; Fit Data: the data; Manual and any other code: the user's), then
// NiceAxisScale and MakeValueLabels.
void ApplyAxisLimits(PlotAxis& axis, double dataMax, double dataMin);

// The largest and smallest Concentration of lines 1..lineCount of a side (every
// status; lines with data only); 0 and -1 when there is no point.
void ValueExtent(const PlotLines& lines, int side, int lineCount, double& dataMax, double& dataMin);
// Widens minDate and maxDate to the DecimalDate values of the side's lines.
void DateExtent(const PlotLines& lines, int side, int lineCount, double& minDate, double& maxDate);

// Widens MinVal and MaxVal to step multiples and sets TicksVal (at least 1):
// MaxVal ends at or above the largest value asked for.
void NiceAxisScale(PlotAxis& axis);
// Nice span for automatic ticks: the rounding ladder of the result graphs'
// axes (plotbase::LadderStep) applied to the mantissa; 0 gives 1. The scale
// search is in double precision throughout (mantissas, ladder, steps), so the
// nice span never falls short of a span of counts beyond 2^24 (20000001 gives
// 25000000, not 20000000).
[[nodiscard]] double NiceAutoSpan(double span);
// Nice span of tickCount steps, each a NiceStep5 multiple of a power of ten.
[[nodiscard]] double NiceManualSpan(double span, int tickCount);
// The smallest of 1, 2, 2.5, 5, 10 not below m.
[[nodiscard]] double NiceStep5(double mantissa);
// YLabel 0 (MaxVal) .. TicksVal (MinVal), decimals by the span, in the C form
// the plot documents keep ("500.0"); windows and printouts show them with the
// user's decimal separator (StringUtils::ShownNumber).
void MakeValueLabels(PlotAxis& axis);

} // namespace TimeSeriesBase
