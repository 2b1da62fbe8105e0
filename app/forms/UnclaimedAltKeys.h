// UnclaimedAltKeys: an Alt key that no menu or control of the window took
// (Alt+X where no caption has an X) types nothing into a text box. It is a
// command the user missed, not text: the box keeps what it held, where Qt
// would type the letter.
#pragma once

class QKeyEvent;
class QWidget;

namespace UnclaimedAltKeys {

// True for a key press with Alt (and not Ctrl) that would type a printable
// character: one that reached the box because nothing else took it.
bool IsOne(const QKeyEvent& key);

// Has box drop such key presses from now on, for as long as it lives.
void Guard(QWidget* box);

} // namespace UnclaimedAltKeys
