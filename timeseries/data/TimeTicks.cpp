// TimeTicks: month and year snapping, tick counts and labels.
#include "timeseries/data/TimeTicks.h"

#include "app/StringUtils.h"
#include "app/TypeConvUtils.h"

#include <QDate>
#include <QString>

#include <cmath>

namespace TimeSeriesBase {

namespace {

// Int after single precision, as the month arithmetic needs.
[[nodiscard]] int wholeYear(double decimalYear)
{
    return int(std::floor(double(float(decimalYear))));
}

// True when the decimal year is the first day of its month.
[[nodiscard]] bool isMonthStart(double decimalYear)
{
    const int month = TypeConvUtils::DecimalYearMonth(decimalYear);
    if (month < 1)
        return false;
    const double start = wholeYear(decimalYear) + TypeConvUtils::MonthStartInYear(month);
    return std::fabs(decimalYear - start) < 1e-9;
}

// A calendar month.
struct YearMonth {
    int year = 0;  // the calendar year
    int month = 1; // 1..12
};

[[nodiscard]] YearMonth nextMonth(YearMonth m)
{
    return m.month == 12 ? YearMonth {m.year + 1, 1} : YearMonth {m.year, m.month + 1};
}

[[nodiscard]] double monthStart(YearMonth m)
{
    return m.year + TypeConvUtils::MonthStartInYear(m.month);
}

// The month of the day a decimal year stands for, such that the month's first
// day is not after the value and the next month's first day not before it.
// A date's decimal year is year + day of the year / 365, so 31 December lies
// on the next year's whole number and belongs to December of the year before.
// A point's decimal date is rounded through a single-precision mantissa, up
// to a tenth of a day off, and a range's middle falls between two days: a
// value within a quarter of a day before a day counts as that day.
[[nodiscard]] YearMonth monthOfDate(double decimalYear)
{
    constexpr double DayTolerance = 0.25;
    int year = int(std::floor(decimalYear));
    int day = int(std::floor((decimalYear - year) * 365.0 + DayTolerance));
    if (day < 1) {
        --year;
        day = 365;
    }
    day = std::min(day, 365);
    // The days of a 365-day year fall in the months of a common year.
    return {year, QDate(2001, 1, 1).addDays(day - 1).month()};
}

// A value passed through 15-digit text, which drops floating-point noise.
[[nodiscard]] double throughText(double value)
{
    return QString::number(value, 'g', 15).toDouble();
}

[[nodiscard]] QStringList emptyLabels(int ticks)
{
    return QStringList(ticks + 1, QString());
}

[[nodiscard]] int roundUpTo(int n, int multiple)
{
    return (n + multiple - 1) / multiple * multiple;
}

} // namespace

int MakeYearTicks(int startYear, int& yearCount, QStringList& xLabel1, QStringList& xLabel2)
{
    const int n = yearCount;
    int ticks = 0;
    int monthStep = 0; // months between labels, 0 when the labels are years
    int yearStep = 1;
    if (n <= 2) {
        ticks = 12;
        monthStep = 2;
    } else if (n == 3) {
        ticks = 12;
        monthStep = 3;
    } else if (n == 4) {
        ticks = 12;
        monthStep = 4;
    } else if (n <= 6) {
        ticks = 2 * n;
        monthStep = 6;
    } else if (n <= 13) {
        ticks = n;
    } else {
        yearStep = n <= 26 ? 2 : n <= 39 ? 3 : n <= 65 ? 5 : 10;
        yearCount = roundUpTo(n, yearStep);
        ticks = yearCount / yearStep;
    }
    xLabel1 = emptyLabels(ticks);
    xLabel2 = emptyLabels(ticks);
    for (int i = 0; i <= ticks; ++i) {
        if (monthStep == 0) {
            xLabel1[i] = QString::number(startYear + yearStep * i);
        } else {
            xLabel1[i] = StringUtils::MonthAbbrev(monthStep * i + 1);
            if ((monthStep * i) % 12 == 0)
                xLabel2[i] = QString::number(startYear + monthStep * i / 12);
        }
    }
    return ticks;
}

void MakeTimeTicks(TimeAxis& axis, double min, double max, bool snapped)
{
    const bool keepMonths = snapped && max > min && isMonthStart(min) && isMonthStart(max);
    int ticks = 0;
    if (!keepMonths && max - min > 2) {
        min = std::floor(min);
        max = std::floor(max + 0.999);
        int yearCount = int(max - min);
        if (yearCount < 2) // a snapped whole-year range taken over again
            yearCount = 2;
        ticks = MakeYearTicks(int(min), yearCount, axis.XLabel1, axis.XLabel2);
        max = min + yearCount;
    } else {
        // From the first day of min's month to the first day of the month
        // after max's month, so that the axis holds every point of the range.
        const YearMonth first = monthOfDate(min);
        YearMonth last = monthOfDate(max);
        if (!keepMonths) {
            last = nextMonth(last);
            min = monthStart(first);
            max = monthStart(last);
        }
        const int startMonth = first.month;
        const int startYear = first.year;
        int endMonth = last.month;
        int endYear = last.year;
        double years = throughText(max) - throughText(min);
        int months = (endYear * 12 + endMonth) - (startYear * 12 + startMonth);
        if (years <= 0 || months <= 0) {
            // Start and end in one month: one month's interval.
            max = min + 1;
            years = 1;
            months = months <= 0 ? 12 : months;
        }
        const int m0 = startMonth - 1; // month of tick 0, from 0 for January
        if (years <= 1) {
            ticks = months;
            axis.XLabel1 = emptyLabels(ticks);
            axis.XLabel2 = emptyLabels(ticks);
            int year = startYear;
            for (int i = 0; i <= ticks; ++i) {
                axis.XLabel1[i] = StringUtils::MonthAbbrev((m0 + i) % 12 + 1);
                if (i == 0)
                    axis.XLabel2[i] = QString::number(year);
                else if ((m0 + i) % 12 == 0)
                    axis.XLabel2[i] = QString::number(++year);
            }
        } else {
            if (months % 2 != 0) {
                // Ticks fall every second month; an odd count would leave the
                // last label a month past the axis, so the axis takes one more.
                ++months;
                ++endMonth;
                if (endMonth > 12) {
                    endMonth -= 12;
                    ++endYear;
                }
                max = endYear + TypeConvUtils::MonthStartInYear(endMonth);
            }
            ticks = std::max(1, months / 2);
            axis.XLabel1 = emptyLabels(ticks);
            axis.XLabel2 = emptyLabels(ticks);
            int year = startYear;
            int offset = m0;
            for (int i = 0; i <= ticks; ++i) {
                axis.XLabel1[i] = StringUtils::MonthAbbrev(2 * i + m0 + 1);
                const int c = 2 * i + offset;
                if (i == 0)
                    axis.XLabel2[i] = QString::number(year);
                else if (c < 2)
                    axis.XLabel2[i] = QString::number(++year);
                if (c >= 10)
                    offset -= 12;
            }
        }
    }
    axis.MinVal = min;
    axis.MaxVal = max;
    axis.TimeTicksVal = qint16(std::max(1, ticks));
}

void ApplyManualTimeTicks(TimeAxis& axis)
{
    int want = int(StringUtils::RoundHalfEven(axis.ManualTimeTicksVal));
    if (!std::isfinite(axis.ManualTimeTicksVal) || want <= 0)
        want = 1;
    const int have = std::max<int>(1, axis.TimeTicksVal);
    if (want >= have) {
        axis.TimeTicksVal = qint16(std::min(want / have * have, 32767 / have * have));
        return;
    }
    while (have % want != 0)
        ++want;
    const int upper = int(axis.XLabel1.size()) - 1;
    if (upper >= 0) {
        const int every = std::max(1, int(StringUtils::RoundHalfEven(double(upper) / want)));
        for (int i = 0; i <= upper; ++i) {
            if (i % every == 0)
                continue;
            axis.XLabel1[i].clear();
            if (i < axis.XLabel2.size())
                axis.XLabel2[i].clear();
        }
    }
    axis.TimeTicksVal = qint16(want);
}

} // namespace TimeSeriesBase
