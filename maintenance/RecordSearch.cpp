// RecordSearch: Find over the record browser's rows.
#include "maintenance/RecordSearch.h"

#include "maintenance/RecordListModel.h"

namespace RecordSearch {

int Find(RecordListModel& model, const QList<RecordSortKey>& order, const RecordSearchText& text)
{
    // Row 0 is missing only when the list has no record, so this answers EmptyList.
    if (!model.ensureRow(0))
        return EmptyList;
    // Every key searches within the records that match all the names typed.
    RecordSearchText names = text;
    // The copy without a date lets findMatch test the names alone.
    names.date = QDate();
    const bool nameTyped = !text.adverseEvent.trimmed().isEmpty() || !text.drug.trimmed().isEmpty();
    // With no name typed, this check is skipped, because then every row matches the names.
    if (nameTyped && model.findMatch(0, names) < 0)
        return NoMatch;
    int current = 0;
    // Each key searches from the row the keys before it reached; a key that finds nothing leaves
    // that row as it is.
    for (RecordSortKey key : order) {
        int found = -1;
        switch (key) {
        case RecordSortKey::AdverseEvent:
        case RecordSortKey::Drug: {
            const QString& typed = key == RecordSortKey::Drug ? text.drug : text.adverseEvent;
            if (!typed.trimmed().isEmpty())
                found = model.findMatch(current, names);
            break;
        }
        case RecordSortKey::Date:
            if (text.date.isValid()) {
                // The date key uses the names and the date together. When no matching row is on or
                // after the date, it falls back to the last row matching the names; with no name
                // typed, that is the list's last row.
                found = model.findMatch(current, text);
                if (found < 0)
                    found = model.findMatch(0, names, true);
            }
            break;
        }
        if (found >= 0)
            current = found;
    }
    // When nothing was typed, no key searches, so the answer stays 0, the first row.
    return current;
}

QString NoMatchText(const RecordSearchText& text)
{
    const bool adverseEvent = !text.adverseEvent.trimmed().isEmpty();
    const bool drug = !text.drug.trimmed().isEmpty();
    if (adverseEvent && drug)
        return QStringLiteral("No record has an adverse event beginning with \"%1\" and a drug "
                              "beginning with \"%2\". Check both names, or clear one box to find "
                              "by the other alone.")
            .arg(text.adverseEvent, text.drug);
    // This text is chosen when only a drug was typed.
    if (drug)
        return QStringLiteral("No record has a drug beginning with \"%1\". Check the name, or "
                              "type fewer of its first letters.")
            .arg(text.drug);
    // This text is chosen when only an adverse event was typed, and also when neither was, a case
    // in which Find does not answer NoMatch.
    return QStringLiteral("No record has an adverse event beginning with \"%1\". Check the "
                          "name, or type fewer of its first letters.")
        .arg(text.adverseEvent);
}

} // namespace RecordSearch
