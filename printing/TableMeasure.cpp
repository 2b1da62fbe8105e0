// TableMeasure: column widths, title and footnote heights of a result table.
#include "printing/TableMeasure.h"

#include "platform/DrawingSurface.h"
#include "results/tables/ResultTableDatabase.h"
#include "results/tables/TableDates.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

// Negative counts become 0; grow(columns) always makes at least column 0, so widest[0] exists to
// be set.
void ColumnWidthTable::reset(int headerRows, int columns)
{
    headerCount = std::max(0, headerRows);
    width.clear();
    widest.clear();
    style.clear();
    headings.clear();
    grow(std::max(0, columns));
    widest[0] = QStringLiteral(" ");
}

void ColumnWidthTable::grow(int column)
{
    // Each added column gets width 0, an empty widest text, style 0 and headerCount empty heading
    // cells; columns already inside the bound keep their cells.
    while (upper() < column) {
        width.append(0);
        widest.append(QString());
        style.append(0);
        headings.append(QStringList(headerCount));
    }
}

// A column outside the arrays, negative included, measures 0 instead of failing.
double ColumnWidthTable::columnWidth(int column) const
{
    return column >= 0 && column < width.size() ? width[column] : 0;
}

namespace TableMeasure {

namespace {

struct SizesRow {
    int columnCount = 0;
    int headerCount = 0;
    int titleCount = 0;
    qint64 recordCount = 0;
};

// Only the first stored row for the name is read. The answer is false when the query fails or
// finds no row, which callers take as the table having no widths.
[[nodiscard]] bool ReadSizesRow(QSqlDatabase& db, const QString& tableName, SizesRow& row)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    query.prepare(
        QStringLiteral("SELECT \"ColumnCount\", \"HeaderCount\", \"TitleCount\", "
                       "\"RecordCount\" FROM %1 WHERE \"Table\" = ? ORDER BY rowid LIMIT 1")
            .arg(ResultTableDatabase::QuoteName(ResultTableDatabase::SizesTable)));
    query.addBindValue(tableName);
    if (!query.exec() || !query.next())
        return false;
    row.columnCount = query.value(0).toInt();
    row.headerCount = query.value(1).toInt();
    row.titleCount = query.value(2).toInt();
    row.recordCount = query.value(3).toLongLong();
    return true;
}

// One query serves both titles and footnotes: rows of the other kind are skipped, Null footnotes
// are dropped, and Null titles become "" through toString.
[[nodiscard]] QStringList ReadTitleRows(QSqlDatabase& db, const QString& tableName, bool footer)
{
    QStringList lines;
    QSqlQuery query(db);
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT \"Footer\", \"Title\" FROM %1 WHERE \"Table\" = ? "
                                 "ORDER BY rowid")
                      .arg(ResultTableDatabase::QuoteName(ResultTableDatabase::TitlesTable)));
    query.addBindValue(tableName);
    if (!query.exec())
        return lines;
    while (query.next()) {
        const bool isFooter = query.value(0).toInt() != 0;
        if (isFooter != footer)
            continue;
        const QVariant title = query.value(1);
        if (footer && title.isNull())
            continue;
        lines << title.toString().trimmed();
    }
    return lines;
}

} // namespace

bool HasSizesRow(QSqlDatabase& db, const QString& tableName)
{
    SizesRow row;
    return ReadSizesRow(db, tableName, row);
}

double PadColumnWidth(double w)
{
    // Pads by a tenth plus 200 units, then passes through float, so the result carries float
    // precision: w 1000 gives 1300.
    return float(w * 1.1 + 200);
}

// The surface's bold setting is restored after measuring, so the caller's font is left as it was.
double BoldTextWidth(DrawingSurface& surface, const QString& text)
{
    const bool bold = surface.fontBold();
    surface.setFontBold(true);
    const double width = surface.textWidth(text);
    surface.setFontBold(bold);
    return width;
}

bool ComputeColumnWidths(
    ColumnWidthTable& widths, QSqlDatabase& db, const QString& tableName, DrawingSurface& surface)
{
    SizesRow sizes;
    if (!ReadSizesRow(db, tableName, sizes))
        return false;
    // Reset comes only after the Sizes row is found, so a table without one leaves widths as they
    // were.
    widths.reset(sizes.headerCount, sizes.columnCount);

    QSqlQuery query(db);
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT \"FieldNum\", \"Style\", \"Heading\", \"Longest\" "
                                 "FROM %1 WHERE \"Table\" = ? ORDER BY rowid")
                      .arg(ResultTableDatabase::QuoteName(ResultTableDatabase::HeadingsTable)));
    query.addBindValue(tableName);
    // A failed headings query still answers true, leaving the table as reset.
    if (!query.exec())
        return true;
    int row = 0; // heading row, 0-based
    int previous = -1;
    while (query.next()) {
        // FieldNum n goes to array column n + 1; a FieldNum below -1 gives a negative column and
        // is skipped.
        const int k = query.value(0).toInt() + 1;
        if (k < 0)
            continue;
        widths.grow(k);
        // Headings are stored field by field, one heading row after another, so a column lower
        // than the last starts the next row: fields 1,2,3,1,2,3 fill columns 2,3,4 of row 0, then
        // of row 1. An equal column stays on the same row.
        if (k < previous)
            ++row;
        previous = k;
        const QVariant heading = query.value(2);
        const QString cell = heading.isNull() ? QStringLiteral(" ") : heading.toString();
        if (row >= widths.headerCount) {
            // More heading rows than Sizes counts: keep them all.
            widths.headerCount = row + 1;
            for (QStringList& column : widths.headings)
                column.resize(widths.headerCount);
        }
        widths.headings[k][row] = cell;
        // Headings are measured bold and replace the column's widest text only when wider than
        // that text measured in the surface's current weight.
        const double bold = BoldTextWidth(surface, cell);
        if (surface.textWidth(widths.widest[k]) < bold) {
            widths.widest[k] = cell;
            widths.width[k] = PadColumnWidth(bold);
        }
        // Only the alignment bits and TableDates' date mark are kept; each heading row overwrites
        // the style, so the last one read wins.
        widths.style[k] = query.value(1).toInt() & (15 | TableDates::DateColumnStyle);
        const QVariant longest = query.value(3);
        // A non-Null Longest text is measured in the current weight and widens the column only
        // when wider than the widest text so far.
        if (!longest.isNull()) {
            const QString text = longest.toString();
            const double regular = surface.textWidth(text);
            if (surface.textWidth(widths.widest[k]) < regular) {
                widths.widest[k] = text;
                widths.width[k] = PadColumnWidth(regular);
            }
        }
    }
    return true;
}

QStringList FootnoteLines(
    const QString& footnote, double width, const std::function<double(const QString&)>& measure)
{
    // A footnote that fits, or any footnote when width is 0 or less, comes back as one trimmed
    // line.
    QString text = footnote.trimmed();
    if (width <= 0 || measure(text) <= width)
        return {text};
    static const QString indent = QStringLiteral("   ");
    QStringList lines;
    while (!text.trimmed().isEmpty()) {
        QString carried;
        // Pieces are cut from the end of text and put in front of carried until what remains fits;
        // carried then begins the next line.
        while (measure(text) > width) {
            // The last blank that leaves something besides the indent before it.
            qsizetype blank = text.lastIndexOf(QLatin1Char(' '));
            if (blank > 0 && text.left(blank).trimmed().isEmpty())
                blank = -1;
            qsizetype cut = blank;
            if (cut <= 0) {
                // One word wider than the line: the longest beginning that
                // fits, at least one character past the indent.
                const qsizetype first = text.size() - text.trimmed().size() + 1;
                cut = first;
                for (qsizetype n = text.size() - 1; n > first; --n)
                    if (measure(text.left(n)) <= width) {
                        cut = n;
                        break;
                    }
                // A cut at or past the end removes nothing, as with "   a" (first 4, size 4), so
                // the line stays over width and the inner loop ends.
                if (cut >= text.size())
                    break;
            }
            carried = text.mid(cut) + carried;
            text = text.left(cut);
        }
        lines << text;
        const QString rest = carried.trimmed();
        if (rest.isEmpty())
            break;
        // Continuation lines start with three blanks before the trimmed rest, and the outer loop
        // measures them again.
        text = indent + rest;
    }
    return lines;
}

QStringList ReadFootnotes(QSqlDatabase& db, const QString& tableName)
{
    return ReadTitleRows(db, tableName, true);
}

QStringList ReadTitles(QSqlDatabase& db, const QString& tableName)
{
    return ReadTitleRows(db, tableName, false);
}

} // namespace TableMeasure
