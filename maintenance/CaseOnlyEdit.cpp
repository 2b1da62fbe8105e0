// CaseOnlyEdit: letter-case-only editing of a name.
#include "maintenance/CaseOnlyEdit.h"

namespace CaseOnlyEdit {

QString ApplyCaseOnly(const QString& typed, const QString& stored)
{
    QString result = stored;
    // Each position compares the two single characters upper-cased: typed "asXirin" over stored
    // "Aspirin" gives "aspirin", since X is no case of p.
    for (qsizetype i = 0; i < stored.size() && i < typed.size(); ++i)
        if (QString(typed.at(i)).toUpper() == QString(stored.at(i)).toUpper())
            result[i] = typed.at(i);
    return result.trimmed();
}

bool IsRecasing(const QString& renamed, const QString& current)
{
    const QString trimmed = renamed.trimmed();
    // Only `renamed` is trimmed; `current` is compared as it stands, so "aspirin " against
    // "Aspirin" counts as a recasing.
    return trimmed.compare(current, Qt::CaseInsensitive) == 0 && trimmed != current;
}

} // namespace CaseOnlyEdit
