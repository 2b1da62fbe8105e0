// LegacyRecordsets: the field structures of the in-memory row sets that the
// database object hands to the time-series code: date-selection rows and
// time-series sample rows. Callers that build such rows themselves (tests,
// saved plot documents) take the same structures.
#pragma once

#include <QSqlRecord>

namespace LegacyRecordsets {

// Selected (int: 1 selected, 0 not), DateGroupCode (int: 0 in no group, 1
// first date of a group, 2 last date, 3 inside, 4 last date of one group and
// first of the next), Date (text of 8: YYYYMMDD).
[[nodiscard]] QSqlRecord DateSelectionFields();

// chkIncludeSample (bool), Constituent (text), Well (text), Date (int
// YYYYMMDD), boolOutlier (bool), Result (double), Limit (double),
// boolDetected (bool), Unit (text).
[[nodiscard]] QSqlRecord TimeSeriesFields();

} // namespace LegacyRecordsets
