// TimePlotPicture: the cached plot picture.
#include "timeseries/forms/TimePlotPicture.h"

#include <QMouseEvent>
#include <QPainter>

// The cached image covers the whole widget on each paint, so Qt need not clear the background
// before paintEvent draws.
TimePlotPicture::TimePlotPicture(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("picMem"));
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TimePlotPicture::setRenderer(std::function<void(ImageSurface&)> draw)
{
    renderer = std::move(draw);
}

void TimePlotPicture::render()
{
    // A widget with no width or height still gets a 1x1 surface, so the surface is never empty.
    const QSize pixels = size().expandedTo(QSize(1, 1));
    if (surface.image().size() != pixels)
        surface.resize(pixels);
    surface.clear();
    if (renderer)
        renderer(surface);
    ++renders;
    update();
}

void TimePlotPicture::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawImage(0, 0, surface.image());
}

void TimePlotPicture::resizeEvent(QResizeEvent*)
{
    render();
}

void TimePlotPicture::mouseReleaseEvent(QMouseEvent* event)
{
    // Left is 1, right 2, and any other button 4.
    const int button = event->button() == Qt::LeftButton ? 1
        : event->button() == Qt::RightButton             ? 2
                                                         : 4;
    const QPointF p = event->position();
    const double w = std::max(1, surface.deviceWidth());
    const double h = std::max(1, surface.deviceHeight());
    // Widget pixels map linearly onto the surface's scale: a release at x = 50 on a 100-pixel
    // surface whose scale starts at 0 with width 10 gives 0 + 50 * 10 / 100 = 5.
    const double x = surface.scaleLeft() + p.x() * surface.scaleWidth() / w;
    const double y = surface.scaleTop() + p.y() * surface.scaleHeight() / h;
    emit released(button, x, y);
}
