// RecordPickerPrint: prints the rows of the record picker as a listing: the
// window's caption as the page header (10 points), the column headings on
// every page, one line per row in the order shown, and "Page: n" centred at
// the foot of each page. Check-box and True/False columns print as "True" or
// "False"; texts trimmed. Columns are as wide as their widest text, widened
// by a quarter, and cut at the right edge of the page.
#pragma once

#include "maintenance/GridColumnRule.h"
#include "studydb/MemoryRecordset.h"

#include <QList>
#include <QString>

class PrintDevice;

namespace RecordPickerPrint {

struct Column {
    int field = 0;                                           // index of the field in the rows
    QString caption;                                         // the heading
    GridColumnRule::Kind kind = GridColumnRule::Kind::Plain; // how its values print
};

// Prints the rows (indexes into rows.rows, in order) on the device as one
// document. False when the document could not begin (an empty error: the user
// cancelled) or failed, with the reason in *error.
[[nodiscard]] bool Print(PrintDevice& device, const QString& caption, const MemoryRecordset& rows,
    const QList<int>& order, const QList<Column>& columns, QString* error);

} // namespace RecordPickerPrint
