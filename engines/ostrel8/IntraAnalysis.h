// IntraAnalysis: the computation of one adverse event with one intra drug over time:
// its window totals, the Poisson upper prediction limit of the latest report, the upward
// trend test, the table row of intra.tbl and the graph block of intra.plt.
#pragma once

#include "engines/common/DrugWindow.h"
#include "engines/common/EngineOptions.h"
#include "engines/common/EngineTextFile.h"

#include <array>
#include <string>
#include <vector>

namespace IntraAnalysis {

// Where a report lies with respect to its pair's time window.
enum WindowStatus { InsideWindow = 0, BeforeWindow = 1, AfterWindow = 2 };

// One report of a pair.
struct SeriesPoint {
    int year = 0;
    int month = 0;
    int day = 0;
    double aes = 0.0;    // number of AEs
    double atRisk = 0.0; // number at risk
    double rate = 0.0;   // AEs per 1000 at risk; 0 when nobody is at risk
    double time = 0.0;   // decimal year of the date (trend test)
    int windowStatus = InsideWindow;
};

// The reports of one pair in date order.
using PairSeries = std::vector<SeriesPoint>;

// The outcome of one pair.
struct PairResult {
    int sufficiency = 0;         // 1 too few at risk in the window, 2 limit and trend computed
    double limit = 0.0;          // U, upper prediction limit for the latest report in AEs
    double limitRate = 0.0;      // U per 1000 of the latest report's number at risk
    int exceedance = 0;          // 1 when the latest report's AEs exceed U
    double trendIndicator = 0.0; // above 0: a significant upward trend
    int status = 0;              // 1 when U is not 0 and there is a trend or an exceedance
};

// trendMK.inf: for nw = 4..10 points (row nw - 3) and |S| = 0..45 (column |S|), the
// confidence T that an upward trend is real.
using TrendTable = std::vector<std::array<double, 46>>;

// Builds a pair's points from its reports (in kept order) and its window; `window` may be
// null (a drug without a window record): every report then lies outside the window.
[[nodiscard]] PairSeries buildSeries(std::vector<SeriesPoint> points, const DrugWindow* window);

// Computes the window totals, the limit, the exceedance and the trend of one pair and
// writes its row of intra.tbl (203 characters, more where a number is too wide for its
// field and is written whole). Fills sufficiency, limit, exceedance and
// the trend indicator of the result.
[[nodiscard]] PairResult WriteIntraTableRow(EngineTextWriter& table, const std::string& aeName,
    const std::string& drugName, const PairSeries& series, const EngineOptions& options,
    const TrendTable& trendTable);

// Fills status and limit rate from the other fields and the latest report.
void completeResult(PairResult& result, const PairSeries& series);

// Writes the pair's graph block of intra.plt, its series lines in the shown form or the
// engine's own (GraphSeriesForm).
void WriteIntraPlotBlock(EngineTextWriter& plot, const PairSeries& series,
    const std::string& aeName, const std::string& drugName, const PairResult& result,
    const DrugWindow* window, bool shown = false);

} // namespace IntraAnalysis
