// RecordSearch: Find over the record browser's rows.
#include "maintenance/RecordSearch.h"

#include "maintenance/RecordListModel.h"

namespace RecordSearch {

int Find(RecordListModel& model, const QList<RecordSortKey>& order, const RecordSearchText& text)
{
    if (!model.ensureRow(0))
        return -1;
    int current = 0;
    for (RecordSortKey key : order) {
        int found = -1;
        switch (key) {
        case RecordSortKey::AdverseEvent:
            if (!text.adverseEvent.trimmed().isEmpty())
                found = model.findName(current, RecordListModel::AdverseEvent, text.adverseEvent);
            break;
        case RecordSortKey::Drug:
            if (!text.drug.trimmed().isEmpty())
                found = model.findName(current, RecordListModel::Drug, text.drug);
            break;
        case RecordSortKey::Date:
            if (text.date.isValid())
                found = model.findDate(current, text.date);
            break;
        }
        if (found >= 0)
            current = found;
    }
    return current;
}

} // namespace RecordSearch
