// TablePrintCommands: the print commands of a result-table window: Page Layout
// (the print options on their table page), Print (the "Print Review" dialog
// for the window's tables) and Print Current Table (the table on screen, at
// once, in the stored orientation).
//
// Each first makes sure there is a printer; the printer is given back in the
// orientation it had.
#pragma once

class frmTableChild;

namespace TablePrintCommands {

void mnuPageLayout_Click(frmTableChild& window);
void mnuPrint_Click(frmTableChild& window);
void mnuPrintCurrent_Click(frmTableChild& window);

// Gives every table window these commands.
void Install();

} // namespace TablePrintCommands
