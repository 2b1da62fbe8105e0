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
QDate BoxDate(const QString& text, Box box);

// The three dates after box changed got a new date: start of display <= start
// of window <= end of window wherever the boxes concerned hold dates. A new
// start of display after the end of the window becomes that end and pushes the
// start of the window along; a new start of the window after its end becomes
// that end and pulls the start of display back; a new end before the start of
// the window becomes that start.
TimeWindowLists::BoxDates KeepInOrder(TimeWindowLists::BoxDates dates, Box changed);

} // namespace TimeWindowDates
