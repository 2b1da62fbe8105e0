// GraphWindowOpeners: registers the two result-graph windows with the main
// window's opener table: the inter-drug graphs on inter.plt (command
// ViewInterGraphs) and the intra-drug graphs on intra.plt (ViewIntraGraphs). A
// new window is made for its run kind and its file's name, and only for a
// whole result file (never for the files of an interrupted or failed run); a
// refresh is the window's Refresh_Plot.
#pragma once

class frmMain;

namespace GraphWindowOpeners {

void Register(frmMain& main);

} // namespace GraphWindowOpeners
