// RenderRules (TimeSeriesBase): the font and pen rules every part of a plot's
// drawing follows.
//
// Small fonts: a fitted size below 7 points on a screen surface switches the
// face to "Small Fonts" (not bold); the printer keeps its face at any size.
// Where no "Small Fonts" face is installed (Linux as a rule) the font system
// puts a scalable face in its place, so the text stays legible and still
// measures as fitted.
//
// Scalable faces: a vertical axis title runs upwards when the surface's face
// is scalable and is stacked one character per line otherwise. The test is a
// seam: by default GraphicsUtils::IsTrueTypeFont of the surface's face.
#pragma once

#include <functional>

class DrawingSurface;

namespace TimeSeriesBase {

// Applies a fitted size: "Small Fonts" below 7 points on a non-printer.
void SmallFontsRule(DrawingSurface& target, double size);

// The widened pen of a line-width factor above 1: (factor + 1) / 2 * 5 pixels,
// halves to even (2 gives 8, 3 gives 10, 4 gives 12); 0 for factors up to 1.
[[nodiscard]] int WidenedPenWidth(int lineWidthFactor);

// Runs draw with the pen widened for the factor (when above 1), then puts the
// width back.
void WithWidenedPen(DrawingSurface& target, int lineWidthFactor, const std::function<void()>& draw);

// Whether the surface's current face is scalable; an empty function restores
// the default test.
[[nodiscard]] bool SurfaceFontIsScalable(const DrawingSurface& target);
void SetScalableFontTest(std::function<bool(const DrawingSurface&)> test);

} // namespace TimeSeriesBase
