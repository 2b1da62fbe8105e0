// FileAnswers: how one import file is read where that belongs to the file and
// not to the user's format: the order of its dates, when the user answered it
// at the merge or the file's own dates told it, and how its counts are read,
// when the user answered the thousands question. It holds for that file's
// merge and for the continuation files made from it, so that the rest of a
// file is stored as its first part was (its dates on the same days, its
// counts of the same size), and never for another file.
//
// A merge keeps it as lines of its merge log, beside the continuation file
// it names:
//   FileDateFormat=dd/mm/yyyy     the date format, by its name in the list
//   FileNumberLanguage=de_DE      the language the counts were read in
//   FileCountsAsRead=en_US        the counts were taken as the desktop of that
//                                 language reads them, thousands question or not
// A log without them (every merge before they came) holds no answer.
#pragma once

#include <QLocale>
#include <QString>

struct FileAnswers {
    int dateFormat = -1;    // the date format's index (ParseLabData::DateFormatNames); -1 none
    QString numberLanguage; // the locale name the counts are read in ("de_DE"); "" none
    QString countsAsReadOn; // the desktop language whose own reading was taken; "" none
    QString continues;      // the file whose merge gave them, when read from a log

    [[nodiscard]] bool isEmpty() const
    {
        return dateFormat < 0 && numberLanguage.isEmpty() && countsAsReadOn.isEmpty();
    }
    // Whether the counts' reading is answered for a merge on the desktop:
    // a language named, or the desktop's own reading taken on a desktop of
    // the same language (another desktop reads them otherwise, so the file is
    // looked at again there).
    [[nodiscard]] bool countsAnswered(const QLocale& desktop = QLocale()) const
    {
        return !numberLanguage.isEmpty() || countsAsReadOn == desktop.name();
    }

    // The status bar's note on a continuation file whose dates (when dates)
    // and counts (when numbers) are read as they were for the file it
    // continues: "Continues reports.txt: its dates (dd/mm/yyyy) and numbers
    // (German (Germany)) are read as they were for it." Empty when neither.
    [[nodiscard]] QString Note(bool dates, bool numbers) const;

    // The merge log's lines (CR LF between them); "" when there is no answer.
    [[nodiscard]] QString LogLines() const;
    // The answers a merge log keeps; empty for a log without them. A date
    // format the list does not name is no answer.
    [[nodiscard]] static FileAnswers FromLog(const QString& log);
};
