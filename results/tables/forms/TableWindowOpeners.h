// TableWindowOpeners: registers the two result-table windows with the main
// window's opener table: the inter-drug tables on inter.mdb (command
// ViewInterTables) and the intra-drug tables on intra.mdb (ViewIntraTables).
// A new window is made for its run kind and its database's name; a refresh is
// the window's Refresh_Table.
#pragma once

class frmMain;

namespace TableWindowOpeners {

void Register(frmMain& main);

} // namespace TableWindowOpeners
