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
[[nodiscard]] double perPixelX();
[[nodiscard]] double perPixelY();

// Twips to whole pixels (nearest) and back.
[[nodiscard]] int toPixelsX(double twips);
[[nodiscard]] int toPixelsY(double twips);
[[nodiscard]] double fromPixelsX(int pixels);
[[nodiscard]] double fromPixelsY(int pixels);

[[nodiscard]] QSize toPixels(double widthTwips, double heightTwips);
[[nodiscard]] QRect toPixels(double left, double top, double width, double height);

// The primary screen's available size in twips (the area a window may use).
[[nodiscard]] double screenWidth();
[[nodiscard]] double screenHeight();
// The primary screen's whole size in twips; empty when there is no screen.
[[nodiscard]] QSizeF screenSize();

} // namespace Twips
