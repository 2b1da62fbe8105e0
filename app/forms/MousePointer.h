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
[[nodiscard]] bool isHourglass();

// The hourglass for as long as the scope lasts, however it is left; the pointer
// the scope found comes back (an hourglass set before it stays).
class HourglassScope {
public:
    HourglassScope() : wasHourglass(isHourglass()) { setHourglass(); }
    ~HourglassScope()
    {
        if (!wasHourglass)
            setDefault();
    }
    HourglassScope(const HourglassScope&) = delete;
    HourglassScope& operator=(const HourglassScope&) = delete;

private:
    bool wasHourglass; // the hourglass was showing when the scope began
};

// The wait pointer of a short busy step of a logic library (FileUtils's busy
// hook): true sets it over whatever is shown, false takes that back, so steps
// nest inside an hourglass set here.
void showBusy(bool busy);

} // namespace MousePointer
