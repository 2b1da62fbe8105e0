// ImageSurface: the window back end of the drawing surface. The surface draws
// into an off-screen image; the window that hosts it paints that image in its
// paint event (QPainter::drawImage(0, 0, surface.image())) and calls resize()
// when its drawing area changes size.
#pragma once

#include "platform/PainterSurface.h"

#include <QImage>
#include <QPainter>
#include <memory>

class ImageSurface : public PainterSurface {
public:
    // An image of the given size in pixels at a resolution in dots per inch
    // (0: the primary screen's logical DPI, 96 without a screen). The image
    // starts painted in the back colour (white).
    explicit ImageSurface(QSize pixels = QSize(), double dpi = 0);
    ~ImageSurface() override;
    ImageSurface(const ImageSurface&) = delete;
    ImageSurface& operator=(const ImageSurface&) = delete;

    // A new image of that size, painted in the back colour; the coordinate
    // system and the drawing state are kept.
    void resize(QSize pixels);
    // The image as drawn so far. Valid until the next resize(); copy it
    // (QImage::copy) to keep it while drawing goes on.
    [[nodiscard]] const QImage& image() const { return m_image; }

private:
    void begin();

    double m_dpi;
    QImage m_image;
    std::unique_ptr<QPainter> m_painter;
};
