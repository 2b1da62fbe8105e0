// TimeScale: the year scales of the time-window editor -- the timeline over
// the report dates and the dates being edited, and the scale of the drugs'
// time bars -- and the conversions they rest on.
//
// Everything is placed by decimal year on a year of 365 days: year + (day of
// the year - 1) / 365, February always of 28 days, so 29 February falls on
// 1 March. A scale runs over whole years; its ticks are evenly spaced from
// start to end, one label each: years, written "'yy" when the scale spans 100
// years or less, and month abbreviations between them on short scales.
#pragma once

#include "analysis/TimeWindowLists.h"

#include <QString>
#include <QStringList>

// A built scale. Fewer than two labels means there is nothing to scale (no
// dates): no tick is drawn, nor anything placed on it.
struct TimeScaleTicks {
    double Start = 0;   // first tick, a whole year
    double End = 0;     // last tick, a whole year
    QStringList Labels; // one per tick, from Start to End
};

namespace TimeScale {

// The decimal year of a date number yyyymmdd. The month is held to 1..12; the
// day is used as written (day 45 of December runs into the next year).
[[nodiscard]] double DateNumberToDecimalYear(qint32 dateNumber);

// "Month d, yyyy" of a decimal year, as the timeline's readout shows it: the
// month on the 365-day year, the day counted from 1 (a fraction that falls
// before a month's first whole day reads as its 1st).
[[nodiscard]] QString DecimalYearToText(double decimalYear);

// The timeline's scale over the decimal years start..end (the earliest and the
// latest date shown): the range widened to whole years, at least one; ticks by
// month on spans up to six years, by year at steps of 1 to 1000 beyond, the
// start moved back to a multiple of steps of 5 and more. No labels when end is
// before start.
[[nodiscard]] TimeScaleTicks BuildTimelineScale(double start, double end);

// The scale of the time bars of a list: from the earliest start of a displayed
// period to the latest window end (lengthened by its month's days less one) of
// its listed rows and their adverse-event rows; five ticks on one or two years,
// yearly or every second year up to ten, steps of 5 to 2000 beyond. No labels
// when the list has no listed row.
[[nodiscard]] TimeScaleTicks BuildTimeBarScale(
    const TimeWindowLists::DrugTable& list, const TimeWindowLists::AETable& aes);

} // namespace TimeScale
