// TableWindowOpeners: registers the two result-table windows with the main
// window's opener table: "Inter-Drug Tables" on inter.mdb (command
// ViewInterTables) and "Intra-Drug Table" on intra.mdb (ViewIntraTables).
// A new window is made for its database's name; a refresh is the window's
// Refresh_Table.
#pragma once

class frmMain;

namespace TableWindowOpeners {

void Register(frmMain& main);

} // namespace TableWindowOpeners
