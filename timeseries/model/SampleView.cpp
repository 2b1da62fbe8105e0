// SampleView: the sample rows of a series for the record picker.
#include "timeseries/model/SampleView.h"

#include "timeseries/model/TimeSeriesBase.h"

#include <QVariant>

namespace SampleView {
namespace {

[[nodiscard]] bool hasRows(const PlotLine* line)
{
    return line && line->DBSamples && !line->DBSamples->rows.isEmpty();
}

// Appends the rows by field name; a field the table lacks is passed over.
void append(MemoryRecordset& table, const MemoryRecordset& rows)
{
    // Each row starts as a copy of the table's cleared structure, so fields the source lacks or
    // holds as null stay null.
    for (const QSqlRecord& source : rows.rows) {
        QSqlRecord row = table.structure;
        for (int f = 0; f < source.count(); ++f) {
            // Fields are matched by name, so a companion whose fields come in another order still
            // lands in the right columns.
            const int target = row.indexOf(source.fieldName(f));
            if (target >= 0 && !source.isNull(f))
                row.setValue(target, source.value(f));
        }
        table.rows.append(row);
    }
}

} // namespace

std::optional<MemoryRecordset> Build(const PlotLine& series, const PlotLine* companion)
{
    std::optional<MemoryRecordset> table;
    // The companion may be nullptr; hasRows passes over it just as it does a line with no rows.
    for (const PlotLine* line : {&series, companion}) {
        if (!hasRows(line))
            continue;
        // The first line with rows sets the fields; fields found only in the other line's rows are
        // dropped.
        if (!table) {
            table.emplace();
            table->structure = line->DBSamples->structure;
            table->structure.clearValues();
        }
        append(*table, *line->DBSamples);
    }
    return table;
}

QString Instructions(const PlotLine& series, const PlotLine* companion)
{
    QString text = QStringLiteral("Samples for ")
        + TimeSeriesBase::TextBeforeTab(series.Constituent).trimmed();
    // The full event texts, including anything after the tab, are compared, while only the text
    // before the tab is shown.
    if (companion && companion->Constituent.compare(series.Constituent, Qt::CaseInsensitive) != 0)
        text += QStringLiteral(" and ")
            + TimeSeriesBase::TextBeforeTab(companion->Constituent).trimmed();
    text += QStringLiteral(" at ") + series.Well.trimmed();
    if (companion && companion->Well.compare(series.Well, Qt::CaseInsensitive) != 0)
        text += QStringLiteral(" and ") + companion->Well.trimmed();
    return text;
}

void WriteBack(const MemoryRecordset& table, PlotLine& series, PlotLine* companion)
{
    const int column = table.structure.indexOf(QStringLiteral("chkIncludeSample"));
    if (column < 0)
        return;
    // next walks the table's rows in Build's order: the series' rows, then the companion's, with
    // lines without rows skipped just as Build skips them.
    qsizetype next = 0;
    for (PlotLine* line : {&series, companion}) {
        if (!hasRows(line))
            continue;
        // The rows may be shared with another holder: the marks are this
        // plot's, so the line gets its own copy before they change.
        if (line->DBSamples.use_count() > 1)
            line->DBSamples = std::make_shared<MemoryRecordset>(*line->DBSamples);
        MemoryRecordset& rows = *line->DBSamples;
        const int target = rows.structure.indexOf(QStringLiteral("chkIncludeSample"));
        for (QSqlRecord& row : rows.rows) {
            // Once the table runs out, the remaining rows keep their marks.
            if (next >= table.rows.size())
                return;
            // When a line's rows lack the column, next still advances, so the following rows stay
            // aligned with the table.
            if (target >= 0)
                row.setValue(target, table.rows[next].value(column));
            ++next;
        }
    }
}

} // namespace SampleView
