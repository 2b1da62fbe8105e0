// TableWindowOpeners: registers the two result-table windows with the main
// window's opener table: "Inter-Drug Tables" on inter.mdb (command
// ViewInterTables) and "Intra-Drug Table" on intra.mdb (ViewIntraTables).
// A new window reads its database name from the program state's tableDatabaseName,
// which the opener sets first; a refresh is the window's Refresh_Table.
#pragma once

class frmMain;

namespace TableWindowOpeners {

void Register(frmMain& main);

} // namespace TableWindowOpeners
