// ScreenShows: the screen's pixels of a widget against a fresh paint.
#include "ScreenShows.h"

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <QWindow>

namespace ScreenShows {

namespace {

// The two pictures' first difference, "" when they are the same pixels.
QString compare(const QImage& screen, const QImage& painted)
{
    if (screen.size() != painted.size())
        return QStringLiteral("the screen shows %1 x %2 pixels, the paint %3 x %4")
            .arg(screen.width())
            .arg(screen.height())
            .arg(painted.width())
            .arg(painted.height());
    for (int y = 0; y < screen.height(); ++y)
        for (int x = 0; x < screen.width(); ++x)
            if (screen.pixel(x, y) != painted.pixel(x, y))
                return QStringLiteral(
                    "the screen differs from a fresh paint at (%1, %2) of %3 x %4")
                    .arg(x)
                    .arg(y)
                    .arg(screen.width())
                    .arg(screen.height());
    return QString();
}

} // namespace

QString differenceFromPaint(QWidget* widget, const QString& saveAs, int settleMs)
{
    QWidget* top = widget->window();
    QWindow* handle = top->windowHandle();
    if (!handle || !handle->screen() || !handle->isExposed())
        return QStringLiteral("the widget's window is not on a screen");
    QImage screen;
    QImage painted;
    QString difference;
    // A window catches up with what it was asked to show in steps of its own
    // (a timer's column resize, a delayed layout): the screen is given until
    // then to show what a fresh paint shows, and only a screen that stays
    // different is a difference.
    const bool same = QTest::qWaitFor(
        [&] {
            const QPoint at = widget->mapTo(top, QPoint(0, 0));
            screen
                = handle->screen()
                      ->grabWindow(top->winId(), at.x(), at.y(), widget->width(), widget->height())
                      .toImage()
                      .convertToFormat(QImage::Format_RGB32);
            painted = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
            difference = compare(screen, painted);
            return difference.isEmpty();
        },
        settleMs);
    if (!same && !saveAs.isEmpty()) {
        screen.save(saveAs + QStringLiteral("-screen.png"));
        painted.save(saveAs + QStringLiteral("-painted.png"));
    }
    return difference;
}

} // namespace ScreenShows
