// TypedDate: the one reader of dates the user types into the program's boxes,
// and the text a box shows a date in.
//
// A typed date is read in the order of the user's short date format (month
// first in the United States, day first in most of Europe, year first in East
// Asia). A text of digits is cut at "/", "-" or "." (the same mark between
// every part, one "." may end the text); a first part of three or four digits
// is always the year (so "2004-03-15" reads alike everywhere). Otherwise the
// text is read with the locale's short and long formats, month names included
// ("March 15, 2004" under United States English). A two-digit year is put in a
// century by the caller's limit: a year at or above it is in the 1900s, below
// it in the 2000s.
//
// A date is always a real calendar date: month 13, 31 April or 29 February 2001
// are refused, never carried over into the next month or year.
#pragma once

#include <QDate>
#include <QLocale>
#include <QString>

namespace TypedDate {

// What a month and a year without a day stand for.
enum class MissingDay {
    Refuse,       // not a date
    FirstOfMonth, // the month's first day
    LastOfMonth,  // the month's last day (29 February in a leap year)
};

// The order of the parts of a date of digits in a locale's short format.
enum class PartOrder { MonthDayYear, DayMonthYear, YearMonthDay };
PartOrder OrderOf(const QLocale& locale);

// The date text stands for, or an invalid QDate. Blanks around the text are
// ignored. With missingDay other than Refuse, two parts of digits are a month
// and a year (in the locale's order of those two; a part of four digits is the
// year wherever it stands), completed with the first or the last day.
QDate Read(const QString& text, int centuryLimit, MissingDay missingDay = MissingDay::Refuse,
    const QLocale& locale = QLocale());

// The date in the locale's short format with the year always in four digits,
// so that a date of 1940 never reads back as 2040. Empty for an invalid date.
QString ShortText(const QDate& date, const QLocale& locale = QLocale());

} // namespace TypedDate
