// TablePagination: how a result table's columns split into page columns that
// each fit the printable width (the first column may be repeated on every page
// column after the first). ColumnsThatFit is shared with the page printing;
// CountPagesAcross gives the print dialog's preview its page columns.
#pragma once

#include "printing/TableMeasure.h"

namespace TablePagination {

// The columns of one page column from firstColumn: lastColumn is the last
// column placed, and the answer the total width of the page column (with the
// repeated column 2 counted when firstColumn > 2 and repeatFirstColumn). A
// first column wider than available stands alone. A call whose firstColumn
// does not exceed the upper bound places at least one column.
[[nodiscard]] double ColumnsThatFit(bool repeatFirstColumn, const ColumnWidthTable& widths,
    int firstColumn, int& lastColumn, double available);

// Pages across: the whole page columns before the last plus the last one's
// width as a share of the printable width (1.375 for 3000, 3000, 3000 in
// 8000). firstColumnShare is column 2's width as a share of the printable
// width. No table columns (upper bound below 2) or no printable width: 0.
[[nodiscard]] double CountPagesAcross(bool repeatFirstColumn, const ColumnWidthTable& widths,
    const PrintArea& area, double& firstColumnShare);

} // namespace TablePagination
