// InterGraphs: the graph block of one adverse event with one comparator drug: the
// comparator's reports over time, the limit rate and the comparator rate from limits.in as
// horizontal lines, and the background period of the adverse event along the top.
#pragma once

#include "engines/common/DrugWindow.h"
#include "engines/common/EngineInputs.h"
#include "engines/common/EngineTextFile.h"
#include "engines/common/LimitsFile.h"

#include <string>
#include <vector>

namespace InterGraphs {

// One comparator report.
struct ReportPoint {
    double rate = 0.0; // AEs per 1000 at risk; 0 when nobody is at risk
    int year = 0;
    int month = 0;
    int day = 0;
};

// The span of the background drugs' windows for one adverse event.
struct BackgroundPeriod {
    WindowDate earliestDisplayStart {9999, 99, 99};
    WindowDate earliestWindowStart {9999, 99, 99};
    WindowDate latestWindowEnd {0, 0, 0};
};

// Replace the kept date when the given one is earlier (later): year, then month, then day;
// equal dates leave it unchanged.
void KeepEarliestDate(int year, int month, int day, int& keptYear, int& keptMonth, int& keptDay);
void KeepLatestDate(int year, int month, int day, int& keptYear, int& keptMonth, int& keptDay);

// The period of adverse event `adverseEvent` (from 1): each background drug contributes its
// windows specific to this adverse event where it has any, else its general windows.
[[nodiscard]] BackgroundPeriod BuildBackgroundPeriod(
    const EngineInputs::DrugWindowTable& windows, int adverseEvent, int backgroundCount);

// Writes one block. Reports with a negative rate are not drawn; reports before the earliest
// display start are left out; the method label is blanked for a pair without reports.
void WriteInterPlotBlock(EngineTextWriter& plot, const std::vector<ReportPoint>& points,
    const std::string& comparatorName, const std::string& aeName,
    const LimitsFile::LimitsRecord& limits, const BackgroundPeriod& period, bool shown = false);

} // namespace InterGraphs
