// AnalysisCommands: the main window's Settings and Analysis commands that this
// subsystem carries out: the windows of the selection and statistical options
// commands, and RunAnalysis with the main window's result windows and mouse
// pointer.
#pragma once

#include "app/RunKind.h"
#include "studydb/DrugRole.h"

#include <optional>

class clsDB32API;
class clsDBWrapper;
class frmMain;

namespace AnalysisCommands {

// The commands' windows, each modal, centred over the main window, for the
// wrapper's open study: frmCons, frmWells for one drug role, frmStatOps.
void ShowAESelection(clsDBWrapper& wrapper);
void ShowBackgroundDrugSelection(clsDBWrapper& wrapper);
void ShowComparatorDrugSelection(clsDBWrapper& wrapper);
void ShowIntraDrugSelection(clsDBWrapper& wrapper);
void ShowStatOps(clsDBWrapper& wrapper);
// The role of the drug dialog these commands opened last; none before the
// first. The time-series window's drug picker preselects the drugs of that role.
[[nodiscard]] std::optional<DrugRole> LastDrugRole();

// frmSetBackground, the time-window editor, modal over the main window for
// the wrapper's open study.
void ShowSetTime(clsDBWrapper& wrapper);

// frmMain.RunAnalysis: runs the analysis of the kind in the working folder,
// with the hourglass over the program and the previous result windows of the
// kind closed (except one that issued the run: its "boolRunning" property is
// true). The engines run on a worker thread (EngineWorker) while the progress
// window names the engine at work. True when the run produced its outputs.
[[nodiscard]] bool RunAnalysis(frmMain& main, clsDB32API* db, RunKind kind);

// Wires the two run items of the main window to the wrapper's open study; a
// successful run opens or refreshes its table and graph windows
// (ShowResultTables, ShowResultWindow with refresh).
void Wire(frmMain& main, clsDBWrapper& wrapper);

} // namespace AnalysisCommands
