// SelectionRole: drug roles.
#include "analysis/SelectionRole.h"

namespace SelectionRole {

QString FieldName(const QString& role)
{
    // Upper-casing first lets "b" and "B" both give Background; an empty role or one longer than a
    // letter matches no case and yields an empty string.
    const QString letter = role.toUpper();
    if (letter == QLatin1String("B"))
        return QStringLiteral("Background");
    if (letter == QLatin1String("C"))
        return QStringLiteral("Comparator");
    if (letter == QLatin1String("I"))
        return QStringLiteral("Intra");
    return QString();
}

} // namespace SelectionRole
