// NumberLanguages: the languages a report file may write its numbers in, as
// the merge format offers them: the desktop's own first, then the way
// programs write numbers (named "C": the point, no thousands separator, a
// power of ten), then every language and territory Qt knows, each with a
// number written its way.
#pragma once

#include <QList>
#include <QLocale>
#include <QString>

namespace NumberLanguages {

struct Entry {
    QString name;    // locale name ("de_DE"); empty for the desktop's own
    QString caption; // "German (Germany): 1.234,5"
};

// The name of a language as the list gives it: "German (Germany)".
[[nodiscard]] QString Name(const QLocale& locale);
// A number as the language writes it, its separators showing: "1.234,5";
// its digits are 0 to 9, as counts are read, whatever digits the language
// writes ("1٬234٫5" for Arabic).
[[nodiscard]] QString Example(const QLocale& locale);

// The caption of the way programs write numbers: "As programs write them:
// 1234.5 or 1.2345e3".
[[nodiscard]] QString ProgramCaption();

// What the desktop's own entry reads, the default of a merge format: the
// desktop's form and the plain one, and, where the two meet, that a number
// that reads two ways is refused: "The desktop's: 1.234,5 or 1234.5; refuses
// 6.978 (reads two ways)" on a German desktop.
[[nodiscard]] QString DesktopCaption(const QLocale& desktop = QLocale());

// The desktop's own (named after desktop) first, the programs' way second,
// then the others by caption.
[[nodiscard]] QList<Entry> List(const QLocale& desktop = QLocale());

} // namespace NumberLanguages
