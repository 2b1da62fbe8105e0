// ProgramIcon: the program's icon drawn with QPainter at each size.
#include "app/forms/ProgramIcon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace ProgramIcon {

namespace {

// One size, drawn on a 64-unit square scaled to it. Below 32 pixels the
// sheet's rows would only blur, so they are left out and the lines thicken.
[[nodiscard]] QPixmap drawn(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 64.0, size / 64.0);
    const bool small = size < 32;
    const double thicken = small ? 1.6 : 1.0;

    // The sheet.
    p.setPen(QPen(QColor(0x50, 0x50, 0x50), 2.0 * thicken));
    p.setBrush(QColor(0xFA, 0xFA, 0xF5));
    p.drawRect(QRectF(6, 3, 42, 54));
    if (!small) {
        p.setPen(QPen(QColor(0xB0, 0xB8, 0xC8), 1.5));
        for (int row = 0; row < 6; ++row)
            p.drawLine(QPointF(11, 11 + row * 7), QPointF(43, 11 + row * 7));
    }
    // The signal.
    QPainterPath signal;
    signal.moveTo(11, 46);
    signal.lineTo(18, 42);
    signal.lineTo(24, 45);
    signal.lineTo(30, 36);
    signal.lineTo(35, 39);
    signal.lineTo(43, 16);
    p.setPen(
        QPen(QColor(0xC0, 0x30, 0x30), 3.5 * thicken, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(signal);
    // The magnifying glass.
    p.setPen(QPen(QColor(0x30, 0x30, 0x30), 6.0 * thicken, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(49, 49), QPointF(60, 60));
    p.setPen(QPen(QColor(0x30, 0x30, 0x30), 3.5 * thicken));
    p.setBrush(QColor(0xA0, 0xC8, 0xF0, 0x80));
    p.drawEllipse(QPointF(41, 41), 11, 11);
    return pixmap;
}

} // namespace

QIcon Icon()
{
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128})
        icon.addPixmap(drawn(size));
    return icon;
}

} // namespace ProgramIcon
