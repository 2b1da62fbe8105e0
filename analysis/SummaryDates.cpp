// SummaryDates: date ranges from date-group codes.
#include "analysis/SummaryDates.h"

#include <QVariant>

namespace SummaryDates {

void BuildDateRanges(QStringList& DateRanges, int& DateCount, const MemoryRecordset* DateSelections)
{
    if (!DateSelections || DateSelections->rows.isEmpty())
        return;
    const QSqlRecord& s = DateSelections->structure;
    const int selected = s.indexOf(QStringLiteral("Selected"));
    const int code = s.indexOf(QStringLiteral("DateGroupCode"));
    const int date = s.indexOf(QStringLiteral("Date"));
    auto add = [&](const QString& start, const QString& end) {
        DateRanges << start << end;
        DateCount += 2;
    };
    QString pending;    // start of the open range, empty when none is open
    bool chain = false; // a code 4 opened the pending range
    for (const QSqlRecord& row : DateSelections->rows) {
        const QString day = row.value(date).toString().trimmed();
        if (row.value(selected).toInt() == 1) {
            switch (row.value(code).toInt()) {
            case 0:
                add(day, day);
                break;
            case 1:
                pending = day;
                break;
            case 2:
                // A range closed without being opened is a range of its day.
                add(pending.isEmpty() ? day : pending, day);
                pending.clear();
                break;
            case 4:
                if (!pending.isEmpty())
                    add(pending, day);
                pending = day;
                chain = true;
                break;
            default:
                break;
            }
        } else if (chain) {
            chain = false;
            pending.clear();
        }
    }
}

} // namespace SummaryDates
