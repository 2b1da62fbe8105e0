// TravenorDBLists: list controls filled from the study.
#include "analysis/forms/TravenorDBLists.h"

#include "analysis/TravenorDB.h"

#include <QListWidget>

namespace TravenorDB {

void FillListFromTable(QListWidget* list, clsDB32API* db, const QString& DataMember, bool Preselect,
    std::optional<DrugRole> Role)
{
    // Null entries (no db or no study open) return before clear(), so the list keeps its old items
    // and their selection.
    const auto entries = ListEntriesFromTable(db, DataMember, Preselect, Role);
    if (!entries || list == nullptr)
        return;
    list->clear();
    for (const ListEntry& entry : *entries) {
        auto* item = new QListWidgetItem(entry.Text, list);
        // The row ID stays with its item through any later re-sorting of the list.
        item->setData(Qt::UserRole, entry.ItemData);
        item->setSelected(entry.Selected);
    }
}

} // namespace TravenorDB
