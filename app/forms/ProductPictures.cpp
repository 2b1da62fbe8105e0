// ProductPictures: About box pictures drawn with QPainter.
#include "app/forms/ProductPictures.h"

#include <QPainter>
#include <QPainterPath>

namespace ProductPictures {

namespace {

// The side of the square pixmap in pixels; all drawing coordinates below are laid out on this
// square.
constexpr int Size = 64;

void drawVigitrax(QPainter& p)
{
    // A report sheet with rows...
    p.setPen(QPen(QColor(0x50, 0x50, 0x50), 1.2));
    p.setBrush(QColor(0xFA, 0xFA, 0xF5));
    // The sheet spans x 8 to 46 and y 4 to 54; the six row lines fall at y 12, 19, 26, 33, 40 and
    // 47.
    p.drawRect(QRectF(8, 4, 38, 50));
    p.setPen(QPen(QColor(0xB0, 0xB8, 0xC8), 1.0));
    for (int row = 0; row < 6; ++row)
        p.drawLine(QPointF(12, 12 + row * 7), QPointF(42, 12 + row * 7));
    // ...a signal rising out of the noise...
    QPainterPath signal;
    signal.moveTo(12, 44);
    signal.lineTo(18, 41);
    signal.lineTo(23, 43);
    signal.lineTo(29, 36);
    signal.lineTo(34, 38);
    signal.lineTo(41, 20);
    p.setPen(QPen(QColor(0xC0, 0x30, 0x30), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(signal);
    // ...under a magnifying glass.
    p.setPen(QPen(QColor(0x30, 0x30, 0x30), 4.0, Qt::SolidLine, Qt::RoundCap));
    // The handle is drawn before the lens, so the lens covers its inner end; the lens brush has an
    // alpha of 0x70, so the sheet and the signal show through it.
    p.drawLine(QPointF(48, 48), QPointF(59, 59));
    p.setPen(QPen(QColor(0x30, 0x30, 0x30), 2.5));
    p.setBrush(QColor(0xA0, 0xC8, 0xF0, 0x70));
    p.drawEllipse(QPointF(40, 40), 11, 11);
}

void drawTravenor(QPainter& p)
{
    // Ground above, water below, a well casing reaching into the water.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xC8, 0xA8, 0x78));
    p.drawRect(QRectF(2, 20, 60, 22));
    p.setBrush(QColor(0x50, 0x90, 0xD0));
    p.drawRect(QRectF(2, 42, 60, 18));
    p.setPen(QPen(QColor(0x30, 0x60, 0xA0), 1.0));
    for (int x = 6; x < 60; x += 12)
        p.drawArc(QRectF(x, 44, 8, 5), 0, 180 * 16);
    p.setPen(QPen(QColor(0x40, 0x40, 0x40), 1.2));
    p.setBrush(QColor(0xE0, 0xE0, 0xE0));
    // The casing reaches down to y 54, past the water's top at y 42; the wider cap, at x 24 to 40,
    // is drawn afterwards, so it covers the casing's top.
    p.drawRect(QRectF(27, 6, 10, 48));
    p.setBrush(QColor(0x80, 0x80, 0x80));
    p.drawRect(QRectF(24, 4, 16, 5));
    // The green of the surface.
    p.setPen(QPen(QColor(0x40, 0x90, 0x40), 3.0));
    // The surface line stops at x 24 and starts again at x 40, the cap's edges, so it does not
    // cross the casing.
    p.drawLine(QPointF(2, 20), QPointF(24, 20));
    p.drawLine(QPointF(40, 20), QPointF(62, 20));
}

} // namespace

QPixmap picture(Product product)
{
    QPixmap pixmap(Size, Size);
    // The transparent fill keeps every pixel that no shape covers see-through; any product other
    // than Vigitrax gets the Travenor picture.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    if (product == Product::Vigitrax)
        drawVigitrax(p);
    else
        drawTravenor(p);
    return pixmap;
}

} // namespace ProductPictures
