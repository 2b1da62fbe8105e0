// TablePrintSetup: what the "Print Review" dialog holds, without the dialog:
// the result tables of the table window's database in the window's order and
// which of them are selected (remembered beside the database in
// <database without ".mdb">.sel), the choices of settings section
// "TablePrint", the number of copies, and each table's page count, from which
// the pages to print and the preview captions of the current table follow.
// Print Current Table builds one without a window.
#pragma once

#include "printing/TableMeasure.h"
#include "printing/TablePrintDevice.h"

#include <QList>
#include <QString>
#include <QStringList>

// The print options of the page layout that counting and printing read.
struct TableLayoutValues {
    QString fontName = QStringLiteral("Arial"); // table font
    double fontSize = 8.25;                     // points
    bool repeatFirstColumn = false;             // "Repeat First Column"
    bool footnotesOnEachPage = true;            // "At the bottom of each page"
    bool sideBySide = false;                    // page numbering sequence "SideBySide"
    TablePageMargins portrait;                  // inches
    TablePageMargins landscape;                 // inches
};

// A table's pages as its print makes them, and its page columns with the last
// one's share. A table whose first column and widest other column do not fit
// a page together stops the repeat of the first column, for itself and for
// the tables printed after it.
struct TablePageCount {
    int pages = 0;           // pages the table prints
    double across = 0;       // page columns, the last as a share (2.37)
    int pagesUnrepeated = 0; // pages once an earlier table stopped the repeat
    bool endsRepeat = false; // the table stops the repeat of the first column
    bool lacksSizes = false; // the table file has no Sizes row for it: it cannot be printed
};

class TablePrintSetup {
public:
    // Settings of section TablePrint that the dialog keeps.
    int PageOrientation = 0;                   // 0 portrait, 1 landscape
    bool PageNumbers = true;                   // "Include Page Numbers"
    QString StartNumber = QStringLiteral("1"); // "First Page Number:" as typed
    int PagePosition = 1;                      // 0..5
    QString PortraitMargins;                   // kept and written back
    QString LandscapeMargins;                  // kept and written back
    bool PrintSelected = false;                // "Print Selected" (else "Print All")
    bool NotedOnly = false;                    // "Print Noted Rows Only"
    QString Copies = QStringLiteral("1");      // "Number of Copies:" as typed; Load: Print Setup's

    // Path of the database without its ".mdb", the root of the selection file.
    QString TableFileRoot;
    QStringList tables;            // full names, in the window's order
    QList<bool> selected;          // one a table
    QList<TablePageCount> counts;  // one a table; 0 until counted
    int current = 0;               // the current table (list index), -1 when none
    double PagesAcross = 0;        // of the current table, by TotalPagesToPrint
    double FirstColumnShare = 0;   // of the last table counted
    bool lackingSizesTold = false; // TellLackingSizesOnce has told

    // Reads the tables of the database at path, the saved selection and the
    // settings, and takes the copies of Print Setup. With no table selected
    // from an earlier print, the chosen one (a list index; -1 none) is
    // selected, so that Print Selected starts from the table the user works
    // on, unless the user cleared the selection last time: a cleared
    // selection stays cleared. The current table is the first selected one
    // (else 0).
    void Load(const QString& databasePath, int chosen = -1);
    void RestoreSettings();
    void SaveSettings() const;
    // Selection file: missing lines select nothing; saving with nothing
    // selected leaves no file, and remembers that the selection was cleared. A save that fails
    // keeps the old file and gives false, with the file in *failedFile and the reason in *reason
    // when asked.
    void LoadSelection();
    [[nodiscard]] bool SaveSelection(
        QString* failedFile = nullptr, QString* reason = nullptr) const;

    // True when table i will print (Print All, or it is selected).
    [[nodiscard]] bool WillPrint(int i) const;
    // Counts every table's pages by running its print on the device, drawing
    // nothing, in the layout's font, orientation PageOrientation and margins
    // (as the print job reads them back); noted rows only is not counted in.
    // The device is turned back as it was. A table without its Sizes row
    // counts no pages (LackingSizes). False, every count 0, when the database
    // cannot be read or the device cannot turn its pages to PageOrientation.
    [[nodiscard]] bool CountPagesToPrint(
        const QString& databasePath, TablePrintDevice& device, const TableLayoutValues& layout);
    // The tables the last count found without their Sizes row (full names),
    // in the list's order; they count no pages and are left out of the print.
    [[nodiscard]] QStringList LackingSizes() const;
    // Tells, as "Table File Format Error", which tables cannot be printed for
    // want of their Sizes row (ResultTableDatabase::LackingSizesMessage), once for
    // this set-up however often its pages are counted again, so that the user
    // reads it once, before any file dialog of the print. only: the list index
    // of the one table the print takes (Print Current Table), told only when
    // that one lacks it; -1 for every table, adding "The other tables can be
    // printed." when any is whole. False when nothing was to be told.
    bool TellLackingSizesOnce(int only = -1);
    // Copies times the sum of the pages of the tables that print, in the list's
    // order (a table after one that stops the first column's repeat counts its
    // pages without it); sets PagesAcross of the current table.
    [[nodiscard]] qint64 TotalPagesToPrint();
    // Copies as a number: the text read as a number, else 0.
    [[nodiscard]] double CopiesValue() const;
    // The copies text once the box is left: "1" for text that is no number
    // or is below 1 once rounded half to even; else as typed.
    [[nodiscard]] static QString CheckedCopies(const QString& text);

    // Captions of the preview for the current table.
    [[nodiscard]] QString PreviewTitle() const;   // " Preview for <table> "
    [[nodiscard]] QString NoPrintWarning() const; // " Not selected - will not print " or ""
    [[nodiscard]] QString HowWide() const;        // "<n> pages across..." above 3, else ""
};
