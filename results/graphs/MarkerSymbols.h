// MarkerSymbols: the marker drawn centred on a point (data points, legend
// samples, the symbol dialog's cells, the time-series window's points) on any
// drawing surface.
//
// Marker code (16-bit): -1 no marker; 0 and every value below -1 the plain
// circle, size unchanged; a positive code holds the shape number 0 to 255 in
// its low byte and a size class in its high byte (classes 1 to 9 multiply the
// size by 0.333, 0.5, 0.667, 0.8, 1, 1.25, 1.5, 2, 3; others leave it).
// Shapes 1 to 79 and 100 (a filled square with a black border two pixels
// wide) have their own drawing; every other shape number is the plain circle.
//
// Geometry: s is the half-size in horizontal user units, r the vertical ratio
// (1 on a twips surface, else Width x ScaleHeight / (Height x ScaleWidth),
// negative on an upward axis); a vertex (a, b) is the user point
// (x + a s, y - b r s), so b > 0 is above the centre whichever way the axis
// runs. Circles take their radius in horizontal units. Polygon vertices go
// through ScalePoint to whole device pixels.
#pragma once

#include <QPoint>

class DrawingSurface;

namespace RenderGraph {

// Draws a marker of half-size size (before the size class) at (x, y) in the
// colour. The surface's fill colour, fore colour and fill style are as they
// were afterwards; its coordinate system is applied again as a user scale
// from single-precision copies of its four numbers (a twips surface comes back
// in user mode with the same numbers). A surface without extent draws nothing
// and is left untouched.
void DrawSymbol(DrawingSurface& target, double x, double y, int code, qint32 colour, float size);

// A user point to device pixels: (x - left) x deviceWidth / width + deviceLeft
// and the same for y, each rounded to the nearest whole pixel, a half to the
// even neighbour (2.5 gives 2, 3.5 gives 4).
[[nodiscard]] QPoint ScalePoint(double x, double y, double left, double width, double top,
    double height, double deviceLeft, double deviceWidth, double deviceTop, double deviceHeight);

} // namespace RenderGraph
