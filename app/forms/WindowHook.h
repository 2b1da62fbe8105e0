// WindowHook: the program's shared watch over its main windows. The main
// window hooks itself when it is made and unhooks itself when it closes; the
// table, graph and time-series windows hook themselves and their scrolling
// areas the same way. A hooked window gets, through one event filter:
//
// - Activation: when a hooked top-level window (in practice the main window)
//   is activated, other than by being restored from the minimised state, the
//   program's modeless tool windows that are loaded come forward in a fixed
//   order: the merge wizard gets the keys (KeysReturn::bringForward), then
//   the export window, the block-delete window and the progress window are
//   raised one after the other, so the progress window ends on top. A step
//   that fails is skipped and the next one runs. Raising is a request to the
//   window manager, which may refuse it (Wayland does).
// - End of a horizontal scroll: when the user lets go of a horizontal scroll
//   bar inside a hooked window (mouse button or scroll key released), the
//   hooked window's parent repaints; moving the bar meanwhile does not. Scroll
//   bars are found when the window is hooked.
// - Session end: the first hook tells the session manager how to start the
//   program again (RestartRequest below).
//
// Hooking a window twice needs two unhooks; unhooking a window that is not
// hooked does nothing. A hooked window that is destroyed drops out by itself.
#pragma once

#include <QSessionManager>
#include <QStringList>

#include <functional>

class QWidget;

namespace WindowHook {

void HookWindow(QWidget* window);
void UnhookWindow(QWidget* window);
[[nodiscard]] bool IsHooked(const QWidget* window);

// The tool windows an activation brings forward, by object name, in order;
// the first gets the focus, the others are raised.
[[nodiscard]] QStringList ActivationOrder();

// What the watch does to windows; tests record it instead. An empty member
// restores its default (focus: KeysReturn::bringForward; raise: raise;
// repaint: update).
struct Actions {
    std::function<void(QWidget*)> focus;
    std::function<void(QWidget*)> raise;
    std::function<void(QWidget*)> repaint;
};
void setActions(Actions actions);

// How the session manager starts the program after the session has ended:
// the program's file alone, no arguments (a study on the command line is not
// reopened), and only when the program was still running at the real end of
// the session; a session end that is cancelled leaves nothing behind.
struct RestartRequest {
    QStringList command;               // program file, nothing else
    QSessionManager::RestartHint hint; // RestartIfRunning
};
[[nodiscard]] RestartRequest RestartFor(const QString& programFile);

} // namespace WindowHook
