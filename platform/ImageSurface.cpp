// ImageSurface: the surface over an off-screen image.
#include "platform/ImageSurface.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace {

[[nodiscard]] double screenDpi()
{
    const QScreen* screen
        = QGuiApplication::instance() ? QGuiApplication::primaryScreen() : nullptr;
    // 96 stands when there is no application object, no primary screen, or a screen giving no
    // positive DPI.
    return screen && screen->logicalDotsPerInchX() > 0 ? screen->logicalDotsPerInchX() : 96.0;
}

} // namespace

// A dpi of zero or below takes the screen's.
ImageSurface::ImageSurface(QSize pixels, double dpi) : m_dpi(dpi > 0 ? dpi : screenDpi())
{
    resize(pixels);
}

ImageSurface::~ImageSurface()
{
    // The painter is ended while its image still exists.
    if (m_painter)
        m_painter->end();
}

void ImageSurface::resize(QSize pixels)
{
    // The painter paints on the old image, so it is ended and dropped before that image is
    // replaced.
    if (m_painter)
        m_painter->end();
    m_painter.reset();
    // A negative size is clamped to zero, and a zero width or height gives a null image.
    m_image = QImage(pixels.expandedTo(QSize(0, 0)), QImage::Format_ARGB32_Premultiplied);
    // At 96 DPI: 96 / 0.0254 = 3779.5, rounded to 3780 dots per metre.
    const int dotsPerMetre = int(std::lround(m_dpi / 0.0254));
    m_image.setDotsPerMeterX(dotsPerMetre);
    m_image.setDotsPerMeterY(dotsPerMetre);
    m_image.fill(Surface::toQColor(backColor()));
    begin();
}

void ImageSurface::begin()
{
    // A null image cannot be painted on, so the surface gets no painter and no image.
    if (m_image.isNull()) {
        attach(nullptr, nullptr);
        return;
    }
    m_painter = std::make_unique<QPainter>(&m_image);
    attach(m_painter.get(), &m_image);
}
