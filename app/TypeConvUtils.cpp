// TypeConvUtils: dates, YYYYMMDD numbers and 365-day decimal years.
#include "app/TypeConvUtils.h"

#include "app/StringUtils.h"

#include <cmath>

namespace {

// Days before month m (1..13) in a 365-day year; 13 is the next year's start.
constexpr int kCumDays[14] = {0, 0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};

// The last day-count of month m (1..12): the upper bound DecimalYearMonth uses.
[[nodiscard]] int lastDayCount(int month)
{
    return kCumDays[month + 1];
}

} // namespace

namespace TypeConvUtils {

qint32 DateToYYYYMMDD(const QDate& date)
{
    if (!date.isValid())
        return 0;
    return qint32(date.year() * 10000 + date.month() * 100 + date.day());
}

qint32 DateToYYYYMMDD(const QDateTime& dateTime)
{
    return DateToYYYYMMDD(dateTime.date());
}

QDate YYYYMMDDToDate(const QVariant& value)
{
    // The digits name the date whatever the user's date order: dates travel as
    // QDate from here on, so no locale reading of a month/day text is needed.
    const QString text = StringUtils::CStr(value).trimmed();
    bool okY = false, okM = false, okD = false;
    const int year = text.left(4).toInt(&okY);
    const int month = text.mid(4, 2).toInt(&okM);
    const int day = text.mid(6, 2).toInt(&okD);
    if (!okY || !okM || !okD)
        return QDate();
    return QDate(year, month, day);
}

QString NullToString(const QVariant& value)
{
    return StringUtils::CStr(value);
}

double YYYYMMDDToDecimalYear(qint32 yyyymmdd, bool* ok)
{
    const QString text = QString::number(yyyymmdd);
    bool okY = false, okM = false, okD = false;
    const double year = text.left(4).toDouble(&okY);
    const int month = text.mid(4, 2).toInt(&okM);
    const double day = text.mid(6, 2).toDouble(&okD);
    const bool good = text.size() >= 7 && okY && okM && okD;
    if (ok)
        *ok = good;
    if (!good)
        return 0.0;
    const int before = (month >= 1 && month <= 12) ? kCumDays[month] : 0;
    return year + (day + before) / 365.0;
}

qint32 DecimalYearToYYYYMMDD(double decimalYear, bool* ok)
{
    if (ok)
        *ok = false;
    if (!std::isfinite(decimalYear))
        return 0;
    const double year = std::trunc(decimalYear);
    const int month = DecimalYearMonth(decimalYear);
    double day
        = StringUtils::RoundHalfEven((decimalYear - year - MonthStartInYear(month)) * 365.0) + 1.0;
    if (day > 31.0)
        day = 31.0;
    if (day < 1.0)
        day = 1.0;
    const double result = year * 10000.0 + month * 100.0 + day;
    if (result > 2147483647.0 || result < -2147483648.0)
        return 0;
    if (ok)
        *ok = true;
    return qint32(result);
}

double MonthStartInYear(int month)
{
    if (month > 13)
        month = 1;
    if (month < 1)
        month = 1;
    return (kCumDays[month] + 1) / 365.0;
}

int DecimalYearMonth(double decimalYear)
{
    if (!std::isfinite(decimalYear))
        return 0;
    // The whole part is taken after rounding to single precision, so a value a
    // hair below a whole year already counts as the start of that year.
    const double whole = std::floor(double(float(decimalYear)));
    const double t = (decimalYear - whole) * 365.0;
    for (int m = 1; m <= 12; ++m)
        if (lastDayCount(m) >= t)
            return m;
    return 0;
}

} // namespace TypeConvUtils
