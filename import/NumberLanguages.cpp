// NumberLanguages: the number languages a merge format may name.
#include "import/NumberLanguages.h"

#include "import/ReportCount.h"

#include <QCollator>
#include <QSet>

#include <algorithm>

namespace NumberLanguages {

namespace {

// "German (Germany): 1.234,5": the decimal separator and the grouping show.
[[nodiscard]] QString captionOf(const QLocale& locale)
{
    // The C locale has no language to name: its number says it all.
    if (locale.language() == QLocale::C)
        return Example(locale);
    return Name(locale) + QStringLiteral(": ") + Example(locale);
}

} // namespace

QString Name(const QLocale& locale)
{
    if (locale.language() == QLocale::C)
        return QStringLiteral("C");
    return QLocale::languageToString(locale.language()) + QStringLiteral(" (")
        + QLocale::territoryToString(locale.territory()) + QLatin1Char(')');
}

QString Example(const QLocale& locale)
{
    // The language's separators and grouping with the digits 0 to 9, the
    // only digits a count is read in: a language that writes digits of its
    // own script (Arabic, Bengali, Burmese) shows its form as a file must
    // write it, in digits every font draws.
    const QString written = locale.toString(1234.5, 'f', 1);
    QString example;
    for (const char32_t c : QStringView(written).toUcs4()) {
        const int digit = QChar::digitValue(c);
        if (digit >= 0)
            example += QChar(u'0' + digit);
        else
            example += QString::fromUcs4(&c, 1);
    }
    return example;
}

QString ProgramCaption()
{
    return QStringLiteral("As programs write them: 1234.5 or 1.2345e3");
}

QString DesktopCaption(const QLocale& desktop)
{
    // What it reads, not which language it is: the language itself, named,
    // reads otherwise, and has its own entry. Short, as the list is as wide
    // as its chosen entry.
    const QString plain = Example(QLocale::c());
    QString caption = QStringLiteral("The desktop's: ") + Example(desktop);
    if (Example(desktop) != plain)
        caption += QStringLiteral(" or ") + plain;
    // A desktop that groups thousands with the point cannot tell its grouped
    // "6.978" from the plain 6.978: such a number is refused, not guessed.
    const QString grouped = QStringLiteral("6") + desktop.groupSeparator() + QStringLiteral("978");
    if (ReportCount::Read(grouped, ReportCount::Language(desktop)).kind
        == ReportCount::Reading::Problem::TwoReadings)
        caption += QStringLiteral("; refuses ") + grouped + QStringLiteral(" (reads two ways)");
    return caption;
}

QList<Entry> List(const QLocale& desktop)
{
    QList<Entry> others;
    QSet<QString> seen;
    for (const QLocale& locale :
        QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory)) {
        if (locale.language() == QLocale::C || seen.contains(locale.name()))
            continue;
        seen.insert(locale.name());
        others.append({locale.name(), captionOf(locale)});
    }
    QCollator collator(QLocale::c());
    std::stable_sort(others.begin(), others.end(),
        [&](const Entry& a, const Entry& b) { return collator.compare(a.caption, b.caption) < 0; });
    others.prepend({QStringLiteral("C"), ProgramCaption()});
    others.prepend({QString(), DesktopCaption(desktop)});
    return others;
}

} // namespace NumberLanguages
