// StringUtils: free text functions shared by every subsystem, and the one home
// of the number and date formatting the program's files and messages are
// written in (Format, Str, CStr, CInt). Numbers are formatted with
// the C locale unless a function says otherwise; nothing here keeps state.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QVariant>

namespace StringUtils {

// Compare modes of ReplaceAll.
enum CompareMode : int {
    BinaryCompare = 0, // exact, code unit by code unit
    TextCompare = 1,   // case-insensitive
};

// Every occurrence of find replaced by replacement, left to right; the search
// resumes after the inserted replacement, so it is never searched again.
// An empty find returns the text unchanged.
[[nodiscard]] QString ReplaceAll(
    const QString& text, const QString& find, const QString& replacement, int compareMode);

// A word of a chart title: lower-cased and trimmed; small words ("or", "and",
// "the", ...) stay lower case, "ucl"/"lcl" become "UCL"/"LCL", any other word
// gets a capital first letter. Always ends with one blank.
[[nodiscard]] QString CaseSmallWord(const QString& word);
// The title-casing of chart titles, word by word through CaseSmallWord; trimmed.
[[nodiscard]] QString TitleCase(const QString& text);
// True when the text holds at least one upper-case letter.
[[nodiscard]] bool HasUpperCase(const QString& text);
// "&" doubled, so the text shows literally in a caption or menu.
[[nodiscard]] QString EscapeAmpersands(const QString& text);
// Every "&" removed, doubled ones included.
[[nodiscard]] QString RemoveAmpersands(const QString& text);
// Runs of blanks (character 32 only) reduced to one blank.
[[nodiscard]] QString CollapseSpaces(const QString& text);
// The text up to its first character 0.
[[nodiscard]] QString StripNulls(const QString& text);
// Removes leading and trailing blanks (character 32) only, not tabs or line breaks.
[[nodiscard]] QString Trim(const QString& text);
// Every double quote removed.
[[nodiscard]] QString StripQuotes(const QString& text);
// Every "|" replaced by "\" & Chr(124) & \"" (16 characters), for text placed
// inside a double-quoted filter literal.
[[nodiscard]] QString EscapePipe(const QString& text);
// "[", "#", "*" and "?" enclosed in square brackets, so a LIKE pattern matches
// them literally.
[[nodiscard]] QString EscapeLikePattern(const QString& text);
// The locale's abbreviated month name in lower case, the month wrapped around
// the year in both directions (0 -> December, 13 -> January).
[[nodiscard]] QString MonthAbbrev(int month);
// Appends an item to an English list: "Alpha" + "Beta" -> "Alpha and Beta",
// then + "Gamma" -> "Alpha, Beta and Gamma".
[[nodiscard]] QString JoinWithAnd(const QString& list, const QString& item);
// Reads "major.minor.revision" (or a dot-free "260" as 2, 6, 0). True when the
// text was read; on false the out-arguments already written keep their values.
[[nodiscard]] bool ParseVersionString(const QString& text, int& major, int& minor, int& revision);
// Joins two parts with a separator, dropping empty parts; with separateLines
// the separator stands on a line of its own (CR LF around it).
[[nodiscard]] QString JoinLines(
    const QString& first, const QString& second, const QString& separator, bool separateLines);

// ---- Conversions and formatting of numbers and dates ----

// True when the text reads as a number: optional blanks, sign, digits with an optional decimal
// point and exponent, or &H/&O prefixed whole numbers. The C locale's "." is the decimal point.
[[nodiscard]] bool IsNumeric(const QString& text);
// True when the value holds a number (a Boolean counts), not a text.
[[nodiscard]] bool IsNumberType(const QVariant& value);
// True when the value is a number or a text that IsNumeric accepts.
[[nodiscard]] bool IsNumeric(const QVariant& value);
// The number a text reads as (IsNumeric rules); 0 and ok=false when it does not.
[[nodiscard]] double ToDouble(const QString& text, bool* ok = nullptr);

// Rounds to the nearest whole number, a half to the even neighbour.
[[nodiscard]] double RoundHalfEven(double value);
// Rounds to the given number of decimal places, a half to the even neighbour.
[[nodiscard]] double RoundHalfEven(double value, int decimals);
// A 16-bit whole number: halves round to even, into -32768..32767; ok=false (and 0)
// when the value is out of range or not a number.
[[nodiscard]] int CInt(double value, bool* ok = nullptr);
// A 32-bit whole number: halves round to even, into -2147483648..2147483647.
[[nodiscard]] qint32 CLng(double value, bool* ok = nullptr);

// The shortest text (at most 15 significant digits) that reads back as the number,
// with a leading blank for numbers that are not negative ("5" -> " 5").
[[nodiscard]] QString Str(double value);
// The text of a number: as Str without the leading blank.
[[nodiscard]] QString CStr(double value);
// CStr of a value: Null/invalid and Empty give "", booleans "True"/"False",
// numbers as CStr(double), dates as "M/D/YYYY" (with " H:MM:SS AM" when a time
// is kept), texts as they stand.
[[nodiscard]] QString CStr(const QVariant& value);

// A number formatted by a pattern made of "0" (digit, zero
// padded), "#" (digit, no padding), "." (decimal point), "," between digit
// places (thousands grouping), "%" (times 100), "E-"/"E+"/"e-"/"e+" followed by
// exponent digits (scientific), and literal characters (also "\x" and "..."
// quoted). Two or three sections separated by ";" give the forms of positive,
// negative and zero values. Rounding is half away from zero (2.5 gives "3",
// -2.5 gives "-3"), unlike CInt's half to even. Uses "." and "," (the C locale).
[[nodiscard]] QString Format(double value, const QString& pattern);
// A date and time formatted by the pattern letters
// yyyy, yy, y (day of year), m, mm, mmm, mmmm, d, dd, ddd, dddd, h, hh, n, nn,
// s, ss, "AM/PM", "am/pm", "A/P", "a/p", "/" and ":" (as they stand). "m"
// directly after h/hh means minutes. Letters are case-insensitive; month and
// day names are English, matching the C locale used for files.
[[nodiscard]] QString Format(const QDateTime& value, const QString& pattern);
[[nodiscard]] QString Format(const QDate& value, const QString& pattern);

// A time of day as the user's desktop shows it: the locale's time format
// with seconds, without the time zone ("03:36:05" in German, "3:36:05 AM" in
// US English).
[[nodiscard]] QString ClockTime(const QTime& value);
// A count with its noun, the singular for one: "1 record", "39 records",
// the number grouped as the desktop groups numbers ("450,000 records" in
// English, "450.000 records" in German), as every count a message tells.
[[nodiscard]] QString Counted(qint64 count, const QString& singular, const QString& plural);
// A count in a message, grouped as the desktop groups numbers ("10,000,000").
[[nodiscard]] QString GroupedCount(qint64 count);

// ---- Numbers as the user reads and types them ----
// Numbers shown in windows, tables, printouts and graph axes, and numbers
// typed into dialogs, use the user's locale ("7,706" in German and French);
// every file keeps the C locale's "." (the formats above). Number texts are
// made in the C form and turned to the shown form only where they are shown.

// A number text in the C form ("-1,234.5", "7.706", "1E-05", blanks around
// it kept) as the locale writes it: its decimal point and digit grouping
// replaced by the locale's ("-1.234,5" in German). A whole number written
// with a bare point ("50.", as the engines write whole axis labels) shows
// without one ("50"), in every locale. Any other text, grouping that is not
// in threes included, stands as it is.
[[nodiscard]] QString ShownNumber(const QString& text, const QLocale& locale = QLocale());
// The shortest text that reads back as the number (CStr), as the locale writes it.
// A number from 10^15 to below 10^21 (16 to 21 digits before the point) is written
// out in full, where CStr would write 1E+16 with 15 significant digits: its
// shortest digits that read back, then zeros up to the point. Below 2^53 a double
// there may hold a fraction, shown with the decimals that read back
// ("1000000000000000.1" for 10^15 + 1/8). From 2^53 on a double holds whole
// numbers only, and the text is the count it was read from wherever its digits
// read back as that double (12345678901234567000, held as the double
// 12345678901234567168, shows as 12345678901234567000), the shortest digits that
// do otherwise (123456789012345678901 shows as 123456789012345680000): never
// binary digits beyond the ones that read back.
[[nodiscard]] QString ShownNumber(double value, const QLocale& locale = QLocale());
// The value rounded to `digits` significant digits (1 to 15; halves of the
// double's exact value to the even neighbour), shown as ShownNumber shows that
// rounded number. From 10^15 to below 10^21 the digits after the rounded ones
// are zeros, whatever the double nearest the rounded number holds there:
// 8.04690000123E+16 to five digits is 80469000000000000, never the
// 80469000000000016 of a double made by scaling 8.0469.
[[nodiscard]] QString ShownSignificant(double value, int digits, const QLocale& locale = QLocale());
// A number the user typed, read in the locale (its decimal point and digit
// grouping, a leading decimal point allowed: ",5"); blanks around it are
// ignored. ok=false (and 0) when it is no finite number.
[[nodiscard]] double ReadTypedNumber(
    const QString& text, bool* ok = nullptr, const QLocale& locale = QLocale());
// A reason in a few words ("it is not a regular file") as a sentence of a
// message: its first letter in upper case and a full stop at its end, unless
// it ends in one already (or in "!" or "?"). "" stays "".
[[nodiscard]] QString AsSentence(const QString& text);

} // namespace StringUtils
