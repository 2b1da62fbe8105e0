// TablePrintFixture: result table databases for the printing tests, made the
// program's way (a table file converted by Tablbase::ConvertTableFile), and a
// print device that records pages on the recording surface.
#pragma once

#include "platform/RecordingSurface.h"
#include "printing/TablePrintDevice.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace TablePrintFixture {

struct Table {
    QStringList titles;
    QString styles;              // one letter a column: l, c, r
    QList<QStringList> headings; // heading rows, a cell a column
    QStringList footnotes;       // each begins with a capital (a lower-case line continues one)
    QList<QStringList> rows;     // a row {"-"} alone changes the band
};

// The table file text of the tables.
QByteArray TableFileText(const QList<Table>& tables);
// Writes and converts the tables as tableFileName ("intra.tbl") in folder, the
// working folder from then on; the database's path, "" on failure.
QString MakeDatabase(
    const QString& folder, const QString& tableFileName, const QList<Table>& tables);
// n rows of c cells "r<i>c<j>" (1-based), for tables of a given length.
QList<QStringList> Rows(int n, int columns, int cellWidth = 0);
// The print windows' three tables as "intra.tbl" in folder (see MakeDatabase):
// "Table 1 first" of 2 columns and 30 rows, secondTitle of 5 columns of
// 20-character cells and 100 rows, and "Table 3 third" like the first.
QString MakeThreeTables(const QString& folder, const QString& secondTitle);

// A connection named `name` to the database at path.
QSqlDatabase Open(const QString& path, const QString& name);
// Removes the Sizes row of the table the print lists at `index` (from 0) in
// the database at path, as a table file without that row converts; the name
// of that table, "" when no row was removed.
QString CutSizesRow(const QString& path, int index);

} // namespace TablePrintFixture

// A print device over a recording surface: a letter page of 8.5 x 11 inches at
// 96 DPI whose page area is the paper inside the margins; page headings are
// recorded as numbers. Every op is kept with the page it was drawn on.
class RecordingTableDevice : public TablePrintDevice {
public:
    RecordingTableDevice();

    DrawingSurface& surface() override { return recorder; }
    int pageOrientation() const override { return orientation; }
    // Turns the pages unless canTurn is false (a printer without landscape).
    void setOrientation(int orientation) override;
    void setFontName(const QString& name) override { recorder.setFontName(name); }
    bool beginDocument(QString&) override { return ++begun, true; }
    PrintArea pageArea(const TablePageMargins& margins) override;
    bool newPage() override;
    bool endDocument() override;
    void pageHeading(int pageNumber, bool numbersOn, int position, const PrintArea& area,
        const QString& leftText, const QString& rightText) override;

    int pageCount() const { return int(pages.size()); }
    // The texts drawn on page p (0-based), in order.
    QStringList texts(int page) const;
    // The ops of page p.
    QList<Surface::DrawOp> ops(int page) const { return pages.value(page); }
    QList<int> numbers;   // page numbers printed, in order
    QList<int> positions; // their positions
    int orientation = 0;
    int orientationChanges = 0;
    bool canTurn = true;
    bool ended = false;
    int begun = 0;
    bool failNewPage = false;

private:
    void takePage();
    RecordingSurface recorder;
    QList<QList<Surface::DrawOp>> pages;
};
