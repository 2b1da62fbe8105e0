// Textsize: font fitting on a drawing surface.
#include "Textsize.h"

#include "DrawingSurface.h"

#include <cmath>

namespace Textsize {

double FitTextToBox(
    DrawingSurface& target, const QString& text, double width, double height, bool keep)
{
    const Surface::Font entry = target.font();
    const double floor = target.isPrinter() ? 0.2 : 2.0;
    const double smallFontsBelow = 7.0;
    double size = target.fontSize();
    bool switched = false;
    for (int pass = 0; pass < 2; ++pass) {
        const double limit = std::fabs(pass == 0 ? width : height);
        auto extent = [&] {
            return std::fabs(pass == 0 ? target.textWidth(text) : target.textHeight(text));
        };
        while (extent() > limit && size > floor) {
            size = target.fontSize() <= floor ? floor : size * 0.95;
            if (!target.isPrinter() && !switched && size < smallFontsBelow) {
                target.setFontName(QStringLiteral("Small Fonts"));
                target.setFontBold(false);
                switched = true;
            }
            target.setFontSize(size);
        }
    }
    if (!keep) {
        target.setFontSize(entry.size);
        if (switched) {
            target.setFontName(entry.name);
            target.setFontBold(entry.bold);
        }
    }
    return size;
}

} // namespace Textsize
