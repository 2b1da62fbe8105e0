// StudyWiring: joins the main window to the open study. It registers the
// study-information dialog for the database wrapper, shows the wrapper's
// progress events in the progress window while one is loaded, and wires the
// main window's study commands (New Study, Open Existing Study, the recent
// files, Study Information), its caption and its recent-files entries to the
// program's one StudyOpener, DBWrapper() and recent list; the opener's long
// steps show in the progress window. The commands that open windows are wired
// by the program's command table.
#pragma once

class clsMRU;
class frmMain;
class StudyOpener;

namespace StudyWiring {

// Registers the windows of the study database (the study-information dialog)
// and the progress relay of DBWrapper(); idempotent.
void installWindows();

// Wires the main window; call once at start-up, before a study named on the
// command line is handed to it. The opener and the recent list live as long
// as the window.
void install(frmMain& window);

// The program's opener and recent list while a main window is wired, else
// nullptr.
[[nodiscard]] StudyOpener* Opener();
[[nodiscard]] clsMRU* MRU();

} // namespace StudyWiring
