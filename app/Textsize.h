// Textsize: shrinking a surface's font until a text fits a box.
#pragma once

#include <QString>

class DrawingSurface;

namespace Textsize {

// Fits text into width by height (user units, signs ignored) by shrinking the
// surface's font in steps of 5 %: first until the text is narrow enough, then
// until it is low enough, never below the floor (0.2 points on a printer, 2
// points elsewhere; a font already at or below the floor goes to the floor).
// Below 7 points on a screen surface the face becomes "Small Fonts" without
// bold, once. Returns the size reached (the size at entry when the text
// already fits). With keep the surface keeps the font reached; without it
// gets back its size and, when the face was switched, its face and bold.
//
// Fits are remembered per kind of surface, resolution, units, font, text and
// box, so fitting the same text again measures nothing and ends the same way.
double FitTextToBox(
    DrawingSurface& target, const QString& text, double width, double height, bool keep);
// Forgets the remembered fits (benchmarks start cold with it).
void ClearFitCache();

} // namespace Textsize
