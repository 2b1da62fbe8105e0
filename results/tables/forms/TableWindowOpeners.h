// TableWindowOpeners: registers the two result-table windows with the main
// window's opener table: the inter-drug and the intra-drug tables, each shown by
// its kind's View command on its kind's table database (ResultWindowKind). A
// new window is made for its run kind and its database's name; a refresh is the
// window's Refresh_Table.
#pragma once

class frmMain;

namespace TableWindowOpeners {

void Register(frmMain& main);

} // namespace TableWindowOpeners
