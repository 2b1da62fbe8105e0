// PlotSettingsCompare: whether two sets of axis settings differ in what the
// Plot Options dialog edits, and storing them as the defaults of new plots. The
// fields compared and stored are those PlotDocumentFields marks so.
// Floating-point fields are compared exactly, texts case-sensitively.
#pragma once

#include "timeseries/model/PlotInfo.h"

namespace TimeSeriesBase {

// Min, ManualMinVal, Max, ManualMaxVal, Ticks, ManualTicksVal, Units,
// AxisNumber and the regression fields; not ShowAxis, the current scale or the
// labels.
[[nodiscard]] bool AxisSettingsEqual(const PlotAxis& a, const PlotAxis& b);
// TimeEntry, the start and end year and month, TimeTicks and
// ManualTimeTicksVal; not the current range, tick count or labels.
[[nodiscard]] bool TimeAxisSettingsEqual(const TimeAxis& a, const TimeAxis& b);
// The three value axes and the time axis as above, the scatter items, both
// vertical axes' ShowAxis and ScatterGraph; not ManualOutliers or
// ScatterConGraph.
[[nodiscard]] bool PlotSettingsEqual(const PlotInfo& a, const PlotInfo& b);

// Writes the user's values and modes of info as the defaults of new plots: the
// keys LoadDefaultAxesFromIni reads from the section of the settings store,
// numbers with ".", modes as their words.
void SaveDefaultAxesToIni(const PlotInfo& info, const QString& section);

} // namespace TimeSeriesBase
