// PrinterRefusal: what a print command says, and does, when there is no printer at all (not
// even the program's PDF printer): it shows its message (exclamation icon, OK) and stops.
#pragma once

namespace PrinterRefusal {

// Which message a command shows.
enum class Command {
    PageLayout, // "Feature Unavailable": "The page layouts are unavailable because there is
                // no default printer selected."
    Print,      // "Printing Unavailable": "There is no default printer selected, Vigitrax
                // cannot print." (the print dialogs of tables and graphs)
    PrintShown, // the same ending in "!" (Print Current Table or Graph, and the time-series
                // window's Print, which print what the window shows at once)
};

// True when there is a printer (Print::GetDefaultPrinterName, trimmed, is not empty);
// otherwise shows the command's message and answers false.
[[nodiscard]] bool HasPrinter(Command command);

} // namespace PrinterRefusal
