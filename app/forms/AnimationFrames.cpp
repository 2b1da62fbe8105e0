// AnimationFrames: pill and globe frames drawn with QPainter.
#include "app/forms/AnimationFrames.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace AnimationFrames {

namespace {

[[nodiscard]] int wrap(int frame)
{
    // Adding FrameCount before the second modulo is needed because % keeps the sign of a negative
    // frame: -1 % 24 is -1, and (-1 + 24) % 24 is 23.
    return ((frame % FrameCount) + FrameCount) % FrameCount;
}

} // namespace

QPixmap pill(int frame)
{
    const int size = 64;
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(size / 2.0, size / 2.0);
    // Each frame turns the capsule about the pixmap's centre by 360 / 24 = 15 degrees, so 24
    // frames make one full turn.
    p.rotate(wrap(frame) * 360.0 / FrameCount);
    // A capsule: two halves of different colours joined in the middle.
    const QRectF body(-26, -11, 52, 22);
    QPainterPath capsule;
    capsule.addRoundedRect(body, 11, 11);
    // Clipping to the rounded outline lets two plain rectangles fill the halves with rounded ends;
    // clipping is switched off before stroking, so the outline and seam are drawn in full.
    p.setClipPath(capsule);
    p.fillRect(QRectF(-26, -11, 26, 22), QColor(0xC0, 0x30, 0x30));
    p.fillRect(QRectF(0, -11, 26, 22), QColor(0xF2, 0xF2, 0xF2));
    p.setClipping(false);
    p.setPen(QPen(QColor(0x40, 0x40, 0x40), 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawPath(capsule);
    p.drawLine(QPointF(0, -11), QPointF(0, 11));
    return pixmap;
}

QPixmap globe(int frame)
{
    const int size = 40;
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF ball(2, 2, size - 4, size - 4);
    p.setPen(QPen(QColor(0x20, 0x40, 0x80), 1.2));
    p.setBrush(QColor(0x50, 0x90, 0xD0));
    p.drawEllipse(ball);
    // Meridians that move across the ball as the frame advances.
    const double phase = wrap(frame) * (M_PI / FrameCount);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0xE8, 0xF0, 0xFF), 1.0));
    for (int k = 0; k < 3; ++k) {
        const double a = phase + k * M_PI / 3.0;
        // The half-width is the radius times |cos a|: at a = 0 the meridian is the full outline,
        // and at pi/2 it is a vertical line.
        const double half = (ball.width() / 2.0) * std::abs(std::cos(a));
        p.drawEllipse(QRectF(ball.center().x() - half, ball.top(), 2 * half, ball.height()));
    }
    p.drawLine(QPointF(ball.left(), ball.center().y()), QPointF(ball.right(), ball.center().y()));
    return pixmap;
}

void ShowNextPill(QLabel* picture, int& frame, int& cycle)
{
    if (picture->isHidden())
        picture->show();
    // The wrap is checked before drawing, so frame may stand at 24 after the last step; the round
    // is counted when frame 0 is next drawn.
    if (frame > FrameCount - 1) {
        frame = 0;
        ++cycle;
    }
    picture->setPixmap(pill(frame));
    ++frame;
}

} // namespace AnimationFrames
