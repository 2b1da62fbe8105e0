// Twips: conversions between twips and screen pixels.
#include "app/forms/Twips.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace Twips {

namespace {

// Fallback for both axes when there is no GUI application, no primary screen, or a logical DPI of
// zero or less.
constexpr double DefaultPerPixel = 15.0; // 96 DPI

[[nodiscard]] QScreen* screen()
{
    // Null in a console-only QCoreApplication or before any application exists, so every caller
    // falls back instead of asking QGuiApplication for a screen it cannot have.
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance())
        ? QGuiApplication::primaryScreen()
        : nullptr;
}

[[nodiscard]] double perPixel(double dpi)
{
    // A DPI of zero or less would divide by zero or give a negative scale; for example, 120 DPI
    // gives 1440 / 120 = 12 twips per pixel.
    return dpi > 0 ? PerInch / dpi : DefaultPerPixel;
}

} // namespace

double perPixelX()
{
    QScreen* s = screen();
    return s ? perPixel(s->logicalDotsPerInchX()) : DefaultPerPixel;
}

double perPixelY()
{
    QScreen* s = screen();
    return s ? perPixel(s->logicalDotsPerInchY()) : DefaultPerPixel;
}

int toPixelsX(double twips)
{
    // std::lround rounds halves away from zero: at 15 twips per pixel, 22.5 twips is 1.5 and gives
    // 2 pixels.
    return int(std::lround(twips / perPixelX()));
}
int toPixelsY(double twips)
{
    return int(std::lround(twips / perPixelY()));
}
double fromPixelsX(int pixels)
{
    return pixels * perPixelX();
}
double fromPixelsY(int pixels)
{
    return pixels * perPixelY();
}

QSize toPixels(double widthTwips, double heightTwips)
{
    return {toPixelsX(widthTwips), toPixelsY(heightTwips)};
}

QRect toPixels(double left, double top, double width, double height)
{
    return {toPixelsX(left), toPixelsY(top), toPixelsX(width), toPixelsY(height)};
}

double screenWidth()
{
    QScreen* s = screen();
    // Gives 0 without a screen, unlike the conversions, which fall back to 15 twips per pixel.
    return s ? fromPixelsX(s->availableGeometry().width()) : 0.0;
}

double screenHeight()
{
    QScreen* s = screen();
    return s ? fromPixelsY(s->availableGeometry().height()) : 0.0;
}

QSizeF screenSize()
{
    const QScreen* s = screen();
    if (!s)
        return QSizeF();
    const double dpiX = s->logicalDotsPerInchX();
    const double dpiY = s->logicalDotsPerInchY();
    if (dpiX <= 0 || dpiY <= 0)
        return QSizeF();
    // Reads the DPI directly instead of going through perPixel, so a zero DPI gives an empty size
    // rather than the default scale.
    return QSizeF(s->size().width() * PerInch / dpiX, s->size().height() * PerInch / dpiY);
}

} // namespace Twips
