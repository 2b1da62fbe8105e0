// ProgramWiring: joins the main window to the subsystems that carry out its
// commands. It holds the program's command table: for every command that opens
// a window, the function that opens it. The menus and the database wrapper
// reach the windows through this table only, so a new window is one row here
// and its opener function in its subsystem's forms library (the command and
// its row are in Command.h and MainMenuTable).
#pragma once

#include "app/Command.h"

#include <span>

class clsDBWrapper;
class frmMain;

namespace ProgramWiring {

// One row of the command table.
struct CommandWindow {
    Command command;                   // the command, with its row in MainMenuTable
    void (*open)(clsDBWrapper& study); // shows the window; returns once it has closed
};

// The rows, one per command that opens a window.
[[nodiscard]] std::span<const CommandWindow> CommandWindows();

// Wires the main window: the table's commands (through the wrapper, which also
// learns the table), the study commands, the runs and the result windows the
// main window opens, and the time-series window's record picker and the result
// windows whose sort order its Page Layouts follows. Call once at start-up,
// before a study named on the command line is handed to the window.
void Install(frmMain& window, clsDBWrapper& wrapper);
// The same with the program's one wrapper, DBWrapper().
void Install(frmMain& window);

} // namespace ProgramWiring
