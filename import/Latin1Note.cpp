// Latin1Note: the wizard's words for lines read as Latin-1.
#include "import/Latin1Note.h"

#include "app/StringUtils.h"

namespace Latin1Note {

QString Text(qint64 lines, qint64 first)
{
    if (lines <= 0)
        return QString();
    const QString line = StringUtils::GroupedCount(first + 1);
    if (lines == 1)
        return QStringLiteral("Line %1 is not UTF-8: it is read as Latin-1.").arg(line);
    return QStringLiteral("%1 lines are not UTF-8, the first of them line %2: they are read as "
                          "Latin-1.")
        .arg(StringUtils::GroupedCount(lines), line);
}

} // namespace Latin1Note
