// FocusReturn: where the keys go in a window (its active child window and the
// control with the focus), kept while the window takes no input or another
// window is in front of it, and given back afterwards.
//
// A window that is disabled loses its focus control for good: Qt moves the
// focus out of a disabled control and does not bring it back when the control
// is enabled again, so that the keys would reach no control (and F1 no window's
// page) until the user clicks. Closing a window in front leaves the activation
// to the window manager, which may hand it to any window or none.
#pragma once

#include <QPointer>
#include <QWidget>

class QMdiSubWindow;

class FocusReturn {
public:
    // Remembers the keys' place in window (a top-level window) now: the
    // focus control when it lies in the window, else the one the window gives
    // the focus when it is activated; and the active child window of the
    // multiple-document area around that control.
    explicit FocusReturn(QWidget* window);

    // Activates the window again with the same child window in front and the
    // focus on the same control, where they are still there and enabled.
    void restore() const;

private:
    QPointer<QWidget> window;
    QPointer<QWidget> control;
    QPointer<QMdiSubWindow> child;
};
