// Print: the printer services every print command uses: which printer the
// program prints on, the printer set-up dialog, landscape and orientation,
// the printer font and the font lists of the print dialogs.
//
// The program's printer is ProgramPrinter (an installed printer or the PDF
// printer); the choice made in Print Setup is remembered in the settings store
// (section "Printer": "Name", "Orientation", "Paper", "Copies") and restored when
// the print code first reaches the printer. Tests install a device of their own
// with SetPrinter.
//
// The system's printer entry "name,driver,port", its registry and profile
// look-ups and the change of the system's default printer have no counterpart:
// the program's printer is its own and is named by its device name.
#pragma once

#include "app/HelpTopic.h"

#include <QString>
#include <QStringList>

class PrintDevice;

namespace Print {

// The printer the print code draws on: the installed device, else the
// program's printer (with the remembered choice restored on first use).
PrintDevice& Printer();
// Installs a device (not owned) in place of the program's printer; nullptr
// goes back to the program's printer.
void SetPrinter(PrintDevice* device);

// The printer's device name, or "" when there is no printer at all (not even
// the PDF printer); callers refuse to print on "".
[[nodiscard]] QString GetDefaultPrinterName();

// Makes the remembered printer the program's printer (the system's default,
// or the PDF printer, when none is remembered or it has gone).
void SelectDefaultPrinter();

// The printer set-up dialog with help topic helpContext: with no printer at
// all, the message "There are no printers attached to your system."; OK makes
// the chosen printer, orientation and paper the program's and remembers them
// with the number of copies; Cancel changes nothing. True when the user
// confirmed a choice.
bool ShowPrinterSetup(HelpTopic helpContext);
// The program's Print Setup command: ShowPrinterSetup with the topic of Print
// Setup whatever is passed.
void ShowPrinterDialog(HelpTopic helpContext = HelpTopic::PrintSetup);

// The number of copies chosen in Print Setup (1 when none was chosen): the
// copies every print makes unless its Print Review is told otherwise.
[[nodiscard]] int Copies();

// True when the printer can print landscape; the printer is left in portrait
// unless it already was in landscape.
[[nodiscard]] bool CheckPrinterState();

// Sets the orientation index (0 portrait, 1 landscape) when the printer's
// differs; true when it changed.
[[nodiscard]] bool SetPrinterOrientation(int orientationIndex);

// Makes fontName (untrimmed) the printer's font when the printer offers a
// font named exactly like the trimmed name, or the family that face is drawn
// in (FontFaces: "Liberation Sans" for "Arial"); otherwise nothing changes.
void SetPrinterFont(const QString& fontName);

// A font drop-down list: its entries and the selected index (-1: none).
struct FontList {
    QStringList entries;
    int selected = -1;
};

// The printer's fonts (only those the screen also has when screenSafe; here
// the screen and the printer share one font list, so the filter keeps each
// name once) with fontName selected, ignoring case, else "Arial", else entry
// 0; a printer without fonts gives the one entry fontName. A face the printer
// lacks selects the family it is drawn in ("Liberation Sans" for "Arial").
[[nodiscard]] FontList FillPrinterFontList(const QString& fontName, bool screenSafe);

// A copy of source with fontName selected, ignoring case (or the family it is
// drawn in), else "Arial", else entry 0; an empty source gives an empty list
// with nothing selected.
[[nodiscard]] FontList CopyFontList(const QStringList& source, const QString& fontName);

} // namespace Print
