// RecordSortOrder: the record browser's sort lists as list indexes.
#include "maintenance/RecordSortOrder.h"

namespace RecordSortOrder {

namespace {

[[nodiscard]] bool isPermutation(const Indexes& indexes)
{
    bool seen[3] = {false, false, false};
    for (int index : indexes) {
        // An index outside 0..2, or one already seen, means the three lists do not name three
        // different keys.
        if (index < 0 || index > 2 || seen[index])
            return false;
        seen[index] = true;
    }
    return true;
}

} // namespace

QStringList Entries()
{
    return {QStringLiteral("Adverse Event"), QStringLiteral("Drug"), QStringLiteral("Date")};
}

void Choose(Indexes& indexes, int list, int value)
{
    indexes[list] = value;
    // A worked example: {0,1,2} with Choose(0, 1) first gives {1,1,2}. At j = 1, k = 2, so
    // indexes[1] = 3 - 1 - 2 = 0, giving {1,0,2}.
    for (int j = 2; j >= 0; --j) {
        if (j == list || indexes[j] != indexes[list])
            continue;
        const int k = 3 - list - j;
        indexes[j] = 3 - indexes[list] - indexes[k];
    }
}

Indexes FromStored(const QVariantList& values)
{
    // A list still at -1 makes the repair formula give a value outside 0..2, which the check below
    // rejects. Stored 1,2,3 is bounded to 1,2,2. Choosing in order then gives {1,-1,-1}, {1,2,-1},
    // and finally {1,0,2}.
    Indexes indexes {-1, -1, -1};
    for (int i = 0; i < 3; ++i)
        Choose(indexes, i, qBound(0, values.value(i).toInt(), 2));
    // The default answered here is the same {1,0,2} that the stored "1,2,3" comes out as.
    if (!isPermutation(indexes))
        return {1, 0, 2};
    return indexes;
}

QString StoredText(const Indexes& indexes)
{
    return QStringLiteral("%1,%2,%3").arg(indexes[0]).arg(indexes[1]).arg(indexes[2]);
}

RecordSortKey KeyOf(int index)
{
    switch (index) {
    case 0:
        return RecordSortKey::AdverseEvent;
    case 1:
        return RecordSortKey::Drug;
    // Any index other than 0 or 1 is taken as Date.
    default:
        return RecordSortKey::Date;
    }
}

QList<RecordSortKey> Keys(const Indexes& indexes)
{
    QList<RecordSortKey> keys;
    // Lists set to -1 are left out, so fewer than three keys can come back.
    for (int index : indexes)
        if (index >= 0 && index <= 2)
            keys << KeyOf(index);
    return keys;
}

} // namespace RecordSortOrder
