// LegendEntries: the rows of a result graph's legend (a caption and a sample
// of how the item is drawn, in the item's colour), the centres of equal slots,
// the widest legend caption, the marker of a named series, and the marker of
// one data value at its place on the value axis.
#pragma once

#include <QString>

class DrawingSurface;
struct GraphRecord;

namespace RenderGraph {

// One legend row in the surface's user units; top is the row's upper edge on a
// surface whose vertical axis runs downwards.
struct LegendRect {
    float Left = 0;
    float Top = 0;
    float Width = 0;
    float Height = 0;
};

// The sample drawn after a caption.
enum LegendEntryStyle : int {
    MarkerSample = 0,       // one marker
    MarkerLineMarker = 1,   // marker, solid line, marker
    LineSample = 2,         // solid line
    DottedLine = 3,         // dotted line
    MarkerDottedMarker = 4, // marker, dotted line, marker
    BandSample = 5,         // a box two thirds of the row high
    BoxSample = 6,          // a box as high as the row
    // 7 and above: the caption alone
};

// Draws one legend row. With captionFirst off the marker comes first and the
// caption after it (at the right edge when alignRight); the style is not used.
// With captionFirst on the caption starts at the left edge and the sample of
// the style follows it. swatch forces style 0 with code 100 (a colour box).
// caption2, when not empty, goes on the next text line under the caption's
// start. The text position is left where the drawing ended; a changed draw
// style is set back to solid.
void DrawLegendEntry(DrawingSurface& target, const LegendRect& rect, bool alignRight,
    bool captionFirst, const QString& caption, const QString& caption2, qint32 colour, int code,
    int style, bool swatch);

// The centre of the i-th of n equal slots along an extent from start:
// start + extent x (i - 0.5) / n (i and n need not be whole).
[[nodiscard]] float SlotCenter(float start, float extent, float i, float n);

// The caption of the record's legend with the greatest text width on the
// target (the first of equal widths; empty when all are empty). For the
// standards kinds with a limit type it sets the record's BandLabel to the
// confidence text followed by the limit type, as the legend shows it.
[[nodiscard]] QString LongestLegendCaption(
    const DrawingSurface& target, GraphRecord& record, bool includeUserLimit);

// The marker code of the first series whose label equals name (blanks and
// case ignored), else fallback (also for a blank name).
[[nodiscard]] int SymbolForLabel(const GraphRecord& record, const QString& name, int fallback);

// Draws the marker of one data value (sum / count when count >= 1, else value)
// at x and its place on the record's value axis; sizeIndex 1 to 9 picks the
// size 0.01 x 0.333 ... 3. The text position is as it was.
void DrawValueMarker(const GraphRecord& record, int code, DrawingSurface& target, float x,
    float sum, int count, float value, qint32 colour, float multiplier, int sizeIndex);

} // namespace RenderGraph
