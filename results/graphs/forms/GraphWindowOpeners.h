// GraphWindowOpeners: registers the two result-graph windows with the main
// window's opener table: "Inter-Drug Graphs" on inter.plt (command
// ViewInterGraphs) and "Intra-Drug Graphs" on intra.plt (ViewIntraGraphs). A
// new window is made for its file's name, and only for a whole result file
// (never for the files of an interrupted or failed run); a refresh is the
// window's Refresh_Plot.
#pragma once

class frmMain;

namespace GraphWindowOpeners {

void Register(frmMain& main);

} // namespace GraphWindowOpeners
