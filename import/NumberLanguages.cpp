// NumberLanguages: the number languages a merge format may name.
#include "import/NumberLanguages.h"

#include <QCollator>
#include <QSet>

#include <algorithm>

namespace NumberLanguages {

namespace {

// "German (Germany): 1.234,5": the decimal separator and the grouping show.
QString captionOf(const QLocale& locale)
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
    return locale.toString(1234.5, 'f', 1);
}

QString ProgramCaption()
{
    return QStringLiteral("As programs write them: 1234.5 or 1.2345e3");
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
    others.prepend({QString(), QStringLiteral("The desktop's: ") + captionOf(desktop)});
    return others;
}

} // namespace NumberLanguages
