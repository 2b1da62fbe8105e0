// SummaryDates: the date ranges of a line's date selection.
//
// A date selection is a MemoryRecordset of rows Selected (1 selected),
// DateGroupCode and Date (YYYYMMDD text) in ascending date order. The code of
// a selected date: 0 a range of its own, 1 opens a range, 2 closes the open
// range, 3 lies inside it, 4 closes the open range and opens the next on the
// same date. An unselected row after a code 4 drops the range it opened; any
// other unselected row changes nothing.
#pragma once

#include "studydb/MemoryRecordset.h"

#include <QStringList>

namespace SummaryDates {

// Appends the ranges of DateSelections to DateRanges as start, end pairs of
// YYYYMMDD texts and raises DateCount by 2 for each; nothing for a missing or
// empty selection. A closing code with no range open is a range of its own day.
void BuildDateRanges(
    QStringList& DateRanges, int& DateCount, const MemoryRecordset* DateSelections);

} // namespace SummaryDates
