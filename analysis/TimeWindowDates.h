// TimeWindowDates: the date boxes of the time-window editor -- what a typed
// text stands for in each box, and the order the three window dates keep.
//
// A box reads what the user typed with TypedDate in the user's locale. A
// month and a year without a day mean the month's first day in the two start
// boxes and its last day (by the real calendar) in the end box and the
// ignore-after box; "12/2010" in the ignore-after box is 31 December 2010. A
// two-digit year above 50 is in the 1900s, 50 and below in the 2000s.
#pragma once

#include "analysis/TimeWindowLists.h"

#include <QDate>
#include <QString>

namespace TimeWindowDates {

// The boxes: the three dates of a row (txtWindow(0..2)) and the ignore-after
// date.
enum Box { StartDisplay = 0, StartWindow = 1, EndWindow = 2, IgnoreAfter = 3 };

// The date typed into a box, or an invalid date when the text is none.
[[nodiscard]] QDate BoxDate(const QString& text, Box box);

// The three dates after box changed got a new date: start of display <= start
// of window <= end of window wherever the boxes hold dates. The date typed is
// kept as typed, never changed: a date after it in that order that is earlier
// follows it (a start typed after the end moves the end to that start), and a
// date before it that is later follows it back (an end typed before the start
// moves the start, and the display start, to that end). So the boxes may be
// typed in any order and show what was typed last.
[[nodiscard]] TimeWindowLists::BoxDates KeepInOrder(TimeWindowLists::BoxDates dates, Box changed);

} // namespace TimeWindowDates
