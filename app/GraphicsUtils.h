// GraphicsUtils: turned text and the size of a surface's drawing units in
// twips (1440 to the inch).
//
// Any font turns: Qt rotates outline and bitmap faces alike, so no rotatable
// face has to be chosen before turned text is drawn. IsTrueTypeFont still tells
// a scalable face from a bitmap one for callers that care how text will look.
#pragma once

#include <QSizeF>
#include <QString>

#include <functional>

class DrawingSurface;

namespace GraphicsUtils {

// Draws text in the surface's font and fore colour, turned angle degrees
// anticlockwise about its start at device pixel (x, y); any angle, negative
// and beyond 360 included. The current position does not move.
void DrawRotatedText(DrawingSurface& surface, const QString& text, double angle, int x, int y);

// True when the face a font name resolves to is scalable (an outline font).
[[nodiscard]] bool IsTrueTypeFont(const QString& fontName);
[[nodiscard]] bool IsTrueTypeFont(const DrawingSurface& surface); // the surface's font

// Twips per unit of a scale mode: 2 points 20, 4 characters 120 across and
// 240 down, 5 inches 1440, 6 millimetres 56.7, 7 centimetres 567, 3 pixels the
// printer's twips per pixel (whatever surface is measured), any other mode
// (0 user, 1 twips) 1.
[[nodiscard]] double TwipsPerUnitX(int scaleMode);
[[nodiscard]] double TwipsPerUnitY(int scaleMode);

// The program's printer's twips per pixel, across and down. The printer layer
// installs it; until then, and after an empty function, the printer is taken
// to be the PDF printer at its 1200 dots per inch (1.2 twips a pixel).
void SetPrinterTwipsPerPixel(std::function<QSizeF()> source);

} // namespace GraphicsUtils
