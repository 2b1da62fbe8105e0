// MaintenanceCommands: the windows of the Database menu's record commands,
// each for the wrapper's open study and returning once it has closed: the
// record browser (modal), the block-delete and export windows (modeless, the
// main window disabled meanwhile).
#pragma once

class clsDBWrapper;

namespace MaintenanceCommands {

void ShowEditData(clsDBWrapper& wrapper);
void ShowBlockDelete(clsDBWrapper& wrapper);
void ShowDataPrint(clsDBWrapper& wrapper);

} // namespace MaintenanceCommands
