// PageArea: paper margins turned into coordinates on the printer: the page
// area inside the margins in the printer's present coordinate system or in
// twips, and the coordinate system of a page of graphs, in which a grid of
// cells drawn in graph units fills the page inside its margins.
//
// Margins are inches from each edge of the paper. The printable area is taken
// to lie centred on the paper, so the unprintable offsets are half the
// difference between paper and printable size. The margin less the offset is
// taken as a fraction of the whole paper and applied to the printable extent;
// the areas are not corrected for the difference between the two.
#pragma once

class PrintDevice;

// Inches, each from its own edge of the paper.
struct PageMargins {
    double top = 0;    // from the top edge
    double bottom = 0; // from the bottom edge
    double left = 0;   // from the left edge
    double right = 0;  // from the right edge
};

// A rectangle in one coordinate system; with an upward vertical axis top is
// greater than bottom.
struct PageArea {
    double top = 0;
    double bottom = 0;
    double left = 0;
    double right = 0;
};

namespace Print {

// The area inside the margins in the printer surface's present system, which
// is left as it was.
[[nodiscard]] PageArea PageAreaFromMargins(PrintDevice& printer, const PageMargins& margins);

// The same area in twips from the top-left corner of the printable area, and
// the unprintable offsets in twips; the present system is left as it was.
[[nodiscard]] PageArea PageAreaInTwips(
    PrintDevice& printer, const PageMargins& margins, double& offsetX, double& offsetY);

// Puts the printer surface into a system in graph units in which across by
// down cells of (xLeft..xRight, yTop..yBottom), gapX (used as its absolute
// value) and gapY (with its sign) apart, fill the page inside the margins,
// leaving one 10-point line below the grid and, without a title block
// (titleBottom <= 0), one above it; with a title block the grid starts at
// titleBottom (twips from the top of the printable area). Margins that leave
// no room are the caller's to refuse.
void SetGraphGridScale(PrintDevice& printer, double yTop, double xLeft, double xRight,
    double yBottom, int across, int down, double gapX, double gapY, const PageMargins& margins,
    double titleBottom);

} // namespace Print
