// InputWatch: whether the user has pressed a key or a mouse button since a
// given moment. What is learnt long after a command (a desktop program that
// ends late) is told in a way that suits what the user does by then: a box
// that takes the focus would take keys typed for another window meanwhile.
//
// Only presses the window system delivers count, not events the program sends
// itself. For the user-interface thread; needs the application object.
#pragma once

#include <QtGlobal>

namespace InputWatch {

// A mark of the input so far. The first mark starts the watch.
[[nodiscard]] quint64 mark();

// True when a key or a mouse button has been pressed since the mark.
[[nodiscard]] bool since(quint64 mark);

} // namespace InputWatch
