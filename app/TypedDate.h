// TypedDate: the one reader of dates the user types into the program's boxes,
// and the text a box shows a date in.
//
// The order of a date's parts is decided here and nowhere else (OrderOf): day
// first only in a locale whose short date format puts the day before the
// month (most of Europe); month first everywhere else, the C/POSIX locale and
// year-first locales included, as the windows' "mm/dd/yyyy" labels say. Boxes
// show dates in that order (ShortText) with the marks the desktop's own short
// form puts between the parts where the day comes first ("28.03.2010" in
// German, "28/03/2010" in French), and labels and messages name that form
// (OrderName: "dd.mm.yyyy"), so what a box shows, what its label says and how
// a typed date is read never differ. Dates the program keeps are ISO text
// elsewhere; this is only what the user reads and types.
//
// A text of digits is cut at "/", "-" or "." (the same mark between every
// part, one "." may end the text); a first part of three or four digits is
// always the year (so "2004-03-15" reads alike everywhere). Otherwise the text
// is read with the locale's short and long formats, month names included
// ("March 15, 2004" under United States English, "15 Mar 2004" in the C
// locale). A two-digit year is put in a century by the caller's limit: a year
// at or above it is in the 1900s, below it in the 2000s.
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

// The order of the parts of a typed or shown date of digits.
enum class PartOrder { MonthDayYear, DayMonthYear };
[[nodiscard]] PartOrder OrderOf(const QLocale& locale = QLocale());
// The form a box shows a date in, as a QDate format: "MM/dd/yyyy" month first;
// day first the locale's own short form with two-digit day and month and a
// four-digit year ("dd.MM.yyyy" in German), or "dd/MM/yyyy" where that form
// writes a part as a word.
[[nodiscard]] QString ShownFormat(const QLocale& locale = QLocale());
// The form as labels and messages name it: "mm/dd/yyyy", "dd.mm.yyyy", ...
[[nodiscard]] QString OrderName(const QLocale& locale = QLocale());
// The sentence a message about a refused date ends with: the order a date is
// typed in, with an example in that order (15 March, so that day and month
// cannot be taken for each other): "Type the date as dd/mm/yyyy, for example
// 15/03/2010."
[[nodiscard]] QString HowToType(const QLocale& locale = QLocale());

// The date text stands for, or an invalid QDate. Blanks around the text are
// ignored. With missingDay other than Refuse, two parts of digits are a month
// and a year (month first unless a part of three or four digits is first:
// that part is the year), completed with the first or the last day.
[[nodiscard]] QDate Read(const QString& text, int centuryLimit,
    MissingDay missingDay = MissingDay::Refuse, const QLocale& locale = QLocale());

// The date as a box shows it (ShownFormat): two-digit month and day in the
// locale's order and a four-digit year, so that a date of 1940 never reads back
// as 2040 ("03/15/1940", "15.03.1940"). Empty for an invalid date.
[[nodiscard]] QString ShortText(const QDate& date, const QLocale& locale = QLocale());

} // namespace TypedDate
