// FormManipulation: dialog placement in twips, waiting for windows, restoring.
#include "app/forms/FormManipulation.h"

#include "app/StringUtils.h"
#include "app/forms/Twips.h"

#include <QApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace FormManipulation {

namespace {

[[nodiscard]] double whole(double value)
{
    return StringUtils::RoundHalfEven(value);
}

[[nodiscard]] QRectF frameTwips(const QWidget* w)
{
    const QRect r = w->frameGeometry();
    return {Twips::fromPixelsX(r.x()), Twips::fromPixelsY(r.y()), Twips::fromPixelsX(r.width()),
        Twips::fromPixelsY(r.height())};
}

[[nodiscard]] QSizeF screenTwips()
{
    return {Twips::screenWidth(), Twips::screenHeight()};
}

void moveTo(QWidget* w, const QPointF& twips)
{
    w->move(Twips::toPixelsX(twips.x()), Twips::toPixelsY(twips.y()));
}

// A form not yet shown nor sized has a placeholder size until it is shown,
// when its layout sizes it; it takes that size now, so that it is placed by
// the size it will have.
void settleSize(QWidget* form)
{
    if (!form->isVisible() && !form->testAttribute(Qt::WA_Resized))
        form->adjustSize();
}

// Keeps the far edges on the screen, as the placement rules ask.
[[nodiscard]] QPointF keepOnScreen(QPointF p, const QSizeF& form, const QSizeF& screen)
{
    if (p.y() + form.height() > screen.height())
        p.setY(screen.height() - form.height());
    if (p.x() + form.width() > screen.width())
        p.setX(screen.width() - form.width());
    return p;
}

// The margins of the frame the window manager draws around a top-level
// window: its own once it is framed, else its owner's.
[[nodiscard]] QMargins frameMargins(const QWidget* form, const QWidget* owner)
{
    const auto marginsOf = [](const QWidget* w) {
        const QRect outer = w->frameGeometry();
        const QRect inner = w->geometry();
        return QMargins(inner.left() - outer.left(), inner.top() - outer.top(),
            outer.right() - inner.right(), outer.bottom() - inner.bottom());
    };
    const QMargins own = marginsOf(form);
    return own.isNull() && owner ? marginsOf(owner) : own;
}

} // namespace

QPointF centeredOver(const QSizeF& form, const QRectF& owner, const QSizeF& screen)
{
    const double t = std::max(0.0, whole((owner.height() - form.height() - 1100) / 2));
    const double l = std::max(0.0, whole((owner.width() - form.width()) / 2));
    return keepOnScreen({owner.left() + l, owner.top() + t + 700}, form, screen);
}

QPointF centeredOnScreen(const QSizeF& form, const QSizeF& screen)
{
    return {std::max(0.0, whole((screen.width() - form.width()) / 2)),
        std::max(0.0, whole((screen.height() - form.height()) / 2))};
}

QPointF positionedOverChild(const QSizeF& form, const QPointF& frameTopLeft,
    const QRectF& childInFrame, const QSizeF& screen)
{
    const double t = std::max(0.0, whole((childInFrame.height() - form.height() - 1250) / 2));
    const double l = std::max(0.0, whole((childInFrame.width() - form.width()) / 2));
    return keepOnScreen({frameTopLeft.x() + childInFrame.left() + l,
                            frameTopLeft.y() + childInFrame.top() + t + 1000},
        form, screen);
}

QRect keptInArea(const QRect& frame, const QSize& minimum, const QRect& available)
{
    QRect kept(frame.topLeft(), frame.size().boundedTo(available.size()).expandedTo(minimum));
    kept.moveRight(std::min(kept.right(), available.right()));
    kept.moveBottom(std::min(kept.bottom(), available.bottom()));
    kept.moveLeft(std::max(kept.left(), available.left()));
    kept.moveTop(std::max(kept.top(), available.top()));
    return kept;
}

QPoint centredFrame(const QSize& frame, const QRect& owner, const QRect& available)
{
    // Halves taken on the sizes, not on QRect's inclusive corners.
    const QPoint topLeft(owner.x() + (owner.width() - frame.width()) / 2,
        owner.y() + (owner.height() - frame.height()) / 2);
    return keptInArea(QRect(topLeft, frame), frame, available).topLeft();
}

void CentreFrameOver(QWidget* form, QWidget* owner)
{
    if (!form || !owner || !owner->screen())
        return;
    settleSize(form);
    const QMargins margins = frameMargins(form, owner);
    const QSize frame = form->size().grownBy(margins);
    const QPoint at
        = centredFrame(frame, owner->frameGeometry(), owner->screen()->availableGeometry());
    // Placed by its inner rectangle: a window made but not yet framed takes
    // a move() for its inner place, and would stand a title bar high.
    form->setGeometry(QRect(at + QPoint(margins.left(), margins.top()), form->size()));
}

void CenterFormOver(QWidget* form, QWidget* owner)
{
    if (!form)
        return;
    settleSize(form);
    const QSizeF size = frameTwips(form).size();
    moveTo(form,
        owner ? centeredOver(size, frameTwips(owner), screenTwips())
              : centeredOnScreen(size, screenTwips()));
}

void PositionFormOver(QWidget* form, QWidget* mainWindow)
{
    if (!form || !mainWindow)
        return;
    settleSize(form);
    auto* area = mainWindow->findChild<QMdiArea*>();
    QMdiSubWindow* child = area ? area->activeSubWindow() : nullptr;
    if (!child) {
        CenterFormOver(form, mainWindow);
        return;
    }
    // The child's rectangle in the main window's client area.
    const QPoint inClient = child->mapTo(mainWindow, QPoint(0, 0));
    const QRectF c(Twips::fromPixelsX(inClient.x()), Twips::fromPixelsY(inClient.y()),
        Twips::fromPixelsX(child->width()), Twips::fromPixelsY(child->height()));
    const QRectF main = frameTwips(mainWindow);
    moveTo(form, positionedOverChild(frameTwips(form).size(), main.topLeft(), c, screenTwips()));
}

void SetFormIcon(QWidget* form, int /*iconNumber*/)
{
    if (form)
        form->setWindowIcon(QApplication::windowIcon());
}

QWidget* FindForm(const QString& formName)
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* w : windows) {
        if (w->objectName() == formName)
            return w;
    }
    return nullptr;
}

QWidget* MainWindow()
{
    return FindForm(QStringLiteral("frmMain"));
}

bool WaitForFormClosed(const QString& formName, int timeoutSeconds)
{
    const qint64 limit = timeoutSeconds < 0 ? 1000000 : timeoutSeconds;
    const qint64 start = QDateTime::currentSecsSinceEpoch();
    bool everFound = false;
    // Wakes the wait at least every 100 ms so the checks run without spinning.
    QTimer wake;
    wake.start(100);
    for (;;) {
        QPointer<QWidget> form = FindForm(formName);
        everFound = everFound || form;
        const bool keepWaiting = form && form->isVisible();
        if (keepWaiting)
            QCoreApplication::processEvents(
                QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 100);
        else
            QCoreApplication::processEvents();
        if (!keepWaiting || QDateTime::currentSecsSinceEpoch() - start >= limit)
            break;
    }
    return everFound;
}

void KeepOnScreen(QWidget* form)
{
    if (!form || !form->screen())
        return;
    const QWidget* owner = form->parentWidget() ? form->parentWidget()->window() : nullptr;
    const QMargins margins = frameMargins(form, owner);
    const QRect frame = form->geometry().marginsAdded(margins);
    const QSize minimum = form->minimumSize().grownBy(margins);
    const QRect kept = keptInArea(frame, minimum, form->screen()->availableGeometry());
    if (kept == frame)
        return;
    const QRect client = kept.marginsRemoved(margins);
    form->resize(client.size());
    form->move(kept.topLeft());
}

void RestoreIfMinimized(QWidget* window)
{
    if (window && window->isMinimized())
        window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
}

} // namespace FormManipulation
