// GridColumnRule: column presentation by field name.
#include "maintenance/GridColumnRule.h"

namespace GridColumnRule {

bool HasUpperCase(const QString& name)
{
    for (const QChar c : name) {
        const QString one(c);
        // A character that no case change alters, such as a digit or underscore, counts as neither
        // case, so "pk_1" has no upper case.
        if (one.toLower() != one && one.toUpper() == one)
            return true;
    }
    return false;
}

Presentation Present(const QString& fieldName, bool showAllLower)
{
    // Hiding is decided before the prefixes, so "chkdone" stays hidden unless showAllLower, while
    // "chkDone" becomes a check box captioned "Done".
    if (!showAllLower && !HasUpperCase(fieldName))
        return {Kind::Hidden, fieldName};
    if (fieldName.startsWith(QLatin1String("chk")))
        return {Kind::CheckBox, fieldName.mid(3)};
    if (fieldName.startsWith(QLatin1String("bool")))
        return {Kind::TrueFalse, fieldName.mid(4)};
    return {Kind::Plain, fieldName};
}

} // namespace GridColumnRule
