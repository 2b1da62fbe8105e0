// AxisRescaling: value axes by mode and nice steps; the time axis by TimeTicks.
#include "timeseries/data/AxisRescaling.h"

#include "app/MathUtils.h"
#include "app/StringUtils.h"
#include "app/TypeConvUtils.h"
#include "results/graphs/AxisScaling.h"
#include "timeseries/data/ScaleLimits.h"
#include "timeseries/data/TimeTicks.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>

namespace TimeSeriesBase {

namespace {

// Enough for any finite range: each failed pass lowers the minimum to the
// start it tried, so the span grows by at least one step.
constexpr int kMaxScalePasses = 64;

[[nodiscard]] int tickCountOf(double ticksVal)
{
    const double n = std::isfinite(ticksVal) ? StringUtils::RoundHalfEven(ticksVal) : 0;
    return n < 1 ? 1 : n > 10000 ? 10000 : int(n);
}

// Both sides of a scatter plot's companions, as RescaleAxes needs them.
void scatterExtent(
    const PlotLines& scatterLines, const PlotInfo& info, double& dataMax, double& dataMin)
{
    if (info.LeftAxis.ShowAxis) {
        ValueExtent(scatterLines, 0, info.LeftAxis.AxisNumber, dataMax, dataMin);
        if (info.RightAxis.ShowAxis) {
            double max2 = 0, min2 = 0;
            ValueExtent(scatterLines, 1, info.RightAxis.AxisNumber, max2, min2);
            dataMax = std::max(dataMax, max2);
            dataMin = std::min(dataMin, min2);
        }
    } else {
        ValueExtent(scatterLines, 1, info.RightAxis.AxisNumber, dataMax, dataMin);
    }
}

// The decimal mantissa m (1 <= |m| < 10, with the sign of x) and exponent e of
// x in double precision (0 and 0 for 0 and for what is not finite): the last
// digit of a count such as 20000001 must reach the nice-step ladder, or the
// axis would end below it (single precision makes its mantissa 2).
void decimalParts(double x, double& m, int& e)
{
    m = 0;
    e = 0;
    if (x == 0 || !std::isfinite(x))
        return;
    e = int(std::floor(std::log10(std::fabs(x))));
    m = x / std::pow(10.0, e);
    // log10 and the power may leave the quotient a unit out of its decade.
    if (std::fabs(m) >= 10) {
        m /= 10;
        ++e;
    } else if (std::fabs(m) < 1) {
        m *= 10;
        --e;
    }
}

[[nodiscard]] bool fitsData(const PlotAxis& axis)
{
    return axis.Max == LimitFitData || axis.Min == LimitFitData;
}

// Calls visit with every point of the first lineCount lines on side that hold data.
template <typename Visit>
void ForEachPoint(const PlotLines& lines, int side, int lineCount, Visit visit)
{
    const int last = std::min(lineCount, lines.upperBound());
    for (int n = 1; n <= last; ++n) {
        const PlotLine& line = lines(side, n);
        if (!line.ContainsData)
            continue;
        const PlotPoint* points = line.Points.constData();
        const int count = line.pointCount();
        for (int i = 1; i <= count; ++i)
            visit(points[i]);
    }
}

// Calls visit with every finite value of field in the points of the first
// lineCount lines on side that hold data.
template <typename Visit>
void ForEachFiniteValue(
    const PlotLines& lines, int side, int lineCount, double PlotPoint::*field, Visit visit)
{
    ForEachPoint(lines, side, lineCount, [&](const PlotPoint& point) {
        const double v = point.*field;
        if (std::isfinite(v))
            visit(v);
    });
}

// The value and date extents of one side's lines, taken in one pass so that
// a time series fitted to its data reads each point once.
struct SideExtent {
    double dataMax = 0, dataMin = -1; // as ValueExtent leaves them
    double minDate = 0, maxDate = 0;  // valid when hasDates
    bool hasDates = false;
};

[[nodiscard]] SideExtent scanSide(const PlotLines& lines, int side, int lineCount)
{
    // Minima and maxima without branches on the data: v + (v - v) is v when v
    // is finite and NaN otherwise, and a NaN never wins std::max or std::min
    // against the running value, so values that are not finite are left out.
    constexpr double inf = std::numeric_limits<double>::infinity();
    double vMax = -inf, vMin = inf, dMax = -inf, dMin = inf;
    ForEachPoint(lines, side, lineCount, [&](const PlotPoint& point) {
        const double v = point.Concentration;
        const double d = point.DecimalDate;
        const double fv = v + (v - v), fd = d + (d - d);
        vMax = std::max(vMax, fv);
        vMin = std::min(vMin, fv);
        dMax = std::max(dMax, fd);
        dMin = std::min(dMin, fd);
    });
    SideExtent e;
    if (vMin <= vMax) {
        e.dataMax = vMax;
        e.dataMin = vMin;
    }
    if (dMin <= dMax) {
        e.hasDates = true;
        e.minDate = dMin;
        e.maxDate = dMax;
    }
    return e;
}

// The range of a time axis without dates: 2000 to 2001, from the first day of
// each (a whole number is the year before's 31 December).
void emptyTimeRange(::TimeAxis& time)
{
    time.MinVal = 2000 + TypeConvUtils::MonthStartInYear(1);
    time.MaxVal = 2001 + TypeConvUtils::MonthStartInYear(1);
}

} // namespace

bool RescaleAxes(const PlotLines& timeSeriesLines, const PlotLines& scatterLines, PlotInfo& info)
{
    // Kept between the axes as they stand: an axis that needs no extent is
    // handed whatever the previous one left, and does not use it.
    double dataMax = 0, dataMin = 0;
    std::array<std::optional<SideExtent>, 2> extents;
    const auto extentOf = [&](int side) -> const SideExtent& {
        if (!extents[side])
            extents[side] = scanSide(timeSeriesLines, side, SideAxis(info, side).AxisNumber);
        return *extents[side];
    };
    for (int side = 0; side <= 1; ++side) {
        PlotAxis& axis = SideAxis(info, side);
        if (!axis.ShowAxis)
            continue;
        if (fitsData(axis)) {
            dataMax = extentOf(side).dataMax;
            dataMin = extentOf(side).dataMin;
        }
        ApplyAxisLimits(axis, dataMax, dataMin);
    }
    if (!info.LeftAxis.ShowAxis && !info.RightAxis.ShowAxis)
        return true;

    if (info.ScatterGraph) {
        if (fitsData(info.ScatterXAxis))
            scatterExtent(scatterLines, info, dataMax, dataMin);
        ApplyAxisLimits(info.ScatterXAxis, dataMax, dataMin);
        return true;
    }

    ::TimeAxis& time = info.TimeAxis;
    bool snapped = false;
    switch (time.TimeEntry) {
    case LimitFitData:
        time.MinVal = 3000;
        time.MaxVal = 1000;
        for (int side = 0; side <= 1; ++side) {
            const SideExtent& e = extentOf(side); // DateExtent of the side
            if (e.hasDates) {
                time.MinVal = std::min(time.MinVal, e.minDate);
                time.MaxVal = std::max(time.MaxVal, e.maxDate);
            }
        }
        if (time.MinVal > time.MaxVal)
            emptyTimeRange(time);
        break;
    case LimitManual:
        time.MinVal = time.TimeYearStart + TypeConvUtils::MonthStartInYear(time.TimeMonthStart);
        time.MaxVal = time.TimeYearEnd + TypeConvUtils::MonthStartInYear(time.TimeMonthEnd);
        break;
    default:
        // Fixed: the range as it stands, which an earlier snap made.
        snapped = true;
        if (!std::isfinite(time.MinVal) || !std::isfinite(time.MaxVal))
            emptyTimeRange(time);
        break;
    }
    MakeTimeTicks(time, time.MinVal, time.MaxVal, snapped);
    if (time.TimeTicks == TicksManual)
        ApplyManualTimeTicks(time);
    return true;
}

void ApplyAxisLimits(PlotAxis& axis, double dataMax, double dataMin)
{
    switch (axis.Min) {
    case LimitZero:
        axis.MinVal = 0;
        break;
    case LimitFixed:
        break;
    case LimitFitData:
        axis.MinVal = dataMin;
        break;
    default:
        axis.MinVal = axis.ManualMinVal;
        break;
    }
    switch (axis.Max) {
    case LimitFixed:
        break;
    case LimitFitData:
        axis.MaxVal = dataMax;
        break;
    default: // Zero and Manual alike take the user's maximum
        axis.MaxVal = axis.ManualMaxVal;
        break;
    }
    if (!std::isfinite(axis.MinVal))
        axis.MinVal = 0;
    if (!std::isfinite(axis.MaxVal))
        axis.MaxVal = axis.MinVal + 1;
    NiceAxisScale(axis);
    MakeValueLabels(axis);
}

void ValueExtent(const PlotLines& lines, int side, int lineCount, double& dataMax, double& dataMin)
{
    dataMax = 0;
    dataMin = -1;
    bool first = true;
    ForEachFiniteValue(lines, side, lineCount, &PlotPoint::Concentration, [&](double v) {
        if (first) {
            dataMax = dataMin = v;
            first = false;
        } else if (v > dataMax) {
            dataMax = v;
        } else if (v < dataMin) {
            dataMin = v;
        }
    });
}

void DateExtent(const PlotLines& lines, int side, int lineCount, double& minDate, double& maxDate)
{
    ForEachFiniteValue(lines, side, lineCount, &PlotPoint::DecimalDate, [&](double d) {
        if (d < minDate)
            minDate = d;
        if (d > maxDate)
            maxDate = d;
    });
}

void NiceAxisScale(PlotAxis& axis)
{
    double base = axis.MinVal, step = 0;
    int n = 1;
    for (int pass = 0; pass < kMaxScalePasses; ++pass) {
        double span = axis.MaxVal - axis.MinVal;
        double niceSpan = 0;
        if (axis.Ticks == TicksManual) {
            n = tickCountOf(axis.ManualTicksVal);
            if (span == 0)
                span = 1; // as automatic ticks widen it
            niceSpan = NiceManualSpan(span, n);
        } else {
            niceSpan = NiceAutoSpan(span);
            n = plotbase::TickDivisions(std::fabs(MathUtils::GetMantissa(niceSpan)));
        }
        step = niceSpan / n;
        if (step == 0 || !std::isfinite(step))
            break;
        base = std::floor(axis.MinVal / step) * step;
        axis.MinVal = base;
        const double top = base + n * step;
        const bool covered = step > 0 ? !ScaleLimits::Above(axis.MaxVal, top)
                                      : !ScaleLimits::Below(axis.MaxVal, top);
        if (covered)
            break;
    }
    if (step == 0 || !std::isfinite(step)) {
        // Nothing sensible to widen (a non-finite span): one interval of 1.
        axis.MaxVal = axis.MinVal + 1;
        axis.TicksVal = 1;
        return;
    }
    axis.MaxVal = base + n * step;
    axis.TicksVal = n;
}

double NiceAutoSpan(double span)
{
    double m = 0;
    int e = 0;
    decimalParts(span, m, e);
    const double sign = m < 0 ? -1.0 : 1.0;
    return plotbase::LadderStep(std::fabs(m)) * sign * std::pow(10.0, e);
}

double NiceManualSpan(double span, int tickCount)
{
    const double s0 = span / tickCount;
    double m = 0;
    int e = 0;
    decimalParts(s0, m, e);
    const double sign = m > 0 ? 1.0 : m < 0 ? -1.0 : 0.0;
    return tickCount * sign * NiceStep5(std::fabs(m)) * std::pow(10.0, e);
}

double NiceStep5(double m)
{
    if (m > 5)
        return 10;
    if (m > 2.5)
        return 5;
    if (m > 2)
        return 2.5;
    if (m > 1)
        return 2;
    return 1;
}

void MakeValueLabels(PlotAxis& axis)
{
    const double span = axis.MaxVal - axis.MinVal;
    const int n = tickCountOf(axis.TicksVal);
    const double width = std::fabs(span);
    const char* pattern = width < 0.001 ? "0.00000"
        : width < 0.1                   ? "0.0000"
        : width < 1                     ? "0.000"
        : width < 10                    ? "0.00"
        : width < 1000                  ? "0.0"
                                        : "0";
    axis.YLabel = QStringList(n + 1, QString());
    for (int i = 0; i <= n; ++i) {
        const double value = (n - i) * span / n + axis.MinVal;
        axis.YLabel[i] = StringUtils::Format(value, QLatin1String(pattern));
    }
}

} // namespace TimeSeriesBase
