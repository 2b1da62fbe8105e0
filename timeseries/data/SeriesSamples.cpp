// SeriesSamples: line loading, scatter pairing, regressions and axis units.
#include "timeseries/data/SeriesSamples.h"

#include "timeseries/data/RegressionAccumulator.h"
#include "timeseries/data/SampleSource.h"

#include <algorithm>
#include <cmath>

namespace TimeSeriesBase {

namespace {

// Dates pair when they are less than 0.005 years apart. Decimal dates carry
// eight significant digits, so a difference that reads 0.005 may come out a
// hair below it in binary; the guard keeps exactly 0.005 unpaired.
constexpr double kPairWindow = 0.005 - 1e-9;

// Strictly less than: two dates exactly a window apart never pair.
[[nodiscard]] bool datesPair(double a, double b)
{
    return std::fabs(a - b) < kPairWindow;
}

// Equal dates count as ordered. A NaN date fails the comparison, so such a line takes the slower
// pairing path.
[[nodiscard]] bool inDateOrder(const QList<PlotPoint>& points, int count)
{
    for (int i = 2; i <= count; ++i)
        if (!(points[i - 1].DecimalDate <= points[i].DecimalDate))
            return false;
    return true;
}

// Asks the source for a line's rows and keeps them.
[[nodiscard]] bool fetchSamples(
    PlotLine& line, const PlotInfo& info, SampleSource& source, QString& error)
{
    // The request is built from the line's own Well and Constituent, not from the caller's texts.
    const SampleRequest request = SampleRequest::ForLine(
        line.Well, line.Constituent, info.ScatterGraph, info.ManualOutliers);
    SampleReply reply = source.Samples(request);
    if (!reply.Ok) {
        error = reply.Error;
        return false;
    }
    // The moved rows replace whatever DBSamples the line held; the reader later rebuilds the
    // points from them.
    line.DBSamples = std::make_shared<MemoryRecordset>(std::move(reply.Rows));
    return true;
}

} // namespace

LoadLineResult LoadLineSamples(PlotDocument& document, const QString& constituent,
    const QString& well, int side, int number, bool reload, SampleSource* source,
    const SeriesReader& reader)
{
    LoadLineResult result;
    const PlotInfo& info = document.PlotInfo;
    PlotLine& line = document.TimeSeriesLines(side, number);
    if (reload) {
        // With reload set but no source, the result is SourceFailed with an empty Error.
        if (!source || !fetchSamples(line, info, *source, result.Error)) {
            result.Result = LoadLineResult::SourceFailed;
            return result;
        }
        // The time is set once the main line's fetch succeeds, so it has already changed if the
        // companion's fetch fails afterwards.
        document.Site.DBModTime = source->ModificationTime();
    }
    // The reader also runs when reload is false, rebuilding the points from the DBSamples kept
    // from an earlier load.
    if (reader(line, info.ScatterGraph, info.ManualOutliers) == SeriesReadResult::UserError100) {
        result.Result = LoadLineResult::ReaderError100;
        return result;
    }
    if (!info.ScatterGraph) {
        ComputeLineRegression(false, line, line);
        return result;
    }

    PlotLine& companion = document.ScatterLines(side, number);
    if (reload) {
        if (info.ScatterConGraph) {
            companion.Constituent = info.ScatterAxisCon;
            companion.Well = well;
        } else {
            companion.Constituent = constituent;
            companion.Well = info.ScatterAxisWell;
        }
        // source is not null here: with reload set, a null source has already returned at the
        // first fetch.
        if (!fetchSamples(companion, info, *source, result.Error)) {
            result.Result = LoadLineResult::SourceFailed;
            return result;
        }
    }
    // The companion gets the line's date selections before it is read, so both lines are filtered
    // on the same dates before pairing.
    companion.DateSelections = line.DateSelections;
    if (reader(companion, info.ScatterGraph, info.ManualOutliers)
        == SeriesReadResult::UserError100) {
        result.Result = LoadLineResult::ReaderError100;
        return result;
    }
    // Pairing comes before the regression because the regression matches Y and X points by index.
    PairScatterPoints(line, companion);
    ComputeLineRegression(true, line, companion);
    return result;
}

void PairScatterPoints(PlotLine& y, PlotLine& x)
{
    if (!y.ContainsData || !x.ContainsData) {
        y.clearPoints();
        x.clearPoints();
        y.ContainsData = false;
        x.ContainsData = false;
        return;
    }
    QList<PlotPoint>& yp = y.Points;
    QList<PlotPoint>& xp = x.Points;
    const int nY = y.pointCount();
    const int nX = x.pointCount();
    int pairs = 0;
    if (inDateOrder(yp, nY) && inDateOrder(xp, nX)) {
        // One pass: X points at or before date - window can pair with no later
        // Y point either, since both run forwards in time.
        int j = 1;
        for (int i = 1; i <= nY; ++i) {
            const double date = yp[i].DecimalDate;
            // X points earlier than the Y date and outside the window are passed over for good.
            // Example: Y at 2000.100 skips X at 2000.090 (0.010 apart) and pairs with X at
            // 2000.098.
            while (j <= nX && xp[j].DecimalDate < date && !datesPair(date, xp[j].DecimalDate))
                ++j;
            // An X point later than the window is left in place so the next Y point can still pair
            // with it.
            if (j <= nX && datesPair(date, xp[j].DecimalDate)) {
                ++pairs;
                // The lists are compacted in place: pairs never exceeds i or j, so a write never
                // overwrites a point not yet read.
                yp[pairs] = yp[i];
                xp[pairs] = xp[j];
                ++j;
            }
        }
    } else {
        // Dates out of order: for each Y point the first X point after the
        // last pair that matches it, wherever it lies.
        int next = 1;
        for (int i = 1; i <= nY; ++i) {
            const double date = yp[i].DecimalDate;
            // Starting at next uses each X point at most once and keeps paired X points in their
            // list order; X points before next are not looked at again.
            for (int j = next; j <= nX; ++j) {
                if (datesPair(date, xp[j].DecimalDate)) {
                    ++pairs;
                    yp[pairs] = yp[i];
                    xp[pairs] = xp[j];
                    next = j + 1;
                    break;
                }
            }
        }
    }
    // Slot 0 is kept, so both lists hold exactly pairs points from index 1; with no pair only slot
    // 0 remains.
    yp.resize(pairs + 1);
    xp.resize(pairs + 1);
}

void ComputeLineRegression(bool scatterGraph, PlotLine& y, const PlotLine& x)
{
    RegressionAccumulator sums;
    if (y.ContainsData) {
        // Capping at the shorter line keeps the X index in range when the two lines differ in
        // length.
        const int count = scatterGraph ? std::min(y.pointCount(), x.pointCount()) : y.pointCount();
        for (int i = 1; i <= count; ++i) {
            const PlotPoint& point = y.Points[i];
            if (point.Status != PointDetected)
                continue;
            if (scatterGraph && x.Points[i].Status != PointDetected)
                continue;
            const double xv = scatterGraph ? x.Points[i].Concentration : point.DecimalDate;
            sums.add(xv, point.Concentration);
        }
    }
    // With no data or no usable point, the accumulator yields slope 0, intercept 0 and correlation
    // -2.
    sums.compute(y.RegressionSlope, y.RegressionYIntercept, y.CorrelationCoefficient);
}

void ComputeAxisRegression(PlotAxis& axis, int side, int lineCount, bool scatterGraph,
    const PlotLines& timeSeriesLines, const PlotLines& scatterLines)
{
    if (lineCount < 1)
        return;
    RegressionAccumulator sums;
    // The line count is capped at the lines the array holds.
    const int last = std::min(lineCount, timeSeriesLines.upperBound());
    for (int n = 1; n <= last; ++n) {
        const PlotLine& line = timeSeriesLines(side, n);
        if (!line.ContainsData)
            continue;
        const PlotLine* companion
            = scatterGraph && n <= scatterLines.upperBound() ? &scatterLines(side, n) : nullptr;
        int count = line.pointCount();
        if (scatterGraph)
            count = companion ? std::min(count, companion->pointCount()) : 0;
        for (int i = 1; i <= count; ++i) {
            const PlotPoint& point = line.Points[i];
            // Any status other than PointNotDetected counts, so outliers take part here, unlike in
            // the line regression.
            if (point.Status == PointNotDetected)
                continue;
            if (scatterGraph && companion->Points[i].Status == PointNotDetected)
                continue;
            const double xv = scatterGraph ? companion->Points[i].Concentration : point.DecimalDate;
            sums.add(xv, point.Concentration);
        }
    }
    // The points of all the side's lines are pooled into one sum, so the axis gets one regression
    // line across them.
    sums.compute(axis.RegressionSlope, axis.RegressionYIntercept, axis.CorrelationCoefficient);
}

void SetAxisUnits(int lineCount, PlotAxis& axis, int side, const PlotLines& lines)
{
    if (lineCount <= 0) {
        axis.ShowAxis = false;
        return;
    }
    axis.ShowAxis = true;
    // Units already set on the axis are never replaced; only empty units are filled in.
    if (!axis.Units.isEmpty())
        return;
    bool anyData = false;
    const int last = std::min(lineCount, lines.upperBound());
    for (int n = 1; n <= last; ++n) {
        const PlotLine& line = lines(side, n);
        // anyData only reflects the lines looked at before the loop stops at the first line with
        // units.
        anyData = anyData || line.ContainsData;
        if (!line.Units.trimmed().isEmpty()) {
            axis.Units = line.Units;
            break;
        }
    }
    if (axis.Units.isEmpty())
        axis.Units = anyData ? QStringLiteral(" ") : QStringLiteral("mg/l");
}

} // namespace TimeSeriesBase
