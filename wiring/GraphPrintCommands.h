// GraphPrintCommands: the print commands of a graph window: Page Layout (the
// print options on their graph and margin pages, then every graph window in
// line with them), Print (the print dialog for the window's graphs) and Print
// Current Graph (the graph on screen, alone on its page, at once).
//
// Each first makes sure there is a printer. One print job runs at a time, and
// while it runs no graph window closes (the job pumps no events).
#pragma once

class frmPlotChild;
class QWidget;

namespace GraphPrintCommands {

void mnuPageLayout_Click(frmPlotChild& window);
void mnuPrint_Click(frmPlotChild& window);
void mnuPrintCurrent_Click(frmPlotChild& window);

// Gives every graph window these commands and the print dialogs their
// graphs-per-page dialog; dialogs open over owner (the main window).
void Install(QWidget* owner);

} // namespace GraphPrintCommands
