// TablePagination: the page columns of a result table.
#include "printing/TablePagination.h"

namespace TablePagination {

double ColumnsThatFit(bool repeatFirstColumn, const ColumnWidthTable& widths, int firstColumn,
    int& lastColumn, double available)
{
    const int upper = widths.upper();
    // Stays the upper bound when every remaining column fits, or when firstColumn already passes
    // it.
    lastColumn = upper;
    double total = firstColumn > 2 && repeatFirstColumn ? widths.columnWidth(2) : 0;
    // Adds widths from firstColumn until the next would pass available. For widths 3000, 3000 and
    // 3000 at columns 2 to 4 in 8000 from column 2, the totals are 3000 and 6000, then 9000 passes
    // 8000, so lastColumn is 3 and the answer is 6000.
    for (int c = firstColumn; c <= upper; ++c) {
        const double width = widths.columnWidth(c);
        if (total + width > available) {
            if (c != firstColumn) {
                lastColumn = c - 1;
            } else {
                lastColumn = c;
                // A lone over-wide column counts only its own width, without the repeated column
                // 2.
                total = width;
            }
            break;
        }
        total += width;
    }
    return total;
}

double CountPagesAcross(bool repeatFirstColumn, const ColumnWidthTable& widths,
    const PrintArea& area, double& firstColumnShare)
{
    const double available = area.right - area.left;
    const int upper = widths.upper();
    if (available <= 0 || upper < 2) {
        firstColumnShare = 0;
        return 0;
    }
    firstColumnShare = widths.columnWidth(2) / available;
    int pages = 0;
    int last = 1;
    double total = 0;
    do {
        // With the repeat on, the second pass of the header's example counts 3000 + 3000, which
        // gives 1.75 pages across.
        total = ColumnsThatFit(repeatFirstColumn, widths, last + 1, last, available);
        if (last < upper)
            ++pages;
    } while (last < upper);
    return pages + total / available;
}

} // namespace TablePagination
