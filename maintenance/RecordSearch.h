// RecordSearch: the record browser's Find. The keys are tried in sort order,
// each searching forward from the record the key before it found (that record
// included); an empty key is skipped. The search starts at the first record.
//
// Find lands only on a record whose names match every name typed: a name key
// matches names that begin with the text as typed, read by the key the names
// are ordered by (accents and letter case aside, as every search box reads
// them), so the rows it can find stand together in a name-ordered list. A
// date key finds, among the records that match every name typed, the first on
// or after the date; when none is, the last of them, so that the record
// reached is still the drug's and the adverse event's typed, never another's.
// When no record matches the names typed, Find finds nothing. The texts are
// matched as plain text, so quotes, "*", "?" or "[" in them are just
// characters.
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

constexpr int EmptyList = -1; // the list has no record
constexpr int NoMatch = -2;   // no record matches the names typed

// The row found; 0 when no key was typed; EmptyList or NoMatch.
[[nodiscard]] int Find(
    RecordListModel& model, const QList<RecordSortKey>& order, const RecordSearchText& text);

// What the user is told when Find answers NoMatch: the names typed, each
// quoted as typed, and what to do.
[[nodiscard]] QString NoMatchText(const RecordSearchText& text);

} // namespace RecordSearch
