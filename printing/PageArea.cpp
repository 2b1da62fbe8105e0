// PageArea: page geometry on the printer.
#include "printing/PageArea.h"

#include "platform/DrawingSurface.h"
#include "platform/PrintDevice.h"

#include <cmath>

namespace Print {

namespace {

// Unprintable offsets along each axis, in the paper size's units, which the margin arithmetic
// below treats as twips (1440 an inch).
struct Offsets {
    double x = 0, y = 0;
};

// The printable area is taken to be centred on the paper, so each offset is half the difference in
// size. For example, paper 12240 wide with a surface 11760 wide gives x 240.
[[nodiscard]] Offsets unprintableOffsets(PrintDevice& printer)
{
    const QSizeF paper = printer.paperSize();
    DrawingSurface& s = printer.surface();
    return {(paper.width() - s.width()) / 2.0, (paper.height() - s.height()) / 2.0};
}

// Each margin, turned into twips and less the offset, is taken as a fraction of the paper extent
// and applied to the target extent w or h from the origin x0 or y0. For example, a 1-inch left
// margin with offset 240 on paper 12240 is 1200/12240 ≈ 0.098, so w 11760 gives left ≈ 1153 + x0.
// A negative h, as with an upward axis, flips top and bottom with no extra case.
[[nodiscard]] PageArea areaIn(
    const PageMargins& m, double w, double h, double x0, double y0, double pw, double ph, Offsets o)
{
    PageArea area;
    area.left = w * ((m.left * 1440.0 - o.x) / pw) + x0;
    area.right = w * (1.0 - (m.right * 1440.0 - o.x) / pw) + x0;
    area.top = h * ((m.top * 1440.0 - o.y) / ph) + y0;
    area.bottom = h * (1.0 - (m.bottom * 1440.0 - o.y) / ph) + y0;
    return area;
}

} // namespace

// The scale extents and origin make the result come out in whatever system the surface uses now.
PageArea PageAreaFromMargins(PrintDevice& printer, const PageMargins& margins)
{
    DrawingSurface& s = printer.surface();
    const QSizeF paper = printer.paperSize();
    return areaIn(margins, s.scaleWidth(), s.scaleHeight(), s.scaleLeft(), s.scaleTop(),
        paper.width(), paper.height(), unprintableOffsets(printer));
}

// The surface's own width and height with origin 0 give twips from the printable area's top-left
// corner.
PageArea PageAreaInTwips(
    PrintDevice& printer, const PageMargins& margins, double& offsetX, double& offsetY)
{
    DrawingSurface& s = printer.surface();
    const QSizeF paper = printer.paperSize();
    const Offsets o = unprintableOffsets(printer);
    offsetX = o.x;
    offsetY = o.y;
    return areaIn(margins, s.width(), s.height(), 0, 0, paper.width(), paper.height(), o);
}

void SetGraphGridScale(PrintDevice& printer, double yTop, double xLeft, double xRight,
    double yBottom, int across, int down, double gapX, double gapY, const PageMargins& margins,
    double titleBottom)
{
    // The grid's extent in graph units is the cells plus the gaps between them. For example, 2
    // across with cells 1.618 wide and gap 0.15 gives 3.386. A downward y range with a negative
    // gapY makes totalHeight negative.
    const double totalWidth = std::abs(gapX) * (across - 1) + (xRight - xLeft) * across;
    const double totalHeight = gapY * (down - 1) + (yBottom - yTop) * down;

    DrawingSurface& s = printer.surface();
    // Twips make the text heights and PageAreaInTwips agree. The font size is put back after the
    // 10-point measurement, so the caller's size survives.
    s.setScaleMode(Surface::ScaleMode::Twips);
    const double size = s.fontSize();
    s.setFontSize(10);
    const double hP = s.textHeight(QStringLiteral("P"));
    const double hA = s.textHeight(QStringLiteral("A"));
    s.setFontSize(size);

    double offsetX = 0, offsetY = 0;
    const PageArea area = PageAreaInTwips(printer, margins, offsetX, offsetY);
    const double L = margins.left * 1440.0 - offsetX;
    const double R = margins.right * 1440.0 - offsetX;
    const double B = margins.bottom * 1440.0 - offsetY;
    // With a title block, the top reserve runs from titleBottom less the offset and one 10-point
    // line, instead of from the top margin.
    const double T = titleBottom > 0 ? titleBottom - offsetY - hA : margins.top * 1440.0 - offsetY;

    const double usableWidth = area.right - area.left;
    const double usableHeight = titleBottom > 0
        ? std::abs(titleBottom - area.bottom) - hP
        : std::abs(area.top - area.bottom - titleBottom) - (hA + hP);

    // The twip margins are converted to graph units by the ratio of grid extent to usable extent.
    // A negative totalHeight carries its sign into topG and bottomG, so the resulting scale has an
    // upward axis.
    const double leftG = L * totalWidth / usableWidth;
    const double rightG = R * totalWidth / usableWidth;
    const double topG = (T + hA) * totalHeight / usableHeight;
    const double bottomG = (B + hP) * totalHeight / usableHeight;

    const double width = rightG + totalWidth + leftG;
    const double height = bottomG + totalHeight + topG;
    const double left = xLeft - leftG;
    const double top = yTop - topG;
    s.scale(left, top, left + width, top + height);
}

} // namespace Print
