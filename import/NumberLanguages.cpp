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
        return locale.toString(1234.5, 'f', 1);
    return QLocale::languageToString(locale.language()) + QStringLiteral(" (")
        + QLocale::territoryToString(locale.territory()) + QStringLiteral("): ")
        + locale.toString(1234.5, 'f', 1);
}

} // namespace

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
    others.prepend({QString(), QStringLiteral("The desktop's: ") + captionOf(desktop)});
    return others;
}

} // namespace NumberLanguages
