// TablePagination: how a result table splits into pages. The columns split
// into page columns that each fit the printable width (the first column may be
// repeated on every page column after the first); the rows split into page
// rows below the titles and headings and above the page-number line and, when
// chosen, the footnotes. ColumnsThatFit is shared with the page printing;
// CountPagesAcross and CountPagesDown are the print dialog's estimate.
#pragma once

#include "printing/TableMeasure.h"

namespace TablePagination {

// The columns of one page column from firstColumn: lastColumn is the last
// column placed, and the answer the total width of the page column (with the
// repeated column 2 counted when firstColumn > 2 and repeatFirstColumn). A
// first column wider than available stands alone. A call whose firstColumn
// does not exceed the upper bound places at least one column.
double ColumnsThatFit(bool repeatFirstColumn, const ColumnWidthTable& widths, int firstColumn,
    int& lastColumn, double available);

// Pages across: the whole page columns before the last plus the last one's
// width as a share of the printable width (1.375 for 3000, 3000, 3000 in
// 8000). firstColumnShare is column 2's width as a share of the printable
// width. No table columns (upper bound below 2) or no printable width: 0.
double CountPagesAcross(bool repeatFirstColumn, const ColumnWidthTable& widths,
    const PrintArea& area, double& firstColumnShare);

// The estimate of a table's pages down at fontSize (at least 1): rows per page
// is the body height in lines rounded half to even, plus two; footnotes at the
// end of the table add a page when the last page has no room for them (always
// when the rows fill whole pages). The surface's font size is restored.
int CountPagesDown(QSqlDatabase& db, const QString& tableName, double fontSize,
    bool footnotesOnEachPage, const PrintArea& area, const ColumnWidthTable& widths,
    double pagesAcross, DrawingSurface& surface);

// The arithmetic of CountPagesDown once the table is measured (lengths in one
// unit): the body runs from top + titleHeight + (headerRows + 7/12 - 1) lines
// (headerRows + 1 being the layout's upper row bound) to bottom - 3.2 lines,
// less the footnotes when they go on each page.
int PagesDown(double top, double bottom, double titleHeight, int upperRow, double lineHeight,
    double footnoteHeight, qint64 rowCount, bool footnotesOnEachPage);

} // namespace TablePagination
