// StudyAtExit: the open study (DBWrapper()) closed before the program's static
// objects go, on every way the program ends with a study open.
//
// The main window's close closes the study with its questions. A study still
// open when the event loop ends (a desktop that logs out) is closed as the
// application is about to quit. When the windowing system loses its display
// (a desktop that ends, a remote display that drops), Qt's X11 layer says so
// ("The X11 connection broke ...") and ends the process with exit(), whose
// handlers destroy static objects the closing needs: the study is closed as
// that message comes, before exit() is called, without a question or a window
// (there is no display to show one): each question takes its default answer
// (Cancel at "Study Not Saved", so the record of the changes is kept), and
// what was kept is written to the program's log. Never from a static
// destructor. The message comes from whichever event loop runs then (the main
// window's, a box's, a dialog's, the progress window's while a step runs), and
// the study closes whoever else holds it (a window open over it, the merge
// wizard). A step in the middle of the study (a progress event being raised, a
// transaction open: a merge storing its records, a deletion, a commit) cannot
// be closed whole from under it: the process then ends at once, as a crash
// ends it, the study, its backup and the record of its changes left as they
// are, and the next opening asks about them as after a crash.
#pragma once

#include <QString>

namespace StudyAtExit {

// Installs both closings; once, after the application object is made, on the
// thread that runs its events. Idempotent.
void Install();

// Whether a message the program is given says the display's connection is lost.
[[nodiscard]] bool SaysDisplayLost(const QString& message);

// Closes the open study as the display's loss does: no question is shown and
// no progress reaches a window. True when it closed or none is open; false
// when a step is in the middle of the study, which is then left as it is.
[[nodiscard]] bool CloseOnDisplayLoss();

} // namespace StudyAtExit
