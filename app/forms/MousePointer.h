// MousePointer: the program-wide mouse pointer (the hourglass of a busy window
// and the arrow again). One override level at most, so any number of "busy"
// calls is undone by one "arrow".
#pragma once

namespace MousePointer {

// Shows the hourglass over every window of the program.
void setHourglass();
// Back to each window's own pointer.
void setDefault();
// True while the hourglass is set through this module.
bool isHourglass();

} // namespace MousePointer
