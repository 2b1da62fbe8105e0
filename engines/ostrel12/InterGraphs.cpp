// InterGraphs: background period and graph block of one inter-drug pair.
#include "engines/ostrel12/InterGraphs.h"

#include "engines/common/FixedColumns.h"
#include "engines/common/GraphFileWriter.h"
#include "engines/common/GraphSeriesForm.h"
#include "engines/common/ThreadScratch.h"

#include <algorithm>

namespace InterGraphs {

namespace {

constexpr int kValueLabelCount = 11;

// Dates a report as year plus its month's fraction, with the day taken as day/384 (a thirty-second
// of a month). Day 31 adds about 0.0807, less than one month's 0.0833, so a report never lands in
// the next month. Example: 2001-03-15 gives 2001 + 2/12 + 15/384 ≈ 2001.2057.
[[nodiscard]] double decimalDate(const ReportPoint& p)
{
    return p.year + (p.month - 1) / 12.0 + p.day / 384.0;
}

// Window dates count the day as a fraction of a 365-day year instead. Example: 2001-07-10 gives
// 2001 + 6/12 + 10/365 ≈ 2001.5274.
[[nodiscard]] double windowDate(const WindowDate& d)
{
    return d.year + (d.month - 1) / 12.0 + d.day / 365.0;
}

// A day below 1 puts the end at the close of its month. Example: 2001-06 with day 0 gives 2001 +
// 6/12 = 2001.5.
[[nodiscard]] double windowEndDate(const WindowDate& d)
{
    if (d.day < 1)
        return d.year + d.month / 12.0;
    return windowDate(d);
}

// Widens the period to take in one window: the earliest display and window starts, and the latest
// window end.
void fold(BackgroundPeriod& period, const DrugWindow& w)
{
    KeepEarliestDate(w.startDisplay.year, w.startDisplay.month, w.startDisplay.day,
        period.earliestDisplayStart.year, period.earliestDisplayStart.month,
        period.earliestDisplayStart.day);
    KeepEarliestDate(w.startWindow.year, w.startWindow.month, w.startWindow.day,
        period.earliestWindowStart.year, period.earliestWindowStart.month,
        period.earliestWindowStart.day);
    KeepLatestDate(w.endWindow.year, w.endWindow.month, w.endWindow.day,
        period.latestWindowEnd.year, period.latestWindowEnd.month, period.latestWindowEnd.day);
}

} // namespace

// Against the sentinel {9999, 99, 99} of BackgroundPeriod, the first real date always replaces all
// three parts.
void KeepEarliestDate(int year, int month, int day, int& keptYear, int& keptMonth, int& keptDay)
{
    if (year < keptYear) {
        keptYear = year;
        keptMonth = month;
        keptDay = day;
    } else if (year == keptYear && month < keptMonth) {
        keptMonth = month;
        keptDay = day;
    } else if (year == keptYear && month == keptMonth && day < keptDay) {
        keptDay = day;
    }
}

// Against {0, 0, 0}, any date with a positive year replaces all three parts.
void KeepLatestDate(int year, int month, int day, int& keptYear, int& keptMonth, int& keptDay)
{
    if (year > keptYear) {
        keptYear = year;
        keptMonth = month;
        keptDay = day;
    } else if (year == keptYear && month > keptMonth) {
        keptMonth = month;
        keptDay = day;
    } else if (year == keptYear && month == keptMonth && day > keptDay) {
        keptDay = day;
    }
}

BackgroundPeriod BuildBackgroundPeriod(
    const EngineInputs::DrugWindowTable& windows, int adverseEvent, int backgroundCount)
{
    BackgroundPeriod period;
    // Sized backgroundCount + 1 so a drug number indexes it directly. A negative count leaves one
    // unused cell.
    std::vector<char> overridden(std::size_t(std::max(backgroundCount, 0)) + 1, 0);
    // First pass: windows specific to this adverse event. Each drug that has one is marked so that
    // its general windows are skipped below.
    for (const DrugWindow& w : windows.windows()) {
        if (w.adverseEvent == adverseEvent && w.drug >= 1 && w.drug <= backgroundCount) {
            overridden[std::size_t(w.drug)] = 1;
            fold(period, w);
        }
    }
    // Second pass: general windows (adverse event 0) of unmarked drugs. Drug numbers outside
    // 1..backgroundCount are ignored in both passes. With no matching window, the period keeps its
    // sentinels.
    for (const DrugWindow& w : windows.windows()) {
        if (w.adverseEvent == 0 && w.drug >= 1 && w.drug <= backgroundCount
            && !overridden[std::size_t(w.drug)])
            fold(period, w);
    }
    return period;
}

void WriteInterPlotBlock(EngineTextWriter& plot, const std::vector<ReportPoint>& points,
    const std::string& comparatorName, const std::string& aeName,
    const LimitsFile::LimitsRecord& limits, const BackgroundPeriod& period, bool shown)
{
    const std::size_t n = points.size();
    // Ranges over the points that can be drawn (rate 0 or more).
    int xmin = 3000;
    int xmax = 0;
    double ymax = 0.0;
    bool anyDrawable = false;
    for (const ReportPoint& p : points) {
        if (p.rate < 0)
            continue;
        anyDrawable = true;
        ymax = std::max(ymax, p.rate);
        xmax = std::max(xmax, p.year);
        xmin = std::min(xmin, p.year);
    }
    // With nothing drawable, the date axis collapses to the year of the latest window end. That
    // year is 0 when no window matched.
    if (!anyDrawable)
        xmin = xmax = period.latestWindowEnd.year;

    std::vector<char>& kept = threadScratch<std::vector<char>, struct Kept>();
    kept.assign(n, 0);
    long long keptCount = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const ReportPoint& p = points[i];
        // A point is drawn only if its rate is 0 or more and it does not fall before the earliest
        // display start.
        if (p.rate < 0 || isBefore(p.year, p.month, p.day, period.earliestDisplayStart))
            continue;
        kept[i] = 1;
        ++keptCount;
    }
    // The axis top covers the largest rate and both limit rates, so every scaled y below stays at
    // or under 1.
    ymax = GraphFileWriter::ValueAxisTop(std::max({ymax, limits.limitRate, limits.comparatorRate}));
    const std::string method
        = n == 0 ? std::string(13, ' ') : FixedColumns::formatText(limits.method, 13);
    const double windowStart = windowDate(period.earliestWindowStart);
    const double windowEnd = windowEndDate(period.latestWindowEnd);
    // xend is the date of the last point in data.in order, which is not necessarily the latest
    // one. Without points, xend is the window end and xfirst is 0.
    const double xend = n >= 1 ? decimalDate(points.back()) : windowEnd;
    const double xfirst = n >= 1 ? decimalDate(points.front()) : 0.0;

    plot.writeLine(FixedColumns::freeFormatLine(limits.exceedance));
    FixedColumns::appendText(plot.text(), aeName, 64);
    plot.endLine();
    plot.text().append("FOR DRUG ");
    FixedColumns::appendText(plot.text(), comparatorName, 32);
    plot.endLine();
    // Only an exceedance of exactly 1 adds the third label.
    const bool exceeds = limits.exceedance == 1;
    const std::string_view labels[3] = {"DETECT ", method, "EXCEEDANCE"};
    GraphSeriesForm::writeSeries(plot, labels, exceeds ? 3 : 2, shown);
    plot.writeLine(FixedColumns::freeFormatLine("AE Rate/1000"));

    GraphFileWriter::writeValueAxis(plot, ymax, 0.0, kValueLabelCount);
    (void)GraphFileWriter::writeDateAxis(plot, xmax, xmin); // its count is in the block already

    // The count of kept points comes before their coordinates.
    plot.writeLine(FixedColumns::freeFormatLine(keptCount));
    auto pointX = [&](const ReportPoint& p) {
        const double x = decimalDate(p);
        // A report in January with day 0 dates exactly at the axis start year and is moved 0.001
        // to the right.
        return x == double(xmin) ? x + 0.001 : x;
    };
    std::vector<double>& xs = threadScratch<std::vector<double>, struct Xs>();
    std::vector<double>& ys = threadScratch<std::vector<double>, struct Ys>();
    xs.clear();
    ys.clear();
    for (std::size_t i = 0; i < n; ++i)
        if (kept[i]) {
            xs.push_back(pointX(points[i]));
            ys.push_back(points[i].rate / ymax);
        }
    GraphFileWriter::writeSeriesLines(plot, xs, ys);

    // Three lines follow, each given by two end points: the limit rate from the axis start to
    // xend, the comparator rate from the first report to xend, and the background window along the
    // top at y = 1.
    plot.writeLine(FixedColumns::freeFormatLine(3LL));
    GraphFileWriter::writeLimitLine(plot, double(xmin), limits.limitRate / ymax);
    GraphFileWriter::writeLimitLine(plot, xend, limits.limitRate / ymax);
    GraphFileWriter::writeLimitLine(plot, xfirst, limits.comparatorRate / ymax);
    GraphFileWriter::writeLimitLine(plot, xend, limits.comparatorRate / ymax);
    GraphFileWriter::writeLimitLine(plot, windowStart, 1.0);
    GraphFileWriter::writeLimitLine(plot, windowEnd, 1.0);
}

} // namespace InterGraphs
