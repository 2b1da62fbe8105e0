// RegressionSummary: the table of regression statistics of every series and of
// each shown vertical axis that the record picker shows, and the copying of its
// check marks back into the plot.
//
// Columns: side, line (-1 on axis rows), "chkShow Line", Well, Constituent
// (up to its first tab), N (points counted), Slope, "Y Intercept" and
// "Correlation Coefficient" rounded to five significant digits, which their
// fields' precision() gives, so that they show as those digits. Rows: the
// left series, the right series, then "Left Axis" and "Right Axis" when shown.
// Names are kept whole, however long.
#pragma once

#include "app/HelpTopic.h"

#include "studydb/MemoryRecordset.h"
#include "timeseries/model/PlotDocument.h"

namespace RegressionSummary {

// The points of series (side, number) that count: status not 0 and, in a
// scatter plot, the companion's point at the same place not 0 either. A
// series without data (ContainsData false, or its companion's) counts none.
[[nodiscard]] int CountedPoints(const PlotDocument& document, int side, int number);

[[nodiscard]] MemoryRecordset Build(const PlotDocument& document);

// Copies the check column back: series rows into their lines' ShowRegressionLine,
// the "Left Axis" and "Right Axis" rows (Well compared trimmed, without regard
// to case) into the axes'. Other columns are not read.
void Apply(const MemoryRecordset& table, PlotDocument& document);

// The picker's texts.
[[nodiscard]] QString Caption(const QString& windowCaption);
[[nodiscard]] QString Instructions();
inline constexpr HelpTopic HelpContext = HelpTopic::RegressionSummary;

} // namespace RegressionSummary
