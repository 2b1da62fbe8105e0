// Viewers: the miniature printed page.
#include "printing/Viewers.h"

#include "app/StringUtils.h"
#include "platform/DrawingSurface.h"

namespace Viewers {

namespace {

// Rounds a length to whole twips with halves going to even, so 2.5 becomes 2 and 3.5 becomes 4,
// which keeps every cell edge on a whole twip.
[[nodiscard]] double whole(double twips)
{
    return StringUtils::RoundHalfEven(twips);
}

} // namespace

void DrawPagePreview(
    DrawingSurface& p, int down, int across, bool portrait, bool pageNumbers, int pagePosition)
{
    p.setScaleMode(Surface::ScaleMode::Twips);
    const double W = p.scaleWidth();
    const double H = p.scaleHeight();
    const double x0 = whole((portrait ? 0.05 : 0.04) * W);
    const double y0 = whole((portrait ? 0.10 : 0.13) * H);
    double gapX = 0, cellW = 0, gapY = 0, cellH = 0;
    // With several columns, 8% of the width is shared out as gaps. Portrait with W 12000 and
    // across 3 gives gapX 480, cellW 3400 and x0 600, so the right edge is 600 + 2×480 + 3×3400 =
    // 11760.
    if (across > 1) {
        gapX = whole(0.08 * W / (across - 1));
        cellW = whole((portrait ? 0.85 : 0.82) * W / across);
    } else {
        cellW = whole((portrait ? 0.93 : 0.90) * W);
    }
    if (down > 1) {
        gapY = whole(0.08 * H / (down - 1));
        cellH = whole((portrait ? 0.72 : 0.64) * H / down);
    } else {
        cellH = whole((portrait ? 0.80 : 0.72) * H);
    }
    // Position -1 falls to the default case below, so no "#" is drawn.
    if (!pageNumbers)
        pagePosition = -1;

    p.clear();
    const qint32 grey = Surface::rgb(0xC0, 0xC0, 0xC0);
    for (int r = 1; r <= down; ++r) {
        for (int c = 1; c <= across; ++c) {
            const double x = x0 + (c - 1) * gapX + (c - 1) * cellW;
            const double y = y0 + (r - 1) * gapY + (r - 1) * cellH;
            p.filledBox(x, y, x + cellW, y + cellH, grey);
            // The filled box is drawn first, then the fill is made transparent so that the second
            // box adds only the black outline over the grey.
            p.setFillStyle(Surface::FillStyle::Transparent);
            p.box(x, y, x + cellW, y + cellH, 0);
        }
    }
    p.setFontName(QStringLiteral("Small Fonts"));
    p.setFontSize(6);
    p.setFontBold(false);
    const double right = x0 + (across - 1) * gapX + across * cellW;
    const double hash = p.textWidth(QStringLiteral("#"));
    const double lineHeight = p.textHeight(QStringLiteral("X"));
    bool mark = true;
    switch (pagePosition) {
    case 0:
        p.setCurrentX(x0);
        p.setCurrentY(H - lineHeight);
        break;
    case 1:
        p.setCurrentX(right - hash);
        p.setCurrentY(H - lineHeight);
        break;
    case 2:
        p.setCurrentX(W / 2 - hash / 2);
        p.setCurrentY(H - lineHeight);
        break;
    case 3:
        p.setCurrentX(x0);
        p.setCurrentY(0);
        break;
    case 4:
        p.setCurrentX(right - hash);
        p.setCurrentY(0);
        break;
    case 5:
        p.setCurrentX(W / 2 - hash / 2);
        p.setCurrentY(0);
        break;
    default:
        mark = false;
        break;
    }
    if (mark)
        p.print(QStringLiteral("#"));
    // At position 3 the number takes the top left corner, so "Study" moves right until its last
    // letter ends at the right edge of the last cell column.
    p.setCurrentX(pagePosition == 3 ? right - p.textWidth(QStringLiteral("Study")) : x0);
    p.setCurrentY(0);
    p.print(QStringLiteral("Study"));
}

} // namespace Viewers
