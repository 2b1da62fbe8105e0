// SystemFocus: which of the program's windows the window system sends the
// keys to, asked of the window system itself, not of Qt's idea of it.
#pragma once

class QWidget;

namespace SystemFocus {

// The program's shown top-level window that has the keyboard focus of the
// window system, or nullptr: none of the program's has it, or the window
// system cannot be asked (a platform other than X11).
QWidget* window();

} // namespace SystemFocus
