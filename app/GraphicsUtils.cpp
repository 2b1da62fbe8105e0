// GraphicsUtils: turned text, scalable faces and twips per unit.
#include "app/GraphicsUtils.h"

#include "platform/DrawingSurface.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>

namespace GraphicsUtils {

namespace {

// A function-local static, so the source exists before its first use and one copy is shared:
// SetPrinterTwipsPerPixel writes it and printerTwipsPerPixel reads it.
std::function<QSizeF()>& printerSource()
{
    static std::function<QSizeF()> source;
    return source;
}

[[nodiscard]] QSizeF printerTwipsPerPixel()
{
    if (printerSource())
        return printerSource()();
    constexpr double PdfDotsPerInch = 1200;
    return {1440 / PdfDotsPerInch, 1440 / PdfDotsPerInch};
}

// across chooses the horizontal figure. Only modes 3 and 4 differ by direction; mode 4, for
// example, gives 120 across and 240 down. Every unlisted mode gives 1.
[[nodiscard]] double twipsPerUnit(int scaleMode, bool across)
{
    switch (scaleMode) {
    case 2:
        return 20;
    case 3: {
        const QSizeF pixel = printerTwipsPerPixel();
        return across ? pixel.width() : pixel.height();
    }
    case 4:
        return across ? 120 : 240;
    case 5:
        return 1440;
    case 6:
        return 56.7;
    case 7:
        return 567;
    default:
        return 1;
    }
}

} // namespace

void DrawRotatedText(DrawingSurface& surface, const QString& text, double angle, int x, int y)
{
    surface.printRotated(text, angle, x, y);
}

bool IsTrueTypeFont(const QString& fontName)
{
    const QFontInfo face {QFont(fontName)};
    return QFontDatabase::isScalable(face.family(), QFontDatabase::styleString(face));
}

bool IsTrueTypeFont(const DrawingSurface& surface)
{
    return IsTrueTypeFont(surface.fontName());
}

double TwipsPerUnitX(int scaleMode)
{
    return twipsPerUnit(scaleMode, true);
}

double TwipsPerUnitY(int scaleMode)
{
    return twipsPerUnit(scaleMode, false);
}

void SetPrinterTwipsPerPixel(std::function<QSizeF()> source)
{
    printerSource() = std::move(source);
}

} // namespace GraphicsUtils
