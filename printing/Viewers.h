// Viewers: the miniature printed page of the graph print dialog: a grey cell
// for every graph of the page layout, "#" where the page number prints and
// "Study" where the heading prints. Schematic: no graph is drawn. Lengths are
// whole twips of the surface (halves rounded to even).
#pragma once

class DrawingSurface;

namespace Viewers {

// Clears the surface (put in twips) and draws the page: down × across cells,
// portrait or landscape proportions, the number mark at pagePosition 0-5 when
// pageNumbers.
void DrawPagePreview(DrawingSurface& picture, int down, int across, bool portrait, bool pageNumbers,
    int pagePosition);

} // namespace Viewers
