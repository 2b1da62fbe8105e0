// TypeConvUtils: conversions between a calendar date, a YYYYMMDD whole number
// (how dates travel between procedures and into engine files) and a decimal
// year (how the time-series graphs place points). A decimal year always counts
// 365 days: February has 28, so 29 February and 1 March share a value and
// 31 December of Y is exactly Y + 1. Also the text of a possibly-Null value.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

namespace TypeConvUtils {

// year * 10000 + month * 100 + day; the time of day is ignored. 0 for an
// invalid date.
[[nodiscard]] qint32 DateToYYYYMMDD(const QDate& date);
[[nodiscard]] qint32 DateToYYYYMMDD(const QDateTime& dateTime);

// The date of a YYYYMMDD number or text (characters 1-4 year, 5-6 month, 7-8
// day). An invalid QDate when the digits do not form a date.
[[nodiscard]] QDate YYYYMMDDToDate(const QVariant& value);

// "" for Null, invalid and Empty values; otherwise the value's ordinary text
// (numbers as StringUtils::CStr writes them, texts as they stand).
[[nodiscard]] QString NullToString(const QVariant& value);

// year + (CumDays(month) + day) / 365; a month outside 1..12 adds no days.
// ok=false (and 0) when the number has fewer than 7 digits.
[[nodiscard]] double YYYYMMDDToDecimalYear(qint32 yyyymmdd, bool* ok = nullptr);

// The YYYYMMDD of a decimal year (the day limited to 1..31). ok=false (and 0)
// when the result does not fit 32 bits or the value is not finite.
[[nodiscard]] qint32 DecimalYearToYYYYMMDD(double decimalYear, bool* ok = nullptr);

// The decimal-year fraction of the first day of month 1..13 (13 = the first
// day of the next year, 366/365); months above 13 or below 1 count as 1.
[[nodiscard]] double MonthStartInYear(int month);

// The month 1..12 that a decimal year falls in, 0 beyond the year's end.
[[nodiscard]] int DecimalYearMonth(double decimalYear);

} // namespace TypeConvUtils
