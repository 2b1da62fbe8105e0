// RenderRules: small fonts, widened pens and the scalable-face seam.
#include "timeseries/render/RenderRules.h"

#include "app/GraphicsUtils.h"
#include "app/StringUtils.h"
#include "platform/DrawingSurface.h"

namespace TimeSeriesBase {

namespace {

// A function-local static, so SetScalableFontTest replaces the very test that
// SurfaceFontIsScalable reads; it starts empty.
std::function<bool(const DrawingSurface&)>& scalableTest()
{
    static std::function<bool(const DrawingSurface&)> test;
    return test;
}

} // namespace

void SmallFontsRule(DrawingSurface& target, double size)
{
    if (size < 7 && !target.isPrinter()) {
        target.setFontName(QStringLiteral("Small Fonts"));
        target.setFontSize(size);
        target.setFontBold(false);
    }
    // Set on every path: on a printer, or at 7 points and above, this is the only size call and
    // the face is left as it was.
    target.setFontSize(size);
}

int WidenedPenWidth(int lineWidthFactor)
{
    if (lineWidthFactor <= 1)
        return 0;
    // The half-to-even rounding matters on odd factors: 6 gives 3.5 * 5 = 17.5, which rounds to
    // 18, and 5 gives 15.
    return int(StringUtils::RoundHalfEven((lineWidthFactor + 1) / 2.0 * 5));
}

void WithWidenedPen(DrawingSurface& target, int lineWidthFactor, const std::function<void()>& draw)
{
    if (lineWidthFactor <= 1) {
        draw();
        return;
    }
    // The width at entry is put back after draw, so callers see no change in draw width.
    const int kept = target.drawWidth();
    target.setDrawWidth(WidenedPenWidth(lineWidthFactor));
    draw();
    target.setDrawWidth(kept);
}

bool SurfaceFontIsScalable(const DrawingSurface& target)
{
    const auto& test = scalableTest();
    // An empty test falls back to the TrueType check of the surface's face.
    return test ? test(target) : GraphicsUtils::IsTrueTypeFont(target);
}

void SetScalableFontTest(std::function<bool(const DrawingSurface&)> test)
{
    scalableTest() = std::move(test);
}

} // namespace TimeSeriesBase
