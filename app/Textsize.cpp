// Textsize: font fitting on a drawing surface.
#include "app/Textsize.h"

#include "platform/DrawingSurface.h"

#include <QHash>
#include <QMutex>

#include <cmath>
#include <optional>
#include <typeinfo>

namespace Textsize {

namespace {

// Everything a fit depends on: how the surface measures (its kind, resolution
// and units), the font at entry, the text and the box.
struct FitKey {
    const std::type_info* kind;
    bool printer;
    double twipsX, twipsY; // twips per device pixel
    double unitsX, unitsY; // user units per device pixel
    Surface::Font font;
    QString text;
    double width, height; // absolute values

    bool operator==(const FitKey& o) const
    {
        return *kind == *o.kind && printer == o.printer && twipsX == o.twipsX && twipsY == o.twipsY
            && unitsX == o.unitsX && unitsY == o.unitsY && font.name == o.font.name
            && font.size == o.font.size && font.bold == o.font.bold && font.italic == o.font.italic
            && font.underline == o.font.underline && text == o.text && width == o.width
            && height == o.height;
    }
};

[[nodiscard]] size_t qHash(const FitKey& k, size_t seed = 0)
{
    return qHashMulti(seed, k.kind->hash_code(), k.printer, k.twipsX, k.unitsX, k.unitsY,
        k.font.name, k.font.size, k.font.bold, k.text, k.width, k.height);
}

struct FitResult {
    double size;   // the size reached
    bool switched; // the face became "Small Fonts"
};

// Pages are drawn again and again with the same titles and labels; a fit
// remembered per font, text and box skips every measurement the second time.
constexpr qsizetype CacheLimit = 20000;

QMutex cacheMutex;
QHash<FitKey, FitResult>& cache()
{
    static QHash<FitKey, FitResult> fits;
    return fits;
}

const QString SmallFonts = QStringLiteral("Small Fonts");

[[nodiscard]] FitResult fit(
    DrawingSurface& target, const QString& text, double width, double height)
{
    const double floor = target.isPrinter() ? 0.2 : 2.0;
    const double smallFontsBelow = 7.0;
    double size = target.fontSize();
    bool switched = false;
    for (int pass = 0; pass < 2; ++pass) {
        const double limit = pass == 0 ? width : height;
        auto extent = [&] {
            return std::fabs(pass == 0 ? target.textWidth(text) : target.textHeight(text));
        };
        while (extent() > limit && size > floor) {
            size = target.fontSize() <= floor ? floor : size * 0.95;
            if (!target.isPrinter() && !switched && size < smallFontsBelow) {
                target.setFontName(SmallFonts);
                target.setFontBold(false);
                switched = true;
            }
            target.setFontSize(size);
        }
    }
    return {size, switched};
}

} // namespace

double FitTextToBox(
    DrawingSurface& target, const QString& text, double width, double height, bool keep)
{
    const Surface::Font entry = target.font();
    const FitKey key {&typeid(target), target.isPrinter(), target.twipsPerPixelX(),
        target.twipsPerPixelY(), target.unitsPerPixelX(), target.unitsPerPixelY(), entry, text,
        std::fabs(width), std::fabs(height)};
    std::optional<FitResult> known;
    {
        QMutexLocker lock(&cacheMutex);
        const auto it = cache().constFind(key);
        if (it != cache().constEnd())
            known = *it;
    }
    FitResult result;
    if (known) {
        result = *known;
        if (keep) {
            target.setFontSize(result.size);
            if (result.switched) {
                target.setFontName(SmallFonts);
                target.setFontBold(false);
            }
        }
    } else {
        result = fit(target, text, key.width, key.height);
        QMutexLocker lock(&cacheMutex);
        if (cache().size() >= CacheLimit)
            cache().clear();
        cache().insert(key, result);
    }
    if (!keep) {
        target.setFontSize(entry.size);
        if (result.switched) {
            target.setFontName(entry.name);
            target.setFontBold(entry.bold);
        }
    }
    return result.size;
}

void ClearFitCache()
{
    QMutexLocker lock(&cacheMutex);
    cache().clear();
}

} // namespace Textsize
