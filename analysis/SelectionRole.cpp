// SelectionRole: drug roles and the selection dialogs' shared choices.
#include "analysis/SelectionRole.h"

namespace {
QString g_role;          // the drug dialog's role letter
QString g_preselectItem; // the groups mode's item to select
} // namespace

namespace SelectionRole {

QString Current()
{
    return g_role;
}
void SetCurrent(const QString& role)
{
    g_role = role;
}
QString PreselectItem()
{
    return g_preselectItem;
}
void SetPreselectItem(const QString& item)
{
    g_preselectItem = item;
}

QString FieldName(const QString& role)
{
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
