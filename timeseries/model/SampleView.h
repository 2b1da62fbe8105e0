// SampleView: the sample rows behind one series (and, in a scatter plot, its
// companion) as one table for the record picker, and the writing back of their
// include marks after OK.
#pragma once

#include "app/HelpTopic.h"

#include "studydb/MemoryRecordset.h"
#include "timeseries/model/PlotLine.h"

#include <optional>

namespace SampleView {

// The series' rows, then the companion's (nullptr: none), in their order,
// with the fields of the first that has rows; nullopt when neither has rows.
[[nodiscard]] std::optional<MemoryRecordset> Build(
    const PlotLine& series, const PlotLine* companion);

// "Samples for " event [" and " the companion's event] " at " drug
// [" and " the companion's drug]; events up to their first tab, names
// compared without regard to case, all trimmed.
[[nodiscard]] QString Instructions(const PlotLine& series, const PlotLine* companion);

// Writes chkIncludeSample of the table's rows, in the order Build made them,
// back into the series' rows and then the companion's. Only that column is
// written; a table shorter than the rows leaves the rest as they were.
void WriteBack(const MemoryRecordset& table, PlotLine& series, PlotLine* companion);

inline constexpr HelpTopic HelpContext = HelpTopic::PlotSamples;

} // namespace SampleView
