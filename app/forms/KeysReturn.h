// KeysReturn: the one place that gives the keys back, for the whole program.
//
// A window that takes the keys away (a tool window, a message box or dialog,
// the progress window, the help window, Print Review, the windows of a run)
// gives them back, when it hides, to the window that was active when it
// showed; a menu bar that holds them after a lone Alt or a menu closed with
// Escape gives them back to the control they left before any key it has no
// use for is matched. The windows themselves do nothing for it: the keeper
// watches every top-level window, so a new window cannot forget it.
//
// Only keys the program had come back: while the user types in another
// program's window (another copy of this one, or any other), a window of the
// program that closes, or a step that ends, leaves the keys there; the
// control they were on here is ready for when the user comes back. A window
// that had the keys and closes does get them back for the window below, also
// where the window manager handed them to another program's window the user
// had looked at before.
//
// Given back means: the window active again, the child window and the control
// the keys were on in front and focused. Qt takes the focus from a control
// that is disabled (a window that waits for a tool window, a run) and does
// not bring it back when the control is enabled again; the keeper remembers
// the control each window's keys were last on and, when the window cannot
// take the keys yet (it is still disabled), gives them back once it can. A
// window that has a control of its own focused meanwhile (a result window
// opened at the end of a run) keeps it.
//
// Qt is told of the keys by the window system, and the two can part: a
// window shown and hidden again before the window manager came to it can
// leave Qt taking a hidden window, or none, as active while the keys go to
// the window below; a modal window the window manager did not hand the keys
// leaves them in a window it blocks, where Qt drops them. The keeper watches
// the window system's focus (SystemFocus) and sets either right: the window
// below gets its keys back in Qt too, so that its shortcuts work, and the
// modal window gets them from the window it blocks. So does a window that
// another waits for, disabled, meanwhile (Merge Data, Export Records, Delete
// Records, the progress window), whichever of the two the window manager
// hands the keys when the user comes back to the program.
//
// Where the program itself brings a window forward with the keys, it does so
// here too (bringForward), so that every move of the keys between the
// program's windows passes through this one place.
#pragma once

class QWidget;

namespace KeysReturn {

// Installs the keeper once (at start-up, before any window shows).
void install();

// Brings window (a top-level window, or nullptr for none) in front and asks
// the window system to hand it the keys: the one way the program moves the
// keys to a window of its own accord (a tool window shown or asked for again,
// the help, the progress window, the main window after the splash or for
// another start of the program), beside giving them back. A modal window
// waiting in front keeps them: the desktop hands no keys to a window it
// blocks.
void bringForward(QWidget* window);

// The control the keys were last on in a top-level window (never its menu
// bar or a menu), or nullptr.
[[nodiscard]] QWidget* home(const QWidget* window);

// Where the menu bar of window holds the keys: it leaves its keyboard mode
// and the keys go back to home(window). True when the bar gave them back.
bool leaveMenuBar(const QWidget* window);

} // namespace KeysReturn
