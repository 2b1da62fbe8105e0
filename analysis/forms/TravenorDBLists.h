// TravenorDBLists: filling list controls with the study's adverse events or
// drugs, for the selection dialogs and the other windows that pick names.
#pragma once

#include "studydb/DrugRole.h"

#include <QString>

#include <optional>

class clsDB32API;
class QListWidget;

namespace TravenorDB {

// Replaces the list's items by the entries of ListEntriesFromTable (trimmed
// names in the study's name order, the row's ID as item data under
// Qt::UserRole, selected by the preselection rule). Leaves the list untouched
// when db is null or no study is open.
void FillListFromTable(QListWidget* list, clsDB32API* db, const QString& DataMember, bool Preselect,
    std::optional<DrugRole> Role = std::nullopt);

} // namespace TravenorDB
