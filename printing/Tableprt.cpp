// Tableprt: page printing of result tables.
#include "printing/Tableprt.h"

#include "platform/DrawingSurface.h"
#include "platform/ReadableFile.h"
#include "printing/TablePagination.h"
#include "printing/TableRowCursor.h"
#include "results/tables/ResultTableDatabase.h"
#include "results/tables/TableDates.h"

#include <QFile>
#include <QSqlDatabase>
#include <QTextStream>

#include <cmath>

namespace Tableprt {

bool ListTablesToPrint(
    QSqlDatabase& db, QStringList& names, bool selectedOnly, const QSet<QString>& selected)
{
    names.clear();
    for (const QString& name : ResultTableDatabase::TableList(db))
        if (!selectedOnly || selected.contains(name))
            names << name;
    return !names.isEmpty();
}

bool IsNotedRow(const QVariant& rowFlags)
{
    return rowFlags.isNull() || rowFlags.toInt() >= 2;
}

double FitFontSize(DrawingSurface& surface, const QString& text, double size, double width)
{
    const double remembered = surface.fontSize();
    surface.setFontSize(size);
    while (surface.textWidth(text) > width && surface.fontSize() > 4)
        surface.setFontSize(surface.fontSize() - 1);
    const double fitted = surface.fontSize();
    surface.setFontSize(remembered);
    return fitted;
}

namespace {

[[nodiscard]] QStringList BlockLines(
    DrawingSurface& surface, const QStringList& footnotes, double width)
{
    const double available = width - surface.textWidth(QStringLiteral("II"));
    const auto measure = [&surface](const QString& text) { return surface.textWidth(text); };
    QStringList lines;
    for (const QString& footnote : footnotes)
        lines << TableMeasure::FootnoteLines(footnote, available, measure);
    return lines;
}

} // namespace

void PrintTitleBlock(
    DrawingSurface& surface, const QStringList& footnotes, double x, double y, double width)
{
    const double textX = x + surface.textWidth(QStringLiteral("I"));
    surface.setCurrentY(y);
    for (const QString& line : BlockLines(surface, footnotes, width)) {
        surface.setCurrentX(textX);
        surface.print(line);
    }
}

double TitleBlockHeight(DrawingSurface& surface, const QStringList& footnotes, double width)
{
    const qsizetype lines = BlockLines(surface, footnotes, width).size();
    return lines == 0 ? 0 : surface.textHeight(QStringLiteral("X")) * double(lines);
}

QString JobCaption(const QString& site, const QString& zone)
{
    QString caption;
    if (!site.isEmpty())
        caption = zone.isEmpty() ? site : site + QStringLiteral(" [") + zone + QStringLiteral("]");
    else if (!zone.isEmpty())
        caption = QStringLiteral("Zone: ") + zone;
    return caption.trimmed();
}

QSet<QString> LoadSelection(const QString& fileName, const QStringList& names)
{
    QSet<QString> selected;
    QFile file;
    if (fileName.isEmpty() || !ReadableFile::Open(file, fileName, nullptr, QIODevice::Text))
        return selected;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        for (const QString& name : names)
            if (name.compare(line, Qt::CaseInsensitive) == 0) {
                selected.insert(name);
                break;
            }
    }
    return selected;
}

namespace {

// One print job: the state that runs across its pages and tables.
class TableJobPrinter {
public:
    TableJobPrinter(const TablePrintJobValues& job, TablePrintOptions& options, QSqlDatabase& db,
        const QString& fontName, double fontSize, TablePrintDevice& device)
        : job(job),
          options(options),
          db(db),
          fontName(fontName),
          fontSize(fontSize),
          device(device),
          s(device.surface())
    {
    }

    QString Run();
    // The tables the job prints, in the list's order: the one it names, its
    // selection or every table, less those without their Sizes row, which
    // the print told before it began (TablePrintSetup) and which are put in
    // lacking. options.Filter becomes true for a single table.
    QStringList TablesToPrint(const QStringList& names, QStringList& lacking);
    // The pages PrintTable makes of one table, drawing no rows or frames and
    // beginning no document; 0 when the table cannot be read.
    int Count(const QString& table);

private:
    // The page area of the job's orientation and margins, and the part of it
    // below and above the page furniture.
    void SetPageArea();
    // Prints one table; false when the job has to stop (error set).
    bool PrintTable(const QString& table, bool lastTable);

    // The titles and footnotes of the table being printed, alike on its pages.
    struct TableText {
        QStringList titles;
        double titleSize = 0;       // the titles' font size, fitted to the page width
        double titleLineHeight = 0; // a title line at 1.4 times the table font
        QStringList footnotes;
    };
    // The columns of one page and where they stand across it.
    struct TablePage {
        int first = 2;            // first column of the range (column 2 may repeat before it)
        int last = 2;             // last column of the range
        double tableX = 0;        // the table's left edge
        double tableWidth = 0;    // the printed columns' width
        double footnoteWidth = 0; // the width the footnotes are broken to
    };
    // The steps of PrintTable. MeasureColumns: the table's column widths, and
    // column 2 kept from repeating when it and the widest other column
    // overfill the page; false (error set) without a Sizes row.
    bool MeasureColumns(const QString& table);
    TableText ReadTableText(const QString& table);
    // The columns from first on that fit across a page (last set to the last
    // of them), placed as the table's first page set: centred when the whole
    // table fits across, else at the left edge on every page.
    TablePage PlacePage(int first, int& last, bool firstPage, bool& severalAcross) const;
    // Prints the titles of a page; answers where its headings begin.
    double PrintTitles(const TableText& text);
    // Prints the page's rows from rowY on while there is room; rowY ends under
    // the last one. False (error set) when the rows cannot be read.
    bool PrintPageRows(TableRowCursor& rows, const TablePage& page, const QStringList& footnotes,
        double headingBottom, double rowLimit, double lineHeight, double& rowY);
    // The footnotes under the page's rows: on every page when the job asks
    // for them, else under the last rows or on a page of their own. False
    // (error set) when that page cannot be begun.
    bool PrintPageFootnotes(
        const TablePage& page, const QStringList& footnotes, double footnoteY, bool rowsRemain);
    void ResetFont();
    void PrintHeadings(int first, int last, double tableX, double top, double& bottom);
    void PrintRow(const TableRowCursor& rows, int first, int last, double tableX, double y);
    void PrintFrames(int first, int last, double tableX, double pageTableWidth, double headingTop,
        double headingHeight, double rowsHeight);
    void Furniture();
    bool NewPage(bool countIt);
    QList<int> PrintedColumns(int first, int last) const;

    const TablePrintJobValues& job;
    TablePrintOptions& options;
    QSqlDatabase& db;
    QString fontName;
    double fontSize;
    TablePrintDevice& device;
    DrawingSurface& s;

    PrintArea R; // page area inside the margins
    PrintArea W; // R less a 10-point line at the top and at the bottom
    double printableWidth = 0;
    ColumnWidthTable layout; // the current table's columns
    int pageCounter = 1;     // runs on across the tables of the job
    int previousBand = 0;    // band bit of the row read before
    bool rulePending = false;
    bool counting = false; // pages are counted, not printed
    int pagesCounted = 0;  // new pages while counting
    QString error;
};

void TableJobPrinter::ResetFont()
{
    s.setDrawStyle(Surface::DrawStyle::Solid);
    s.setForeColor(0);
    s.setFontSize(fontSize);
    if (fontSize < 8) {
        device.setFontName(fontName);
        s.setFontSize(fontSize);
    }
    s.setFontBold(false);
}

QList<int> TableJobPrinter::PrintedColumns(int first, int last) const
{
    QList<int> columns;
    if (first > 2 && options.RepeatCol1)
        columns << 2;
    for (int c = first; c <= last; ++c)
        columns << c;
    return columns;
}

void TableJobPrinter::PrintHeadings(int first, int last, double tableX, double top, double& bottom)
{
    s.setFontBold(true);
    s.setFontSize(fontSize);
    const double y = top + s.textHeight(QStringLiteral("X")) / 4;
    bottom = y;
    double left = tableX;
    for (const int c : PrintedColumns(first, last)) {
        const double width = layout.columnWidth(c);
        s.setCurrentY(y);
        for (const QString& cell : layout.headings.value(c)) {
            s.setCurrentX(left + (width - s.textWidth(cell)) / 2);
            s.print(cell);
            bottom = std::max(bottom, s.currentY());
        }
        left += width;
    }
}

void TableJobPrinter::PrintRow(
    const TableRowCursor& rows, int first, int last, double tableX, double y)
{
    // A row takes one line whatever it holds: counting needs no cell of it.
    if (counting)
        return;
    const double xWidth = s.textWidth(QStringLiteral("X"));
    double left = tableX;
    for (const int c : PrintedColumns(first, last)) {
        const double width = layout.columnWidth(c);
        const QVariant value = rows.field(c - 1);
        if (!value.isNull()) {
            const QString text = TableDates::ShownCell(value.toString(), layout.style.value(c));
            double x = left;
            switch (layout.style.value(c) & 3) {
            case 0:
                x = left + xWidth / 2;
                break;
            case 1:
                x = left + (width - s.textWidth(text)) / 2;
                break;
            case 2:
                x = left + width - s.textWidth(text) - xWidth / 2;
                break;
            default:
                x = left + xWidth;
                break;
            }
            s.setCurrentX(x);
            s.setCurrentY(y);
            s.print(text, true);
        }
        left += width;
    }
}

void TableJobPrinter::PrintFrames(int first, int last, double tableX, double pageTableWidth,
    double headingTop, double headingHeight, double rowsHeight)
{
    if (counting)
        return;
    const double rowsTop = headingTop + headingHeight;
    s.box(tableX - 40, headingTop - 40, tableX + pageTableWidth + 40, rowsTop + rowsHeight + 40);
    s.box(tableX, headingTop, tableX + pageTableWidth, rowsTop);
    s.box(tableX, rowsTop, tableX + pageTableWidth, rowsTop + rowsHeight);
    const QList<int> columns = PrintedColumns(first, last);
    double x = tableX;
    for (qsizetype i = 0; i + 1 < columns.size(); ++i) {
        x += layout.columnWidth(columns[i]);
        s.line(x, headingTop, x, rowsTop + rowsHeight);
    }
}

void TableJobPrinter::Furniture()
{
    device.pageHeading(job.StartNumber + pageCounter - 1, job.PageNumbers, job.PagePosition, R,
        JobCaption(job.Site, job.Zone), job.Header);
    s.setFontSize(fontSize);
}

bool TableJobPrinter::NewPage(bool countIt)
{
    if (countIt)
        ++pageCounter;
    if (counting) {
        ++pagesCounted;
        return true;
    }
    if (!device.newPage()) {
        error = QStringLiteral("The printer did not take a new page. ") + device.failure();
        return false;
    }
    return true;
}

bool TableJobPrinter::PrintTable(const QString& table, bool lastTable)
{
    TableRowCursor rows(db, table, counting);
    if (!rows.open()) {
        error = QStringLiteral("The table \"%1\" cannot be read: %2")
                    .arg(ResultTableDatabase::DisplayName(table), rows.lastError());
        return false;
    }
    if (!MeasureColumns(table))
        return false;
    const TableText text = ReadTableText(table);

    const int C = layout.upper();
    bool firstPage = true;
    bool severalAcross = false;
    int last = C;
    qint64 bookmark = 0;
    bool bookmarkHeld = false;
    while (true) {
        // Column range of this page: the next columns of the same rows, or
        // the first columns of the next rows.
        int first = 2;
        if (!firstPage && last < C) {
            first = last + 1;
            if (bookmarkHeld && !rows.seek(bookmark)) {
                error = rows.lastError();
                return false;
            }
        } else {
            bookmarkHeld = false;
        }
        const TablePage page = PlacePage(first, last, firstPage, severalAcross);

        const double headingTop = PrintTitles(text);
        const double reserve
            = options.Footnotes ? TitleBlockHeight(s, text.footnotes, page.footnoteWidth) : 0;

        double headingBottom = headingTop;
        PrintHeadings(page.first, page.last, page.tableX, headingTop, headingBottom);
        const double boldX = s.textHeight(QStringLiteral("X"));
        const double headingHeight = headingBottom + boldX / 3 - headingTop;
        const double rowsTop = headingTop + headingHeight;
        s.setFontBold(false);
        s.setFontSize(fontSize);
        const double lineHeight = s.textHeight(QStringLiteral("X"));

        if (!rows.atEnd()) {
            bookmark = rows.bookmark();
            bookmarkHeld = true;
        }

        const double rowLimit = W.bottom - reserve - 3.2 * lineHeight;
        if (headingBottom >= rowLimit) {
            s.setCurrentX(0);
            s.setCurrentY(headingBottom);
            s.print(QStringLiteral("Selected font is too large - no room to print!"));
            s.print(QStringLiteral("Reduce font size and try again..."));
            if (!lastTable && !NewPage(true))
                return false;
            return true;
        }

        double rowY = rowsTop;
        if (!PrintPageRows(rows, page, text.footnotes, headingBottom, rowLimit, lineHeight, rowY))
            return false;

        const double rowsHeight = rowY - rowsTop;
        PrintFrames(page.first, page.last, page.tableX, page.tableWidth, headingTop, headingHeight,
            rowsHeight);
        Furniture();
        const double footnoteY = rowsTop + rowsHeight + lineHeight / 2 + 120;
        const bool rowsRemain = !rows.atEnd();
        const bool tableEnds = last >= C && !rowsRemain;
        const bool countNext = !(options.PageSequence && last < C);
        if (!PrintPageFootnotes(page, text.footnotes, footnoteY, rowsRemain))
            return false;
        if (tableEnds) {
            if (!lastTable && !NewPage(true))
                return false;
            return true;
        }
        if (!NewPage(countNext))
            return false;
        firstPage = false;
    }
}

TableJobPrinter::TablePage TableJobPrinter::PlacePage(
    int first, int& last, bool firstPage, bool& severalAcross) const
{
    TablePage page;
    page.first = first;
    page.tableWidth = TablePagination::ColumnsThatFit(
        options.RepeatCol1, layout, page.first, last, printableWidth);
    page.last = last;
    if (firstPage)
        severalAcross = last < layout.upper();
    page.tableX = severalAcross ? W.left
                                : std::max(W.left, W.left + (printableWidth - page.tableWidth) / 2);
    page.footnoteWidth = (severalAcross ? printableWidth : page.tableWidth) + 80;
    return page;
}

bool TableJobPrinter::MeasureColumns(const QString& table)
{
    ResetFont();
    // A table without its Sizes row has no widths of its own: it is told as a
    // format error, and none of it is drawn with the widths of the table before.
    if (!TableMeasure::ComputeColumnWidths(layout, db, table, s)) {
        error = QStringLiteral("The table \"%1\" has no 'size' entry.")
                    .arg(ResultTableDatabase::DisplayName(table));
        return false;
    }
    const int C = layout.upper();
    if (C > 2) {
        double widest = 0;
        for (int c = 3; c <= C; ++c)
            widest = std::max(widest, layout.columnWidth(c));
        if (layout.columnWidth(2) + widest > printableWidth)
            options.RepeatCol1 = false;
    }
    return true;
}

TableJobPrinter::TableText TableJobPrinter::ReadTableText(const QString& table)
{
    TableText text;
    // Title font: 1.4 times the table font, bold, fitted to the page width.
    s.setFontSize(fontSize * 1.4);
    s.setFontBold(true);
    text.titleLineHeight = s.textHeight(QStringLiteral("X"));
    text.titles = TableMeasure::ReadTitles(db, table);
    QString widestTitle;
    double widestWidth = -1;
    for (const QString& title : std::as_const(text.titles)) {
        const double width = s.textWidth(title);
        if (width > widestWidth) {
            widestWidth = width;
            widestTitle = title;
        }
    }
    text.titleSize = FitFontSize(s, widestTitle, s.fontSize(), printableWidth);
    s.setFontSize(fontSize);
    s.setFontBold(false);
    text.footnotes = TableMeasure::ReadFootnotes(db, table);
    return text;
}

double TableJobPrinter::PrintTitles(const TableText& text)
{
    // Titles, centred on the page.
    s.setFontSize(text.titleSize);
    s.setFontBold(true);
    double y = W.top;
    for (const QString& title : text.titles) {
        s.setCurrentX(W.left + (printableWidth - s.textWidth(title)) / 2);
        s.setCurrentY(y);
        s.print(title);
        y += text.titleLineHeight;
    }
    const double headingTop = y + text.titleLineHeight / 2;
    s.setFontBold(false);
    s.setFontSize(fontSize);
    return headingTop;
}

bool TableJobPrinter::PrintPageRows(TableRowCursor& rows, const TablePage& page,
    const QStringList& footnotes, double headingBottom, double rowLimit, double lineHeight,
    double& rowY)
{
    double currentY = headingBottom;
    while (currentY < rowLimit && !rows.atEnd()) {
        const QVariant flags = rows.field(0);
        if (!flags.isNull()) {
            const int band = flags.toInt() & 1;
            if (band != previousBand)
                rulePending = true;
            previousBand = band;
        }
        if (!options.NotedOnly || IsNotedRow(flags)) {
            if (rulePending) {
                s.line(page.tableX, rowY, page.tableX + page.tableWidth, rowY);
                rulePending = false;
            }
            PrintRow(rows, page.first, page.last, page.tableX, rowY);
            currentY = rowY;
            rowY += lineHeight;
        }
        rows.next();
        if (!options.Footnotes && !rows.atEnd() && rows.isLast()) {
            const double reserve = TitleBlockHeight(s, footnotes, page.footnoteWidth);
            if (rowY + 2.2 * lineHeight + reserve > W.bottom)
                break;
        }
    }
    if (!rows.lastError().isEmpty()) {
        error = rows.lastError();
        return false;
    }
    return true;
}

bool TableJobPrinter::PrintPageFootnotes(
    const TablePage& page, const QStringList& footnotes, double footnoteY, bool rowsRemain)
{
    if (rowsRemain) {
        if (options.Footnotes)
            PrintTitleBlock(s, footnotes, page.tableX, footnoteY, page.footnoteWidth);
    } else if (options.Footnotes) {
        PrintTitleBlock(s, footnotes, page.tableX, footnoteY, page.footnoteWidth);
    } else if (!footnotes.isEmpty()) {
        const double height = TitleBlockHeight(s, footnotes, page.footnoteWidth);
        if (footnoteY + height < W.bottom) {
            PrintTitleBlock(s, footnotes, page.tableX, footnoteY, page.footnoteWidth);
        } else {
            // No room under the last rows: the footnotes take the next
            // page of their own, with its furniture.
            if (!NewPage(true))
                return false;
            Furniture();
            PrintTitleBlock(s, footnotes, page.tableX, W.top, page.footnoteWidth);
        }
    }
    return true;
}

void TableJobPrinter::SetPageArea()
{
    R = device.pageArea(job.Orientation == 0 ? job.PortraitMargins : job.LandscapeMargins);
    s.setFontSize(10);
    W = R;
    W.top = R.top + std::abs(s.textHeight(QStringLiteral("A")));
    W.bottom = R.bottom - std::abs(s.textHeight(QString()));
    printableWidth = W.right - W.left;
}

// The same steps as Run's up to its first table, without the document.
int TableJobPrinter::Count(const QString& table)
{
    counting = true;
    pagesCounted = 0;
    s.setScaleMode(Surface::ScaleMode::Twips);
    // Pages counted in the other orientation would be no count of the print.
    const TurnedPages turned(device, job.Orientation);
    if (!turned.turned())
        return 0;
    device.setFontName(fontName);
    s.setFontSize(fontSize);
    SetPageArea();
    // As the last table of a job: no page break after it.
    const bool read = PrintTable(table, true);
    layout = ColumnWidthTable();
    return read ? pagesCounted + 1 : 0;
}

QStringList TableJobPrinter::TablesToPrint(const QStringList& names, QStringList& lacking)
{
    QStringList tables;
    if (job.PrintSingle > 0) {
        if (job.PrintSingle <= names.size())
            tables << names[job.PrintSingle - 1];
        options.Filter = true;
    } else if (!options.Filter) {
        // No stored selection leaves the list empty: nothing is printed.
        (void)ListTablesToPrint(db, tables, true, LoadSelection(job.SELFileName, names));
    } else {
        tables = names;
    }
    QStringList whole;
    for (const QString& table : std::as_const(tables))
        (TableMeasure::HasSizesRow(db, table) ? whole : lacking) << table;
    return whole;
}

QString TableJobPrinter::Run()
{
    QStringList names;
    if (!ListTablesToPrint(db, names, false, {}))
        return {};
    // Chosen before the document begins: a job of tables none of which can
    // be printed asks for no file and prints no empty document.
    QStringList lacking;
    const QStringList tables = TablesToPrint(names, lacking);
    // The job reads a private copy of the table file, which is not named.
    if (tables.isEmpty() && !lacking.isEmpty())
        return ResultTableDatabase::LackingSizesMessage(
            ResultTableDatabase::LackingSizesUse::Printed, QString(), lacking);
    s.setScaleMode(Surface::ScaleMode::Twips);
    // A page laid out in one orientation never prints in the other.
    const TurnedPages turned(device, job.Orientation);
    if (!turned.turned())
        return job.Orientation == 1
            ? QStringLiteral("The printer cannot turn its pages to landscape.")
            : QStringLiteral("The printer cannot turn its pages to portrait.");
    if (!device.beginDocument(error))
        return error;
    device.setFontName(fontName);
    s.setFontSize(fontSize);

    SetPageArea();
    for (qsizetype i = 0; i < tables.size() && error.isEmpty(); ++i)
        if (!PrintTable(tables[i], i + 1 == tables.size()))
            break;
    // A job that failed leaves its document to the caller, who drops it.
    const bool ended = !error.isEmpty() || device.endDocument();
    if (error.isEmpty() && !ended)
        error = QStringLiteral("The printer did not finish the document. ") + device.failure();
    layout = ColumnWidthTable();
    return error;
}

} // namespace

QString PrintTables(const TablePrintJobValues& job, TablePrintOptions& options, QSqlDatabase& db,
    const QString& fontName, double fontSize, TablePrintDevice& device)
{
    return TableJobPrinter(job, options, db, fontName, fontSize, device).Run();
}

int CountTablePages(const TablePrintJobValues& job, TablePrintOptions& options, QSqlDatabase& db,
    const QString& fontName, double fontSize, TablePrintDevice& device, const QString& table)
{
    return TableJobPrinter(job, options, db, fontName, fontSize, device).Count(table);
}

} // namespace Tableprt
