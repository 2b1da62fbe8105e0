// AppGlobals: the program-wide folders and help file that start-up fixes once
// and every subsystem reads: the program's own folder, the user's data folder
// (where analysis results are written) and the help file, whose base name is
// also the name of the settings store.
#pragma once

#include <QString>

namespace AppGlobals {

// Folder holding the program file and its engines ("/" separators, no trailing
// "/"). Until start-up sets it, the folder of the running executable.
QString AppFolder();
void SetAppFolder(const QString& folder);

// The user's data folder (analysis inputs and results). Empty until set.
QString UserDataFolder();
void SetUserDataFolder(const QString& folder);

// Full path of the help file (for example ".../Vigitrax.chm"). Empty until set;
// the settings store derives its name from it.
QString HelpFile();
void SetHelpFile(const QString& path);

// The program's file name without folder and extension ("vigitrax" when no
// application object exists); the settings name when no help file is set.
QString ProgramName();

} // namespace AppGlobals
