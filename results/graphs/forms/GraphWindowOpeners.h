// GraphWindowOpeners: registers the two result-graph windows with the main
// window's opener table: the inter-drug and the intra-drug graphs, each shown by
// its kind's View command on its kind's graph file (ResultWindowKind). A new
// window is made for its run kind and its file's name, and only for a
// whole result file (never for the files of an interrupted or failed run); a
// refresh is the window's Refresh_Plot.
#pragma once

class frmMain;

namespace GraphWindowOpeners {

void Register(frmMain& main);

} // namespace GraphWindowOpeners
