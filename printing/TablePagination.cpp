// TablePagination: page columns and page rows of a result table.
#include "printing/TablePagination.h"

#include "app/StringUtils.h"
#include "platform/DrawingSurface.h"

#include <cmath>

namespace TablePagination {

double ColumnsThatFit(bool repeatFirstColumn, const ColumnWidthTable& widths, int firstColumn,
    int& lastColumn, double available)
{
    const int upper = widths.upper();
    lastColumn = upper;
    double total = firstColumn > 2 && repeatFirstColumn ? widths.columnWidth(2) : 0;
    for (int c = firstColumn; c <= upper; ++c) {
        const double width = widths.columnWidth(c);
        if (total + width > available) {
            if (c != firstColumn) {
                lastColumn = c - 1;
            } else {
                lastColumn = c;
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
        total = ColumnsThatFit(repeatFirstColumn, widths, last + 1, last, available);
        if (last < upper)
            ++pages;
    } while (last < upper);
    return pages + total / available;
}

int PagesDown(double top, double bottom, double titleHeight, int upperRow, double lineHeight,
    double footnoteHeight, qint64 rowCount, bool footnotesOnEachPage)
{
    const double bodyTop = top + titleHeight + (upperRow + 0.583333333 - 1) * lineHeight;
    double bodyBottom = bottom - 3.2 * lineHeight;
    if (footnotesOnEachPage)
        bodyBottom -= footnoteHeight;
    const double available = bodyBottom - bodyTop;
    double pages = 0;
    if (lineHeight > 0 && available >= lineHeight) {
        const double rowsPerPage = StringUtils::RoundHalfEven(available / lineHeight) + 2;
        pages = double(rowCount) / rowsPerPage;
        if (!footnotesOnEachPage) {
            if (pages == std::floor(pages)) {
                pages += 1;
            } else {
                const double whole = std::floor(pages);
                const double left
                    = (rowsPerPage - (double(rowCount) - whole * rowsPerPage)) * lineHeight;
                if (left <= footnoteHeight)
                    pages += 1;
            }
        }
        if (pages != std::floor(pages))
            pages = std::floor(pages + 1);
    }
    return std::max(1, int(std::min(pages, 2147483647.0)));
}

int CountPagesDown(QSqlDatabase& db, const QString& tableName, double fontSize,
    bool footnotesOnEachPage, const PrintArea& area, const ColumnWidthTable& widths,
    double pagesAcross, DrawingSurface& surface)
{
    double titleHeight = 0;
    double footnoteHeight = 0;
    qint64 rowCount = 0;
    TableMeasure::MeasureTableLength(db, tableName, fontSize * 1.4, fontSize, titleHeight,
        footnoteHeight, rowCount, area, pagesAcross, surface);
    const double remembered = surface.fontSize();
    surface.setFontSize(fontSize);
    const double lineHeight = surface.textHeight(QStringLiteral("X"));
    surface.setFontSize(10);
    const double furniture = std::abs(surface.textHeight(QStringLiteral("A")));
    surface.setFontSize(fontSize);
    const int pages = PagesDown(area.top + furniture, area.bottom - furniture, titleHeight,
        widths.headerCount + 1, lineHeight, footnoteHeight, rowCount, footnotesOnEachPage);
    surface.setFontSize(remembered);
    return pages;
}

} // namespace TablePagination
