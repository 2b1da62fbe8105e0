// RecordSearch: Find over the record browser's rows.
#include "RecordSearch.h"

#include "RecordListModel.h"

#include <functional>

namespace RecordSearch {

int Find(RecordListModel& model, const QList<RecordSortKey>& order, const RecordSearchText& text)
{
    if (!model.ensureRow(0))
        return -1;
    int current = 0;
    for (RecordSortKey key : order) {
        std::function<bool(int)> matches;
        switch (key) {
        case RecordSortKey::AdverseEvent:
        case RecordSortKey::Drug: {
            const QString typed
                = key == RecordSortKey::AdverseEvent ? text.adverseEvent : text.drug;
            if (typed.trimmed().isEmpty())
                continue;
            const QString prefix = typed.toCaseFolded();
            const auto column = key == RecordSortKey::AdverseEvent ? RecordListModel::AdverseEvent
                                                                   : RecordListModel::Drug;
            matches = [&model, prefix, column](int row) {
                return model.nameAt(row, column).toCaseFolded().startsWith(prefix);
            };
            break;
        }
        case RecordSortKey::Date:
            if (!text.date.isValid())
                continue;
            matches = [&model, &text](int row) { return model.dateAt(row) >= text.date; };
            break;
        }
        for (int row = current; model.ensureRow(row); ++row) {
            if (matches(row)) {
                current = row;
                break;
            }
        }
    }
    return current;
}

} // namespace RecordSearch
