// ReportCount: the one reader of the counts in a report file ("# of AEs",
// "# at Risk"), for the merge's preview, its record check and the merge itself.
//
// In the desktop's language (the merge format names none), a count may be
// written in either of two forms, with blanks (character 32) around it and an
// optional sign (+, - or the desktop's own signs):
//   - as the desktop writes numbers: its decimal separator, and its group
//     separator only between groups of exactly three digits after a first
//     group of one to three digits that does not begin with 0 (German
//     "1.234.567" and "1.234,5", English "1,234.5"); where the desktop groups
//     with a space-like character (French: U+202F), a blank, U+00A0 and
//     U+202F are taken alike;
//   - in the plain form programs write: digits with the point as decimal
//     separator and an optional exponent ("2.5", "1e3").
// A text that reads as two different numbers under these forms (German
// "6.978": 6978 grouped, or 6.978 with the point) is refused.
// In a language the merge format names, the user has said how the file writes
// its numbers: a count is read in that language's form alone, with the same
// blanks and signs, so that no text reads two ways (German "6.978" is 6978,
// English "6.978" is 6.978), and a text not of that form is refused as no
// number of that language (German "2.5", "1e3"). The C locale, named, stands
// for the way programs write numbers: the plain form alone ("381.621" is
// 381.621, "1e20" is 1e20, "1,234" is no number), as the program's own CSV
// export writes its counts.
// Under either rule, anything else that is not a number is refused,
// infinities among them, and so is a number beyond the doubles, which is told
// as too large (or too small: not 0, yet closer to 0 than any double). A count
// is read to the double nearest to it, as the study keeps it: every whole
// number up to 2^53 exactly, and a decimal as the nearest double. A count
// beyond 2^53 must be a whole number that a double holds exactly (2^53 + 2,
// 1e17); any other ("9007199254740993", "3.5e38") would be stored as another
// number, so it is refused as too large to be kept exactly. Digits are ASCII
// digits. The reading never depends on the C library's locale.
#pragma once

#include <QLocale>
#include <QString>
#include <QStringView>

namespace ReportCount {

struct Reading {
    bool ok = false;  // the text is a count
    double value = 0; // the count when ok, else 0
    // Why a text that is not empty is no count, in a sentence that names the
    // text ("\"6.978\" could be read as 6978 or as 6.978.", and in a named
    // language "\"2.5\" is not a number as German (Germany) writes numbers
    // (1.234,5)."); empty when ok and for an empty (or blank) text.
    QString problem;
    // The kind of that reason, the same for every text refused alike.
    // TooLarge: beyond the doubles, or beyond 2^53 and no double exactly.
    // TooSmall: not 0, yet closer to 0 than any double.
    enum class Problem { None, TwoReadings, NotANumber, TooLarge, TooSmall };
    Problem kind = Problem::None;
};

// The language a file writes its counts in, and so the rule they are read by.
struct Language {
    // The desktop's language (desktop gives its separators and signs): its
    // form or the plain one, a text that reads two ways refused.
    Language(const QLocale& desktop = QLocale()) : locale(desktop) { }
    // A language the merge format names: its form alone.
    [[nodiscard]] static Language Named(const QLocale& language)
    {
        Language named(language);
        named.named = true;
        return named;
    }
    QLocale locale;     // the separators and signs
    bool named = false; // named by the merge format, not the desktop's default
};

// Reads text by the rule above, in the language given (the desktop's by
// default).
[[nodiscard]] Reading Read(QStringView text, const Language& language = Language());

} // namespace ReportCount
