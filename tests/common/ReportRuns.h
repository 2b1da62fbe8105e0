// ReportRuns: what the tests that merge a report file and run the real
// engines on it share: the format of a delimited file and the selections of
// the runs.
#pragma once

#include "import/clsMergeFormat.h"

#include <QList>
#include <QString>
#include <QStringList>

class clsDB32API;

namespace ReportRuns {

// The five fields in file order, split at delimiter, dates in the date format
// of that index (DateParser).
clsMergeFormat delimitedFormat(const QString& delimiter, int dateFormat);

// The selections and options of the real-engine runs on a merged file of two
// adverse events and the drugs Aspirin and Beta, as the dialogs store them:
// every adverse event, Aspirin in the background, Beta as comparator, both
// followed on their own, at least 100 at risk, and the windows of the
// inter-drug (inter) or intra-drug run over 2010. False, with nothing chosen,
// when the study holds other than two adverse events and two drugs.
bool selectForRuns(clsDB32API& study, bool inter);

// Whether one of the rows of a result table (cells trimmed, without the row
// number) matches pattern: its cells joined by "|", "?" for any cell.
bool hasRow(const QList<QStringList>& rows, const QString& pattern);

} // namespace ReportRuns
