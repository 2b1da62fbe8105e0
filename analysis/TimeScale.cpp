// TimeScale: decimal years and the two year scales of the time-window editor.
#include "analysis/TimeScale.h"

#include <cmath>

namespace TimeScale {

namespace {

// Days of the 365-day year before each month.
constexpr int DaysBefore[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
const char* const MonthNames[12] = {"January", "February", "March", "April", "May", "June", "July",
    "August", "September", "October", "November", "December"};
// Decimal years are sums of 1/365 steps; a hair of tolerance keeps a whole day
// from reading as the day before.
constexpr double DayTolerance = 1e-7;

[[nodiscard]] QString YearLabel(double year)
{
    return QString::number(qint64(year));
}

// Labels of a scale that ticks every n years from start.
[[nodiscard]] QStringList YearSteps(double start, int ticks, int n)
{
    QStringList labels;
    for (int i = 0; i < ticks; ++i)
        labels << YearLabel(start + double(i) * n);
    return labels;
}

// Labels that are years become "'yy" on scales of 100 years or less.
void ShortenYears(TimeScaleTicks& scale)
{
    if (scale.End - scale.Start > 100)
        return;
    for (QString& label : scale.Labels) {
        bool isYear = false;
        const qint64 year = label.toLongLong(&isYear);
        if (isYear)
            label = QStringLiteral("'%1").arg(((year % 100) + 100) % 100, 2, 10, QLatin1Char('0'));
    }
}

// Start moved back to a multiple of n, then ticks every n years to cover the
// span; the span grows to the last tick.
void StepScale(TimeScaleTicks& scale, double& span, int n, bool moveStart)
{
    if (moveStart && std::fmod(scale.Start, n) != 0) {
        scale.Start = std::floor(scale.Start / n) * n;
        span = scale.End - scale.Start;
    }
    const int ticks = int(std::floor((span + n - 1) / n)) + 1;
    scale.Labels = YearSteps(scale.Start, ticks, n);
    span = double(ticks - 1) * n;
}

// Start and end widened to whole years, a span of at least one year.
[[nodiscard]] double WholeYears(TimeScaleTicks& scale, double start, double end)
{
    scale.Start = std::floor(start);
    scale.End = end == std::floor(end) ? end : std::floor(end) + 1;
    if (scale.End == scale.Start)
        scale.End = scale.Start + 1;
    return scale.End - scale.Start;
}

} // namespace

double DateNumberToDecimalYear(qint32 dateNumber)
{
    const int year = dateNumber / 10000;
    const int month = qBound(1, (dateNumber / 100) % 100, 12);
    const int day = dateNumber % 100;
    return year + (DaysBefore[month - 1] + day - 1) / 365.0;
}

QString DecimalYearToText(double decimalYear)
{
    const double year = std::floor(decimalYear);
    const double days = (decimalYear - year) * 365.0; // days since 1 January
    int month = 12;
    for (int m = 1; m <= 11; ++m) {
        if (days <= DaysBefore[m] - 1 + DayTolerance) {
            month = m;
            break;
        }
    }
    int day = int(std::floor(days - (DaysBefore[month - 1] - 1) + DayTolerance));
    if (day < 1)
        day = 1;
    return QStringLiteral("%1 %2, %3")
        .arg(QLatin1String(MonthNames[month - 1]))
        .arg(day)
        .arg(YearLabel(year));
}

TimeScaleTicks BuildTimelineScale(double start, double end)
{
    TimeScaleTicks scale;
    if (end < start)
        return scale;
    double span = WholeYears(scale, start, end);
    const QString y0 = YearLabel(scale.Start);
    auto year = [&](int i) { return YearLabel(scale.Start + i); };
    const int whole = int(span);
    if (whole == 1) {
        scale.Labels = QStringList {y0, "Feb.", "Mar.", "Apr.", "May", "June", "July", "Aug.",
            "Sep.", "Oct.", "Nov.", "Dec.", year(1)};
    } else if (whole == 2) {
        const QStringList months {"Mar.", "May", "July", "Sep.", "Nov."};
        scale.Labels
            = QStringList {y0} + months + QStringList {year(1)} + months + QStringList {year(2)};
    } else if (whole == 3) {
        const QStringList months {"Apr.", "July", "Oct."};
        scale.Labels = QStringList {y0} + months + QStringList {year(1)} + months
            + QStringList {year(2)} + months + QStringList {year(3)};
    } else if (whole == 4) {
        const QStringList months {"May", "Sep."};
        for (int i = 0; i < 4; ++i)
            scale.Labels << year(i) << months;
        scale.Labels << year(4);
    } else if (whole <= 6) {
        for (int i = 0; i < whole; ++i)
            scale.Labels << year(i) << QStringLiteral("July");
        scale.Labels << year(whole);
    } else if (whole <= 13) {
        scale.Labels = YearSteps(scale.Start, whole + 1, 1);
    } else {
        struct Step {
            int upTo; // largest span of the step
            int n;    // years between ticks
        };
        static constexpr Step steps[]
            = {{26, 2}, {60, 5}, {130, 10}, {240, 20}, {600, 50}, {1200, 100}};
        int n = 1000;
        for (const Step& s : steps) {
            if (whole <= s.upTo) {
                n = s.n;
                break;
            }
        }
        StepScale(scale, span, n, n >= 5);
    }
    scale.End = scale.Start + span;
    ShortenYears(scale);
    return scale;
}

TimeScaleTicks BuildTimeBarScale(
    const TimeWindowLists::DrugTable& list, const TimeWindowLists::AETable& aes)
{
    using namespace TimeWindowLists;
    qint32 first = 0, last = 0;
    bool any = false;
    auto take = [&](const std::array<DateCells, 3>& dates) {
        const qint32 start = DateNumberOf(dates[0]);
        const qint32 end = DateNumberOf(dates[2]);
        first = any ? qMin(first, start) : start;
        last = any ? qMax(last, end) : end;
        any = true;
    };
    for (const TimeWindowRow& row : list)
        if (row.Listed == 1)
            take(row.Dates);
    for (qsizetype i = 1; i < aes.size(); ++i) {
        const int parent = aes.at(i).ParentRow;
        if (parent >= 0 && parent < list.size() && list.at(parent).Listed == 1)
            take(aes.at(i).Dates);
    }
    TimeScaleTicks scale;
    if (!any)
        return scale;
    // An end on the first of a month reaches that month's last day.
    last += GetLastDay((last / 100) % 100) - 1;
    double span = WholeYears(scale, DateNumberToDecimalYear(first), DateNumberToDecimalYear(last));
    const QString y0 = YearLabel(scale.Start);
    const int whole = int(span);
    if (whole <= 0) {
        scale.Labels.clear();
        return scale;
    }
    if (whole == 1) {
        scale.Labels = QStringList {y0, "Apr.", "July", "Oct.", YearLabel(scale.Start + 1)};
    } else if (whole == 2) {
        scale.Labels = QStringList {
            y0, "July", YearLabel(scale.Start + 1), "July", YearLabel(scale.Start + 2)};
    } else if (whole <= 5) {
        scale.Labels = YearSteps(scale.Start, whole + 1, 1);
    } else if (whole <= 10) {
        // Every second year from the start, which stays where it is.
        const int ticks = (whole + 1) / 2 + 1;
        scale.Labels = YearSteps(scale.Start, ticks, 2);
        span = double(ticks - 1) * 2;
    } else {
        struct Step {
            int upTo;
            int n;
        };
        static constexpr Step steps[]
            = {{20, 5}, {40, 10}, {80, 20}, {200, 50}, {400, 100}, {4000, 1000}};
        int n = 2000;
        for (const Step& s : steps) {
            if (whole <= s.upTo) {
                n = s.n;
                break;
            }
        }
        StepScale(scale, span, n, true);
    }
    scale.End = scale.Start + span;
    ShortenYears(scale);
    return scale;
}

} // namespace TimeScale
