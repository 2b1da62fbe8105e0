// AnalysisCommands: the main window's Settings and Analysis commands that this
// subsystem carries out: the selection dialogs as the database wrapper's
// windows, the statistical options dialog, and RunAnalysis with the main
// window's result windows and mouse pointer.
#pragma once

class clsDB32API;
class clsDBWrapper;
class frmMain;
class QWidget;

namespace AnalysisCommands {

// Registers frmCons and frmWells as the wrapper's selection windows (modal,
// centred over the main window).
void RegisterSelectionDialogs();

// Shows frmStatOps modally over owner for the open study.
void ShowStatOps(clsDB32API* db, QWidget* owner);

// frmMain.RunAnalysis: runs the analysis of the kind in the working folder,
// with the hourglass over the program and the previous result windows of the
// kind closed (except one that issued the run: its "boolRunning" property is
// true). True when the run produced its outputs.
bool RunAnalysis(frmMain& main, clsDB32API* db, bool IsInter);

// Wires the Settings items (selections, statistical options) and the two run
// items of the main window to the wrapper's open study; the selection items
// keep a command wired before. Registers the selection dialogs.
void Wire(frmMain& main, clsDBWrapper& wrapper);
// The same with the program's one wrapper, DBWrapper().
void Wire(frmMain& main);

} // namespace AnalysisCommands
