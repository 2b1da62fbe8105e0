// ProgramState: the state that several windows and subsystems of the program
// share, kept in one object: the folders start-up fixes, the study open in
// this process and the marker size of new time-series series. Windows get
// their own inputs as arguments, never through here.
//
// The program's top (main) owns the instance for the whole run and installs it;
// the layers below read and change it through Current(). A process that
// installs none (a test, a benchmark, a tool) gets one made on first use.
// User-interface thread only.
#pragma once

#include "app/ResultOwner.h"

#include <QString>

struct ProgramState {
    // Folder holding the program file and its engines ("/" separators, no
    // trailing "/"); empty means the folder of the running executable
    // (AppGlobals::AppFolder).
    QString appFolder;
    // The user's data folder, where analysis inputs and results are written;
    // empty until start-up or an opened study sets it.
    QString userDataFolder;
    // Full path of the help file (for example ".../Vigitrax.chm"); empty until
    // set. The settings store derives its name from it.
    QString helpFile;
    // The study open in this process, set when a study opens and cleared when
    // it closes; unknown while none is open.
    ResultOwner openStudy;
    // The marker size of new time-series series: the setting "DefaultSymbolSize"
    // of section "Main" read at start-up, or the size the symbol dialog's "Use
    // as default" made the default since; 5 until read.
    int defaultSymbolSize = 5;

    // The installed state, else the process's own.
    static ProgramState& Current();
    // Makes state the one Current() answers for as long as it is installed;
    // nullptr goes back to the process's own.
    static void Install(ProgramState* state);
};
