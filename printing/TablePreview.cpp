// TablePreview: sheet placement and page schematics of the table print preview.
#include "printing/TablePreview.h"

#include "app/StringUtils.h"
#include "platform/DrawingSurface.h"

#include <cmath>

namespace TablePreview {

// Portrait (0) and any other orientation each have fixed rectangles, and sheet i lies 1860·i twips
// to the right. With 1.375 across sheets 0 and 1 show, with 2.5 all three show, and with 4 only
// sheets 0 and 2 show.
std::array<Sheet, 3> LayoutPages(int orientation, double pagesAcross)
{
    std::array<Sheet, 3> sheets;
    const QRect image
        = orientation == 0 ? QRect(580, 282, 1272, 1692) : QRect(370, 512, 1692, 1272);
    const QRect page = orientation == 0 ? QRect(710, 402, 970, 1435) : QRect(490, 652, 1435, 990);
    for (int i = 0; i < 3; ++i) {
        sheets[i].image = image.translated(1860 * i, 0);
        sheets[i].page = page.translated(1860 * i, 0);
    }
    sheets[0].visible = true;
    sheets[1].visible = pagesAcross > 1 && pagesAcross <= 3;
    sheets[2].visible = pagesAcross > 2;
    return sheets;
}

void DrawTablePage(DrawingSurface& surface, int index, double pagesAcross, bool repeatFirstColumn,
    int pagePosition, double firstColumnShare, bool willPrint, int orientation)
{
    surface.setScaleMode(Surface::ScaleMode::Twips);
    const double pw = surface.width();
    const double ph = surface.height();
    const auto round = [](double value) { return StringUtils::RoundHalfEven(value); };
    // The table area's left edge, full width, top and height, each a rounded share of the surface.
    const double L = round((orientation == 0 ? 0.05 : 0.04) * pw);
    const double W0 = round((orientation == 0 ? 0.93 : 0.9) * pw);
    const double T = round((orientation == 0 ? 0.1 : 0.13) * ph);
    const double H = round((orientation == 0 ? 0.8 : 0.72) * ph);
    surface.setBackColor(0xFFFFFF);
    surface.clear();

    // The sheet of a last page across that the table fills only in part.
    const double whole = std::floor(pagesAcross);
    // The sheet whose index equals the whole part holds the last page, and above three across
    // sheet 2 stands for it. For 1.375 sheet 1 draws 0.375 of W0; for 4.5 sheet 2 draws half of
    // it.
    const bool partial
        = pagesAcross != whole && (index == int(whole) || (index == 2 && pagesAcross > 3));
    const double W = partial ? round((pagesAcross - whole) * W0) : W0;
    if (willPrint)
        surface.filledBox(L, T, L + W, T + H, Surface::rgb(0xC0, 0xC0, 0xC0));
    surface.box(L, T, L + W, T + H, 0);
    if (repeatFirstColumn) {
        // The band takes its share of the full width W0, matching a share of the whole printable
        // width.
        const double right = L + W0 * firstColumnShare;
        if (willPrint)
            surface.filledBox(L, T, right, T + H, 0);
        else
            surface.box(L, T, right, T + H, 0);
    }

    Surface::Font font = surface.font();
    font.name = QStringLiteral("Small Fonts");
    font.size = 6;
    font.bold = false;
    surface.setFont(font);
    surface.setForeColor(0);
    const double h = surface.textHeight(QStringLiteral("X"));
    const double w = surface.textWidth(QStringLiteral("#"));
    if (pagePosition >= 0 && pagePosition <= 5) {
        // Positions 0 and 3 sit at the left, 1 and 4 at the right, and 2 and 5 centred; 0 to 2 go
        // at the bottom and 3 to 5 at the top.
        const double x = pagePosition == 0 || pagePosition == 3 ? L
            : pagePosition == 1 || pagePosition == 4            ? L + W0 - w
                                                                : pw / 2 - w / 2;
        surface.setCurrentX(x);
        surface.setCurrentY(pagePosition <= 2 ? ph - h : 0);
        surface.print(QStringLiteral("#"));
    }
    // When the number sits at the top left (position 3), the heading moves to the right edge so
    // the two do not meet.
    surface.setCurrentX(
        pagePosition == 3 ? L + W0 - surface.textWidth(QStringLiteral("Study")) : L);
    surface.setCurrentY(0);
    surface.print(QStringLiteral("Study"));
}

} // namespace TablePreview
