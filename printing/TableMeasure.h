// TableMeasure: measuring one result table of a result table database on the
// printer: the print width and widest text of every column, its titles and its
// footnotes wrapped to a width. The page printing measures with it, and so its
// page count in the print dialog.
//
// Widths and heights are in the surface's current scale unit (twips while
// tables are counted or printed) and in its current font: the caller sets the
// table font first; a routine that changes the weight or size for a
// measurement restores it before it returns.
//
// Catalog rows are read in the order they were stored (ORDER BY rowid) and
// table names travel as bound values, so any name (quotes included) is safe.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class DrawingSurface;
class QSqlDatabase;

// The column layout of one table. Array column k describes the table's field
// k - 1 (Headings.FieldNum k - 1); field 0 holds the row flags, so the
// table's columns are array columns 2 .. upper(). Columns no heading names
// keep width 0 and empty texts.
struct ColumnWidthTable {
    int headerCount = 0; // H: heading rows (array rows 2 .. H + 1)
    QList<double> width; // row -1: print width of each column (padded)
    QStringList widest;  // row 0: the column's widest text
    QList<int> style;    // row 1: 0 left, 1 centred, 2 right (Style & 15), plus TableDates' mark
    QList<QStringList> headings; // rows 2 .. H + 1: headings[k][row - 2]

    // The upper column bound; -1 while nothing is measured.
    [[nodiscard]] int upper() const { return int(width.size()) - 1; }
    [[nodiscard]] bool isEmpty() const { return width.isEmpty(); }
    // Columns 0 .. columns, H heading rows, every cell empty but widest[0] " ".
    void reset(int headerRows, int columns);
    // Grows the column bound to at least column, keeping every cell.
    void grow(int column);
    [[nodiscard]] double columnWidth(int column) const;
};

// The printable rectangle of a page (top, bottom, left, right) in the
// surface's current unit.
struct PrintArea {
    double top = 0;
    double bottom = 0;
    double left = 0;
    double right = 0;
};

namespace TableMeasure {

// w * 1.1 + 200: the print width of a column whose widest text is w wide.
[[nodiscard]] double PadColumnWidth(double w);

// The width of text in the bold weight of the surface's font.
[[nodiscard]] double BoldTextWidth(DrawingSurface& surface, const QString& text);

// Whether the table has its row in the Sizes table, without which it has no
// widths and cannot be printed.
[[nodiscard]] bool HasSizesRow(QSqlDatabase& db, const QString& tableName);

// Fills widths for the table (its old contents discarded). A table without a
// Sizes row leaves widths unchanged and answers false, telling nothing: the
// print tells it once for the whole job (TablePrintSetup).
[[nodiscard]] bool ComputeColumnWidths(
    ColumnWidthTable& widths, QSqlDatabase& db, const QString& tableName, DrawingSurface& surface);

// The lines of one footnote wrapped to width with measure: a footnote that
// fits is one line; a longer one breaks at its last blank that leaves the line
// fitting, every continuation line starting with three blanks; a word that
// does not fit on a line of its own is cut at its last character that fits (at
// least one character a line, so the wrapping always ends). A width of 0 or
// less leaves the footnote on one line. Measuring and printing both wrap with
// this, so the lines counted are the lines printed.
[[nodiscard]] QStringList FootnoteLines(
    const QString& footnote, double width, const std::function<double(const QString&)>& measure);

// The footnotes (Titles rows with Footer true, Title not Null) of a table, in
// stored order, trimmed.
[[nodiscard]] QStringList ReadFootnotes(QSqlDatabase& db, const QString& tableName);
// The title lines (Footer 0) of a table in stored order, trimmed; Null as "".
[[nodiscard]] QStringList ReadTitles(QSqlDatabase& db, const QString& tableName);

} // namespace TableMeasure
