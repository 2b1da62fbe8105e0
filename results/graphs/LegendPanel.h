// LegendPanel: the legend beside a result graph. Rows are equal slots of the
// legend box, numbered from 1 at the top; the entries of an intra-drug graph
// sit in rows n - 3 to n - 1 (background time, the data, the limit), those of
// an inter-drug graph in rows n - 4 to n - 1 (background time, the data,
// "Overall Rate", "Limit"), with the user-limit entry above them when asked;
// row n stays empty. The font is fitted to the widest of the legend captions
// and the series labels (which are not entries themselves). Graph-file kinds
// this program never writes get no entries.
#pragma once

#include "results/graphs/GraphDrawing.h"

class DrawingSurface;
struct GraphColourTable;
struct GraphRecord;

namespace RenderGraph {

// Draws the legend of graph into area (width or height 0: the whole surface,
// which is cleared unless it is a printer, and area then holds its scale; a
// given area gets an outline). legendRows is the reader's count (at least 1);
// on a printer it loses one row above 13 unless the user limit is shown.
// colourKey draws every entry as a square swatch of its colour, taken from
// colours. The record is not changed for the kinds this program writes.
void DrawLegend(DrawingSurface& target, GraphRecord& graph, const GraphColourTable& colours,
    int legendRows, bool showUserLimit, GraphArea& area, bool colourKey);

// How far, in rows, two text lines overflow one of rows slots of the surface's
// height: (2 x text height - slot) / slot, 0 when they fit.
[[nodiscard]] float LegendRowHeight(const DrawingSurface& target, float rows);

} // namespace RenderGraph
