// SystemFocus: which of the program's windows the window system sends the
// keys to, asked of the window system itself, not of Qt's idea of it.
#pragma once

#include <functional>

class QObject;
class QWidget;

namespace SystemFocus {

// The program's shown top-level window that has the keyboard focus of the
// window system, or nullptr: none of the program's has it, or the window
// system cannot be asked (a platform other than X11).
QWidget* window();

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

} // namespace SystemFocus
