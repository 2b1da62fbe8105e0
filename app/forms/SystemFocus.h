// SystemFocus: which of the program's windows the window system sends the
// keys to, asked of the window system itself, not of Qt's idea of it; and a
// window hidden to be shown again, held until the window manager let it go.
#pragma once

#include <functional>

class QObject;
class QWidget;

namespace SystemFocus {

// The program's shown top-level window that has the keyboard focus of the
// window system, or nullptr: none of the program's has it, or the window
// system cannot be asked (a platform other than X11).
[[nodiscard]] QWidget* window();

// Hands the window system's keyboard focus to window, a top-level window of
// the program's, as a program that has the focus may move it between its own
// windows. False when it cannot: window is not on the screen yet, or the
// window system cannot be asked.
bool moveTo(QWidget* window);

// Calls changed whenever the window system moves the keys to a window of the
// program's or puts one of its windows on the screen, for as long as context
// lives. Qt is told of these too, but not always (a window it takes as
// blocked, a window shown and hidden at once): the window system's word is
// what the keys follow. Nothing where the window system cannot be asked.
void watch(QObject* context, std::function<void()> changed);

// After window, a top-level window of the program's, was hidden: waits until
// the window manager has let go of it (for at most a few seconds), user
// input held back meanwhile. A window shown again before that can be lost:
// the window manager, still busy taking it down, never puts it back on the
// screen, and a modal window nobody sees blocks the whole program. At once
// where no window manager had it, or the window system cannot be asked.
void awaitWithdrawal(QWidget* window);

} // namespace SystemFocus
