// Twips: the program's window measures. Positions and sizes are kept and stored
// in twips (1440 to the inch); on the screen one pixel is 1440 / logical DPI
// twips (15 at 96 DPI). Every conversion between the two goes through here.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QSizeF>

namespace Twips {

// Twips per inch.
inline constexpr double PerInch = 1440.0;

// Screen twips per pixel, horizontally and vertically, from the primary
// screen's logical DPI; 15 when there is no screen.
double perPixelX();
double perPixelY();

// Twips to whole pixels (nearest) and back.
int toPixelsX(double twips);
int toPixelsY(double twips);
double fromPixelsX(int pixels);
double fromPixelsY(int pixels);

QSize toPixels(double widthTwips, double heightTwips);
QRect toPixels(double left, double top, double width, double height);

// The primary screen's available size in twips (the area a window may use).
double screenWidth();
double screenHeight();
// The primary screen's whole size in twips; empty when there is no screen.
QSizeF screenSize();

} // namespace Twips
