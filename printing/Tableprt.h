// Tableprt: printing the result tables of a result table database page by
// page: titles, bold centred headings, the rows in stored order with a rule
// where the row band changes, frames and column rules, a first column repeated
// on the pages across, footnotes on every page or after the table, and the
// page furniture. A table wider than the page splits into pages across (the
// same rows again with the next columns), a longer one into pages down.
//
// Positions are twips on the page surface, y growing downwards.
#pragma once

#include "printing/TableMeasure.h"
#include "printing/TablePrintDevice.h"
#include "printing/TablePrintOptions.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

class DrawingSurface;
class QSqlDatabase;

// What the page printing reads of a print job.
struct TablePrintJobValues {
    int Orientation = 0;               // 0 portrait, 1 landscape
    TablePageMargins PortraitMargins;  // inches
    TablePageMargins LandscapeMargins; // inches
    int PrintSingle = 0;               // 1-based table of the list; 0 the selection or all
    QString SELFileName;               // selection list file ("" for all tables)
    bool PageNumbers = true;
    int PagePosition = 1;       // 0..5: bottom left, right, centre, top left, right, centre
    int StartNumber = 1;        // number of the first page
    QString Site, Zone, Header; // page heading texts
};

namespace Tableprt {

// The result tables of the database in the table window's order; with
// selectedOnly only those named in selected. False (and an empty list) when
// no name was stored.
[[nodiscard]] bool ListTablesToPrint(
    QSqlDatabase& db, QStringList& names, bool selectedOnly, const QSet<QString>& selected);

// A row is noted when its flag field holds a star count: 2 or more, or Null
// (more stars than the field counts). A "*" inside a name notes nothing.
[[nodiscard]] bool IsNotedRow(const QVariant& rowFlags);

// The font size, from size down by whole points to no less than 4, at which
// text fits into width; the surface's font size is left as it was.
[[nodiscard]] double FitFontSize(
    DrawingSurface& surface, const QString& text, double size, double width);

// Prints footnotes from (x, y) wrapped to width less the width of "II", each
// line indented by the width of "I" (TableMeasure::FootnoteLines).
void PrintTitleBlock(
    DrawingSurface& surface, const QStringList& footnotes, double x, double y, double width);
// The height PrintTitleBlock takes for the footnotes at that width.
[[nodiscard]] double TitleBlockHeight(
    DrawingSurface& surface, const QStringList& footnotes, double width);

// Site [Zone], Site, "Zone: " Zone or "", trimmed.
[[nodiscard]] QString JobCaption(const QString& site, const QString& zone);

// Prints the job's tables on the device and ends its document. options may
// change: Filter becomes true for a single table, RepeatCol1 false once a
// table's first column and widest other column do not fit a page together.
// A table without its Sizes row is left out, telling nothing (the print told
// it before it began, TablePrintSetup); a job none of whose tables can be
// printed for that begins no document and answers why. The device is turned
// to the job's orientation and back; a device that cannot turn begins no
// document either.
// Answers "" when the job printed (also when nothing was to print) or the
// reason it stopped; a job that stopped leaves its document unended, for the
// caller to drop.
[[nodiscard]] QString PrintTables(const TablePrintJobValues& job, TablePrintOptions& options,
    QSqlDatabase& db, const QString& fontName, double fontSize, TablePrintDevice& device);

// The pages a print of the one table `table` makes with the job's orientation
// and margins and these options: the page printing itself runs, drawing no
// rows or frames, and counts its new pages instead of asking the device for
// them (the device begins no document). options changes as in PrintTables.
// 0 when the table cannot be read or the device cannot turn its pages.
[[nodiscard]] int CountTablePages(const TablePrintJobValues& job, TablePrintOptions& options,
    QSqlDatabase& db, const QString& fontName, double fontSize, TablePrintDevice& device,
    const QString& table);

// Reads a selection list file: the trimmed lines matching a name (without
// regard to case) select that name. A missing file selects nothing.
[[nodiscard]] QSet<QString> LoadSelection(const QString& fileName, const QStringList& names);

} // namespace Tableprt
