// DateParser: the date part of ParseLabData -- the twelve date formats of an
// import file, the two-digit-year rule and the parser that turns a date text
// into the eight digits yyyymmdd.
//
// The two-digit-year rule reads setting CenturyLimit of section Main (default
// 30) from the settings store at its first use and keeps it for the rest of
// the run: a two-digit year at or above the limit is in the 1900s, below it in
// the 2000s.
//
// A date part counts as a number when, without surrounding blanks, it is a
// non-empty run of the digits 0-9 (no sign, no decimal point). A parsed date
// is always a real calendar date: a day past the end of its month (31 April,
// 29 February 2001) is refused, never rolled over into the next month.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

namespace ParseLabData {

// Number of date formats; an index runs from 0 to DateFormatCount - 1. Saved
// merge formats store the index, so a new format is added at the end.
constexpr int DateFormatCount = 12;

// The names of the date formats by index, as the merge wizard lists them:
// "dd/mm/yy", "dd/mm/yyyy", "ddmmyy", "ddmmyyyy", "mm/dd/yy", "mm/dd/yyyy",
// "mmddyy", "mmddyyyy", "yy/mm/dd", "yyyy/mm/dd", "yymmdd", "yyyymmdd".
[[nodiscard]] QStringList DateFormatNames();

// The century limit in force (read from the store at first use).
[[nodiscard]] int CenturyLimit();
// Forgets the century limit read so far, so that the next use reads the store
// again (for tests, and after the setting has been changed).
void ResetCenturyLimit();

// "19" or "20" followed by year, month and day unchanged: "19" when the year is
// a number at or above the century limit. Empty when the year is not a number.
[[nodiscard]] QString ExpandTwoDigitYear(
    const QString& year, const QString& month, const QString& day);

// True when text contains "/" at least twice.
[[nodiscard]] bool HasTwoSlashes(const QString& text);

// Parses dateText by the date format with the given index. The formats named
// with "/" read "." and "-" between the parts alike (28.03.2010, 2010-03-28):
// the first of the three marks in the text, met at least twice, cuts it; the
// formats without marks refuse a text that has one twice. Returns an empty
// text on success, else the reason ("Unsupported Date Format Selected.",
// "Missing slashes, dots or dashes between day, month and year", its parts
// named in the format's order, "Illegal entry in day portion of date", ...) followed by the text
// found and the format expected: ' (found "28;03;2010", expected dd/mm/yyyy)'. Once the text has
// been cut into its parts it is replaced by the assembled year, month and day text, which on
// success is yyyymmdd; an unsupported index or a mark error leaves it unchanged.
[[nodiscard]] QString ParseDateByFormat(QString& dateText, int dateFormat);

// The date of an eight-digit yyyymmdd text as ParseDateByFormat leaves it on
// success; an invalid QDate for any other text.
[[nodiscard]] QDate DateFromParsedText(const QString& yyyymmdd);

} // namespace ParseLabData
