// MaintenanceCommands: the windows of the Database menu's record commands,
// each for the wrapper's open study and returning once it has closed: the
// record browser (modal), the block-delete and export windows (modeless, the
// main window disabled meanwhile), and the carried-over aliasing and
// capitalisation windows (modal).
#pragma once

#include "studydb/MemoryRecordset.h"
#include "studydb/clsDBWrapper.h"

#include <QString>

namespace MaintenanceCommands {

void ShowEditData(clsDBWrapper& wrapper);
void ShowBlockDelete(clsDBWrapper& wrapper);
void ShowDataPrint(clsDBWrapper& wrapper);
// The aliasing window on the adverse events or the drugs, and the
// capitalisation window (modal; nothing when no study is open).
void ShowAliasConstituents(clsDBWrapper& wrapper);
void ShowAliasSamplePoints(clsDBWrapper& wrapper);
void ShowCapitalize(clsDBWrapper& wrapper);
// The question, chooser and picker windows the wrapper shows for aliasing new
// names and for picking records.
[[nodiscard]] clsDBWrapper::AliasWindows AliasWindows();
// The record picker, modal, on rows the caller owns: its caption, the text
// above the grid and its help number. The ticks stay in the rows after OK
// (true); after Cancel the rows are as they were handed over.
[[nodiscard]] bool PickRecords(MemoryRecordset& rows, const QString& caption,
    const QString& instructions, HelpTopic helpContext);

} // namespace MaintenanceCommands
