// RecordSortOrder: the three sort keys of the record browser as the list
// indexes of its three sort lists (0 "Adverse Event", 1 "Drug", 2 "Date").
// The lists always name three different keys: choosing in one list the key
// another shows hands that other list the key that was free.
#pragma once

#include "studydb/RecordFilter.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <array>

namespace RecordSortOrder {

using Indexes = std::array<int, 3>; // list index of each sort list; -1 none

// The entries of each sort list, in list order; each is also its column's name.
[[nodiscard]] QStringList Entries();

// Sets list `list` to `value` and repairs the others as the lists do: a list
// showing the same entry takes the one neither of the other two shows.
void Choose(Indexes& indexes, int list, int value);

// The order kept as the stored values (Editor/Order): each value limited to
// 0..2 and chosen in list order with the repair above; a stored text that does
// not come out as three different keys gives the default order, Drug, Adverse
// Event, Date (what the default "1,2,3" comes out as).
[[nodiscard]] Indexes FromStored(const QVariantList& values);
// The text the order is stored as ("1,0,2").
[[nodiscard]] QString StoredText(const Indexes& indexes);

// The sort keys of the lists that show one, in list order.
[[nodiscard]] QList<RecordSortKey> Keys(const Indexes& indexes);
[[nodiscard]] RecordSortKey KeyOf(int index);

} // namespace RecordSortOrder
