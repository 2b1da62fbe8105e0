// IntraAnalysis: limits, trend, table row and graph block of one intra-drug pair.
#include "engines/ostrel8/IntraAnalysis.h"

#include "engines/common/CountCells.h"
#include "engines/common/FixedColumns.h"
#include "engines/common/GraphFileWriter.h"
#include "engines/common/GraphSeriesForm.h"
#include "engines/common/NumericRoutines.h"
#include "engines/common/TableFileWriter.h"
#include "engines/common/ThreadScratch.h"

#include <algorithm>
#include <cmath>

namespace IntraAnalysis {

namespace {

using FixedColumns::RecordLayout;

constexpr double kPerThousand = 1000.0;
constexpr double kTrendCritical99 = 2.326;
constexpr double kTrendCritical95 = 1.645;
constexpr int kValueLabelCount = 11;
// The cells of a table row are divided by their marks, not by their columns: a number too
// wide for its field is written whole, so the table shows the file's own sums.
constexpr FixedColumns::Overflow kWhole = FixedColumns::Overflow::Widen;
// A count cell: eight columns, right-aligned (see CountCells), wider when it needs more.
constexpr int kCountWidth = 8;

// The A8 cells are the count cells, formatted beforehand.
[[nodiscard]] const RecordLayout& fullRow()
{
    static const RecordLayout layout(
        "(A64,' & ',A32,2(' & ',A8),' & ',A10,' & ',F10.3,' & ',A10,2(' & ',A8),' & ',A10,"
        "' & ',A3,'\\\\')");
    return layout;
}

[[nodiscard]] const RecordLayout& shortRow()
{
    static const RecordLayout layout(
        "(A64,' & ',A32,2(' & ',A8),3(' & ',10X),2(' & ',A8),' & ',A10,' & ',A3,'\\\\')");
    return layout;
}

[[nodiscard]] const RecordLayout& emptyRow()
{
    static const RecordLayout layout(
        "(A64,' & ',A32,2(' & ',8X),3(' & ',10X),2(' & ',8X),' & ',10X,' & ',A3,'\\\\')");
    return layout;
}

// A rate per 1000 as (F10.3), written whole when wider, or 10 blanks when nobody is at risk.
[[nodiscard]] std::string rateText(double aes, double atRisk)
{
    if (!(atRisk > 0))
        return std::string(10, ' ');
    std::string text;
    FixedColumns::appendReal(text, (1.0 / atRisk) * aes * kPerThousand, 10, 3, kWhole);
    return text;
}

[[nodiscard]] double plottingTime(const SeriesPoint& p)
{
    return p.year + (p.month - 1) * (1.0 / 12.0) + 0.03125 * p.day * (1.0 / 12.0);
}

[[nodiscard]] double windowTime(const WindowDate& d)
{
    return d.year + (d.month - 1) * (1.0 / 12.0) + d.day * (1.0 / 365.0);
}

[[nodiscard]] double windowEndTime(const WindowDate& d)
{
    if (d.day <= 0)
        return d.year + d.month * (1.0 / 12.0);
    return windowTime(d);
}

} // namespace

PairSeries buildSeries(std::vector<SeriesPoint> points, const DrugWindow* window)
{
    const DrugWindow none;
    const DrugWindow& w = window ? *window : none;
    for (SeriesPoint& p : points) {
        p.rate = p.atRisk > 0 ? (1.0 / p.atRisk) * p.aes * kPerThousand : 0.0;
        p.time = NumericRoutines::DateToDecimalYear(p.year, p.month, p.day);
        p.windowStatus = InsideWindow;
        if (isBefore(p.year, p.month, p.day, w.startWindow))
            p.windowStatus = BeforeWindow;
        if (isAfterEnd(p.year, p.month, p.day, w.endWindow))
            p.windowStatus = AfterWindow;
        if (!window)
            p.windowStatus = AfterWindow; // no window: nothing lies inside it
    }
    return points;
}

PairResult WriteIntraTableRow(EngineTextWriter& table, const std::string& aeName,
    const std::string& drugName, const PairSeries& series, const EngineOptions& options,
    const TrendTable& trendTable)
{
    PairResult result;
    const int n = int(series.size());
    int first = 1;
    int last = 0;
    int nw = 0;
    for (const SeriesPoint& p : series) {
        if (p.windowStatus == BeforeWindow)
            ++first;
        if (p.windowStatus != AfterWindow)
            ++last;
        if (p.windowStatus == InsideWindow)
            ++nw;
    }
    CountCells::CountSum windowAes;    // X
    CountCells::CountSum windowAtRisk; // A
    for (int i = first; i <= last; ++i) {
        windowAes.add(series[std::size_t(i - 1)].aes);
        windowAtRisk.add(series[std::size_t(i - 1)].atRisk);
    }
    const double x = windowAes.value();
    const double a = windowAtRisk.value();
    const std::string overallRate = rateText(x, a);
    // The latest report; a pair without reports counts as one with nothing at risk.
    const double lastAes = n > 0 ? series.back().aes : 0.0;
    const double lastAtRisk = n > 0 ? series.back().atRisk : 0.0;
    const std::string lastRate = rateText(lastAes, lastAtRisk);
    const std::string xCell = CountCells::countCell(windowAes, kCountWidth);
    const std::string aCell = CountCells::countCell(windowAtRisk, kCountWidth);
    const std::string lastAesCell = CountCells::countCell(lastAes, kCountWidth);
    const std::string lastAtRiskCell = CountCells::countCell(lastAtRisk, kCountWidth);

    std::string& line = table.text(); // the row is formatted straight into the file's buffer
    // The window's sum at risk as it stands, decimals and all (NaN only from sums beyond
    // the doubles, which compare as too few).
    if (!(a >= double(options.backgroundMinimum))) {
        result.sufficiency = 1;
        if (n > 0)
            FixedColumns::appendRecord(line, shortRow(),
                {aeName, drugName, xCell, aCell, lastAesCell, lastAtRiskCell, lastRate, "*"},
                kWhole);
        else
            FixedColumns::appendRecord(line, emptyRow(), {aeName, drugName, "*"});
        table.endLine();
        return result;
    }

    result.sufficiency = 2;
    const double z = NumericRoutines::UpperNormalQuantile(0.05);
    const double l = lastAtRisk;
    const bool limitComputed = l > 0 && a > 0;
    if (limitComputed) {
        result.limit = NumericRoutines::PoissonUpperLimit(x, l / a, z);
    }
    const std::string limitRate = rateText(result.limit, l);
    // Without a limit (nobody at risk in the latest report) nothing can exceed it.
    const bool exceeds = limitComputed && result.limit < lastAes;
    FixedColumns::appendRecord(line, fullRow(),
        {aeName, drugName, xCell, aCell, overallRate, result.limit, limitRate, lastAesCell,
            lastAtRiskCell, lastRate, exceeds ? "**" : ""},
        kWhole);
    table.endLine();
    if (exceeds)
        result.exceedance = 1;

    // Trend over the points from the start of the window to the latest report.
    std::vector<double>& rates = threadScratch<std::vector<double>, struct Rates>();
    std::vector<double>& times = threadScratch<std::vector<double>, struct Times>();
    rates.assign(std::size_t(n) + 1, 0.0);
    times.assign(std::size_t(n) + 1, 0.0);
    for (int i = 1; i <= n; ++i) {
        rates[std::size_t(i)] = series[std::size_t(i - 1)].rate;
        times[std::size_t(i)] = series[std::size_t(i - 1)].time;
    }
    const int level = options.confidenceLevel();
    double critical = level == 95 ? kTrendCritical95 : kTrendCritical99;
    if (options.mannKendall())
        critical = -critical;
    const NumericRoutines::TrendResult trend
        = NumericRoutines::SenSlopeMannKendall(rates, times, first, n, critical);
    if (!options.mannKendall()) {
        result.trendIndicator = trend.lower;
    } else if (nw > 10) {
        result.trendIndicator = std::fabs(trend.lower) > std::fabs(critical) && trend.slope > 0;
    } else if (nw >= 4) {
        // |S| beyond the table (possible when points after the window are counted) is at
        // least as extreme as its last column.
        const int column = std::min(int(std::fabs(trend.slope)), 45);
        const std::size_t row = std::size_t(nw - 4);
        const double t = row < trendTable.size() ? trendTable[row][std::size_t(column)] : 0.0;
        result.trendIndicator = 100.0 * std::fabs(t) > level && trend.slope > 0;
    }
    return result;
}

void completeResult(PairResult& result, const PairSeries& series)
{
    result.status = 0;
    result.limitRate = 0.0;
    if (result.limit != 0.0 && !series.empty()) {
        const SeriesPoint& latest = series.back();
        result.status = result.trendIndicator > 0 || latest.aes > result.limit ? 1 : 0;
        result.limitRate = result.limit * (1.0 / latest.atRisk) * kPerThousand;
    }
}

void WriteIntraPlotBlock(EngineTextWriter& plot, const PairSeries& series,
    const std::string& aeName, const std::string& drugName, const PairResult& result,
    const DrugWindow* window, bool shown)
{
    const DrugWindow none;
    const DrugWindow& w = window ? *window : none;

    int firstYear = w.endWindow.year;
    int lastYear = w.endWindow.year;
    double top = 0.0;
    if (!series.empty()) {
        firstYear = series.front().year;
        lastYear = series.front().year;
        for (const SeriesPoint& p : series) {
            firstYear = std::min(firstYear, p.year);
            lastYear = std::max(lastYear, p.year);
            top = std::max(top, p.rate);
        }
    }
    top = GraphFileWriter::ValueAxisTop(std::max(top, result.limitRate));
    const double bottom = 0.0;
    const double scale = 1.0 / (top - bottom);

    plot.writeLine(FixedColumns::freeFormatLine(static_cast<long long>(result.status)));
    FixedColumns::appendText(plot.text(), aeName, 64);
    plot.endLine();
    plot.text().append("FOR DRUG ");
    FixedColumns::appendText(plot.text(), drugName, 32);
    plot.endLine();
    std::string_view labels[4] = {"DETECT "};
    int labelCount = 1;
    if (result.exceedance == 1)
        labels[labelCount++] = "EXCEEDANCE";
    if (result.sufficiency == 2)
        labels[labelCount++] = "POISSON";
    if (result.trendIndicator > 0)
        labels[labelCount++] = "SIG. TREND";
    GraphSeriesForm::writeSeries(plot, labels, labelCount, shown);
    plot.writeLine(FixedColumns::freeFormatLine("AE Rate/1000"));

    GraphFileWriter::writeValueAxis(plot, top, bottom, kValueLabelCount);
    (void)GraphFileWriter::writeDateAxis(
        plot, lastYear, firstYear); // its count is in the block already

    plot.writeLine(FixedColumns::freeFormatLine(static_cast<long long>(series.size())));
    auto pointX = [&](const SeriesPoint& p) {
        const double x = plottingTime(p);
        return x == double(firstYear) ? x + 0.001 : x;
    };
    std::vector<double>& xs = threadScratch<std::vector<double>, struct Xs>();
    std::vector<double>& ys = threadScratch<std::vector<double>, struct Ys>();
    xs.clear();
    ys.clear();
    for (const SeriesPoint& p : series) {
        xs.push_back(pointX(p));
        ys.push_back(scale * (p.rate - bottom));
    }
    GraphFileWriter::writeSeriesLines(plot, xs, ys);

    plot.writeLine(FixedColumns::freeFormatLine(2LL));
    const double limitY = scale * (result.limitRate - bottom);
    const double limitEnd
        = series.empty() ? windowEndTime(w.endWindow) : plottingTime(series.back());
    GraphFileWriter::writeLimitLine(plot, double(firstYear), limitY);
    GraphFileWriter::writeLimitLine(plot, limitEnd, limitY);
    if (window) {
        GraphFileWriter::writeLimitLine(plot, windowTime(w.startWindow), 1.0);
        GraphFileWriter::writeLimitLine(plot, windowEndTime(w.endWindow), 1.0);
    } else {
        // No window to show: a line of no length at the start of the axis.
        GraphFileWriter::writeLimitLine(plot, double(firstYear), 1.0);
        GraphFileWriter::writeLimitLine(plot, double(firstYear), 1.0);
    }
}

} // namespace IntraAnalysis
