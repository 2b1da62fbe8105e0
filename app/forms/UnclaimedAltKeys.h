// UnclaimedAltKeys: an Alt key that no menu or control of the window took
// (Alt+X where no caption has an X) types nothing into a text box. It is a
// command the user missed, not text: the box keeps what it held, where Qt
// would type the letter.
//
// One guard for the whole program, installed at start-up: no window and no
// box has to ask for it, so none can be left out.
#pragma once

class QKeyEvent;
class QWidget;

namespace UnclaimedAltKeys {

// True for a key press with Alt (and not Ctrl) that would type a printable
// character: one that reached the box because nothing else took it.
[[nodiscard]] bool IsOne(const QKeyEvent& key);

// True for a control that takes typed text: a line, spin or text box, or a
// combo box one can type into.
[[nodiscard]] bool TypesText(const QWidget* control);

// Has every text box of the program drop such key presses from now on. Once;
// at start-up, before any window shows.
void install();

} // namespace UnclaimedAltKeys
