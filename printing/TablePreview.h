// TablePreview: the miniature sheets of the table print dialog. Up to three
// sheets side by side, portrait or landscape, each with a schematic of the
// printed page: the area the table fills (grey when it prints, outlined only
// when it does not), a band for a repeated first column, "#" where the page
// number goes and "Study" where the page heading goes. Above three pages
// across the middle sheet gives way to the "n pages across..." caption.
// Positions are twips of the dialog (sheets) and of each page surface.
#pragma once

#include <QRect>

#include <array>

class DrawingSurface;

namespace TablePreview {

struct Sheet {
    bool visible = false;
    QRect image; // the sheet picture
    QRect page;  // the page surface laid on it
};

// The three sheets for an orientation (0 portrait, 1 landscape) and a
// number of pages across.
[[nodiscard]] std::array<Sheet, 3> LayoutPages(int orientation, double pagesAcross);

// Draws the schematic of sheet index on a page surface (in twips, cleared
// first). pagePosition -1 draws no page number.
void DrawTablePage(DrawingSurface& surface, int index, double pagesAcross, bool repeatFirstColumn,
    int pagePosition, double firstColumnShare, bool willPrint, int orientation);

} // namespace TablePreview
