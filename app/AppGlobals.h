// AppGlobals: the program's own folder and name, as the program state and the
// running executable give them. The folders themselves are kept in the
// program state (ProgramState).
#pragma once

#include <QString>

namespace AppGlobals {

// Folder holding the program file and its engines ("/" separators, no trailing
// "/"): the program state's appFolder, or until start-up sets it, the folder
// of the running executable.
[[nodiscard]] QString AppFolder();

// The program's file name without folder and extension ("vigitrax" when no
// application object exists); the settings name when no help file is set.
[[nodiscard]] QString ProgramName();

} // namespace AppGlobals
