// FileAnswers: a file's own reading, as the merge log keeps it.
#include "import/FileAnswers.h"

#include "import/DateParser.h"
#include "import/NumberLanguages.h"

#include <QStringList>

namespace {

const QString DateKey = QStringLiteral("FileDateFormat=");
const QString LanguageKey = QStringLiteral("FileNumberLanguage=");
const QString AsReadKey = QStringLiteral("FileCountsAsRead=");

// Gives the trimmed text after key on the first line that starts with it, or empty when no line
// does, so a missing key and an empty value read alike.
[[nodiscard]] QString valueOf(const QString& log, const QString& key)
{
    for (const QString& line : log.split(QStringLiteral("\r\n")))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed();
    return {};
}

} // namespace

QString FileAnswers::Note(bool dates, bool numbers) const
{
    // Each part is named only when it is both asked for and answered: a dateFormat of -1, or no
    // language and no desktop reading, drops it.
    dates = dates && dateFormat >= 0;
    numbers = numbers && (!numberLanguage.isEmpty() || !countsAsReadOn.isEmpty());
    if (!dates && !numbers)
        return {};
    QStringList parts;
    if (dates)
        parts << QStringLiteral("dates (") + ParseLabData::DateFormatNames().value(dateFormat)
                + QLatin1Char(')');
    if (numbers)
        parts << QStringLiteral("numbers (")
                + (numberLanguage.isEmpty() ? QStringLiteral("as the desktop reads them")
                                            : NumberLanguages::Name(QLocale(numberLanguage)))
                + QLatin1Char(')');
    return QStringLiteral("Continues ") + continues + QStringLiteral(": its ")
        + parts.join(QStringLiteral(" and ")) + QStringLiteral(" are read as they were for it.");
}

QString FileAnswers::LogLines() const
{
    QStringList lines;
    // An index outside the names list makes value() give an empty name, so no date line is
    // written.
    const QString name = ParseLabData::DateFormatNames().value(dateFormat);
    if (!name.isEmpty())
        lines << DateKey + name;
    // Only one number line is written, the language first; FromLog reads the as-read line only
    // when no language line is found.
    if (!numberLanguage.isEmpty())
        lines << LanguageKey + numberLanguage;
    else if (!countsAsReadOn.isEmpty())
        lines << AsReadKey + countsAsReadOn;
    return lines.join(QStringLiteral("\r\n"));
}

FileAnswers FileAnswers::FromLog(const QString& log)
{
    FileAnswers answers;
    const QString name = valueOf(log, DateKey);
    if (!name.isEmpty())
        answers.dateFormat = int(ParseLabData::DateFormatNames().indexOf(name));
    answers.numberLanguage = valueOf(log, LanguageKey);
    if (answers.numberLanguage.isEmpty())
        answers.countsAsReadOn = valueOf(log, AsReadKey);
    return answers;
}
