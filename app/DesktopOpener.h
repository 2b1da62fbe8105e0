// DesktopOpener: hands a local file to the desktop's opener ("xdg-open" on the
// search path) and tells afterwards whether a program opened it.
//
// Starting the opener says nothing: it starts whether or not a program for the
// file's type is set up, and only its exit status tells (3: no method to open
// the file; 0: opened). Without a desktop environment the opener runs the
// viewer itself and ends only when the viewer is closed, so the status can come
// much later; the opener is therefore watched, never waited for. An opener
// still running when the program ends is left to run on with its viewer.
#pragma once

#include <QString>

#include <functional>

namespace DesktopOpener {

// How an opening ended.
enum class Outcome {
    Opened,    // the opener ended with status 0
    NoProgram, // no opener on the search path, or it found no program (status 3)
    Failed,    // the opener or the program it started failed (any other ending)
};

struct Result {
    Outcome outcome = Outcome::Opened;
    int status = 0; // the opener's exit status; 0 when it did not start or crashed
};

// Opens `file` with the desktop's opener. `whenDone` runs once: when the
// opener has ended (from the event loop), or at once when there is no opener
// on the search path or it cannot be started.
void open(const QString& file, std::function<void(const Result&)> whenDone);

// How many openers are still running and watched.
[[nodiscard]] int pending();

} // namespace DesktopOpener
