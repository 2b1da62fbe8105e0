// RecordSearch: the record browser's Find. The keys are tried in sort order,
// each searching forward from the record the key before it found (that record
// included); a key that finds nothing leaves the record where the keys before
// it put it, and an empty key is skipped. The search starts at the first
// record.
//
// A name key matches names that begin with the text as typed, read by the
// key the names are ordered by (accents and letter case aside, as every search
// box reads them), so the rows it can find stand together in a name-ordered
// list; a date key matches report dates on or after the date. The texts are matched as plain text,
// so quotes, "*", "?" or "[" in them are just characters.
#pragma once

#include "studydb/RecordFilter.h"

#include <QDate>
#include <QList>
#include <QString>

class RecordListModel;

struct RecordSearchText {
    QString adverseEvent; // beginning of the adverse event's name; blank: no key
    QString drug;         // beginning of the drug's name; blank: no key
    QDate date;           // first report date; invalid: no key
};

namespace RecordSearch {

// The row found, 0 when no key matched, -1 when the list is empty.
int Find(RecordListModel& model, const QList<RecordSortKey>& order, const RecordSearchText& text);

} // namespace RecordSearch
