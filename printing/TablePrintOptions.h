// TablePrintOptions: the table print options of one print job (which tables,
// first column repeated, page numbering sequence, footnote placement, noted
// rows only). The job writes them into its job file as section "TablePrint"
// and prints from what it reads back.
#pragma once

#include <QString>

struct TablePrintOptions {
    bool Range = false;        // only the selected tables ("Selected" / "All")
    bool RepeatCol1 = false;   // first column on every page across
    bool PageSequence = false; // "SideBySide" (pages across share a number) / "Sequential"
    bool Footnotes = true;     // at the bottom of each page ("Page") / once after the table
    bool Filter = true;        // every table ("All") / the selected ones
    bool NotedOnly = false;    // only noted rows

    // mode 1 writes the options to section "TablePrint" of the INI file fileName
    // (the settings store when fileName is empty); any other mode reads them,
    // missing keys giving the defaults above. Texts compare without regard to
    // case; Footnotes is true for anything but "Table".
    static void ReadWriteTablePrintOptions(
        int mode, TablePrintOptions& options, const QString& fileName);
};
