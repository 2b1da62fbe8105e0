// TablePrintJob: one table print job from the "Print Review" choices and the
// page layout: the landscape check, a private copy of the table database and a
// job file (in the print jobs' private temporary folder, after a disk-space
// check), the job written to the file and read back, the tables printed from
// what was read, as many times as copies were asked for, and every temporary
// file removed on every path.
//
// A job that fails tells the user why ("Table Printing") and leaves no
// output behind; the caller keeps its dialog open.
#pragma once

#include "printing/TablePrintSetup.h"

class PrintDevice;
struct PrintOptions;

// The page layout values of the print options.
[[nodiscard]] TableLayoutValues TableLayoutFromOptions(const PrintOptions& options);

namespace TablePrintJob {

// Prints tableNumber (1-based, in the window's order) alone, or with 0 the
// tables the set-up chooses, in orientation (1 landscape, else portrait) on
// the printer. True when the document was printed; false when the job was
// refused, cancelled (the PDF printer's file dialog) or failed.
[[nodiscard]] bool PrintTablesMain(int tableNumber, int orientation, TablePrintSetup& setup,
    const PrintOptions& options, PrintDevice& printer);

} // namespace TablePrintJob
