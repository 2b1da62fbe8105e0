// GraphPicture: the image of a drawing surface in a window.
#include "results/graphs/forms/GraphPicture.h"

#include <QPainter>

GraphPicture::GraphPicture(const QString& name, QWidget* parent)
    : QWidget(parent), m_surface(QSize(1, 1))
{
    setObjectName(name);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

ImageSurface& GraphPicture::surface()
{
    // At least 1 x 1; the image is resized only when the size differs, so repeated calls keep what
    // was drawn.
    const QSize wanted(std::max(width(), 1), std::max(height(), 1));
    if (m_surface.image().size() != wanted)
        m_surface.resize(wanted);
    return m_surface;
}

void GraphPicture::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Draws the last image drawn; the owner's update() triggers this.
    painter.drawImage(0, 0, m_surface.image());
}
