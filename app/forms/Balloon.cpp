// Balloon: the shared help balloon and its flag.
#include "app/forms/Balloon.h"

#include "app/forms/frmBalloon.h"

#include <QCursor>
#include <QPointer>

namespace Balloon {

namespace {

QPointer<frmBalloon> window; // the one balloon window, when made
bool showing = false;        // BalloonShowing
bool tickSeen = false;       // a scroll timer tick has passed since it was last shown

} // namespace

void ShowBalloon(const QString& text)
{
    ShowBalloonAt(text, QCursor::pos());
}

void ShowBalloonAt(const QString& text, const QPoint& pointer)
{
    if (text.isEmpty()) {
        if (showing) {
            if (window)
                window->hide();
            showing = false;
        }
        return;
    }
    Window()->showText(text, pointer + QPoint(-2, 18));
    SetBalloonShowing(true);
}

bool BalloonShowing()
{
    return showing;
}

void SetBalloonShowing(bool value)
{
    showing = value;
    tickSeen = false;
}

void HideBalloon()
{
    if (!showing)
        return;
    if (window)
        window->hide();
    showing = false;
}

void ScrollTimerTick()
{
    if (!showing)
        return;
    if (tickSeen)
        HideBalloon();
    else
        tickSeen = true;
}

frmBalloon* Window()
{
    if (!window)
        window = new frmBalloon;
    return window;
}

bool IsLoaded()
{
    return !window.isNull();
}

void Unload()
{
    delete window.data();
}

} // namespace Balloon
