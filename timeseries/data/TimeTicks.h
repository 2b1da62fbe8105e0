// TimeTicks (TimeSeriesBase): the time axis of a time series. A raw range in
// decimal years is snapped to whole months (up to two years) or whole years,
// given its tick count and two rows of labels (months or years in the first,
// the year under each year's first tick in the second when the first shows
// months), and thinned or multiplied when the user set a tick count.
//
// Decimal years: a 365-day year, month m beginning at MonthStartInYear(m).
// Month labels are the locale's lower-case abbreviations.
#pragma once

#include "timeseries/model/TimeAxis.h"

#include <QStringList>

namespace TimeSeriesBase {

// Snaps [min, max] and writes MinVal, MaxVal, TimeTicksVal (at least 1),
// XLabel1 and XLabel2 of the axis. Ranges over two years become whole years
// (MakeYearTicks); others run from the first day of min's month to the first
// day of the month after max's month, with monthly ticks up to a year and
// two-monthly ticks beyond, a two-monthly range always holding an even number
// of months (so its last label names the month the axis ends on). The month
// of a value is that of the day it stands for (31 December lies on the next
// year's whole number), so the snapped range holds [min, max].
//
// snapped true says the range is one this function made before (a Fixed
// range taken over as it stands): a range whose ends both fall on month
// starts then keeps them, so snapping again changes nothing.
void MakeTimeTicks(TimeAxis& axis, double min, double max, bool snapped = false);

// Labels of a range of yearCount whole years from startYear (yearCount >= 2);
// returns the tick count. Beyond 13 years the count is rounded up to a
// multiple of the label step (2, 3, 5 or 10 years), written back to yearCount.
[[nodiscard]] int MakeYearTicks(
    int startYear, int& yearCount, QStringList& xLabel1, QStringList& xLabel2);

// Adapts the tick count to the user's (ManualTimeTicksVal, at least 1): more
// ticks divide each labelled interval evenly; fewer keep every k-th label.
void ApplyManualTimeTicks(TimeAxis& axis);

} // namespace TimeSeriesBase
