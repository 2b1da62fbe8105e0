// FocusReturn: the keys' place in a window, kept and given back.
#include "app/forms/FocusReturn.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

FocusReturn::FocusReturn(QWidget* window) : window(window)
{
    if (!window)
        return;
    QWidget* focus = QApplication::focusWidget();
    if (!focus || focus->window() != window)
        focus = window->focusWidget();
    control = focus;
    for (QWidget* up = focus; up && up != window; up = up->parentWidget()) {
        if (auto* frame = qobject_cast<QMdiSubWindow*>(up)) {
            child = frame;
            break;
        }
    }
}

void FocusReturn::restore() const
{
    if (!window || !window->isVisible())
        return;
    if (child && child->mdiArea() && !child->isHidden())
        child->mdiArea()->setActiveSubWindow(child);
    // The control is given the focus first: a window that is not active yet
    // keeps it as the control that takes the keys once it is.
    if (control && control->isEnabled() && control->isVisible() && control->window() == window)
        control->setFocus(Qt::ActiveWindowFocusReason);
    window->raise();
    window->activateWindow();
}
