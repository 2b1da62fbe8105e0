// TablePrintJob: one table print job.
#include "printing/TablePrintJob.h"

#include "app/StringUtils.h"
#include "platform/PrintDevice.h"
#include "platform/Prompt.h"
#include "printing/CorvessaPrinting.h"
#include "printing/PageLayout.h"
#include "printing/Print.h"
#include "printing/PrintJobSettings.h"
#include "printing/PrintOptions.h"
#include "printing/PrintTempFile.h"
#include "printing/TablePrintOptions.h"
#include "printing/TablePrinterDevice.h"
#include "printing/Tableprt.h"
#include "printing/ViewrPrt.h"

#include <QAtomicInt>
#include <QScopeGuard>
#include <QSqlDatabase>

// Footnotes 0 means footnotes on each page and PageSequence 0 means side by side; the margins of
// both orientations are carried in the order top, bottom, left, right.
TableLayoutValues TableLayoutFromOptions(const PrintOptions& options)
{
    TableLayoutValues layout;
    layout.fontName = options.tableFont();
    layout.fontSize = PrintOptionsText::toNumber(options.FontSize, nullptr);
    layout.repeatFirstColumn = options.LockColumn;
    layout.footnotesOnEachPage = options.Footnotes == 0;
    layout.sideBySide = options.PageSequence == 0;
    const PageMargins portrait = options.portraitMargins();
    const PageMargins landscape = options.landscapeMargins();
    layout.portrait = {portrait.top, portrait.bottom, portrait.left, portrait.right};
    layout.landscape = {landscape.top, landscape.bottom, landscape.left, landscape.right};
    return layout;
}

namespace TablePrintJob {

namespace {

void Tell(const QString& reason)
{
    Prompt::exclamation(QStringLiteral("Table Printing"), reason);
}

// Copies the four margins in the order TablePageMargins declares them.
[[nodiscard]] TablePageMargins Margins(const PageMargins& m)
{
    return {m.top, m.bottom, m.left, m.right};
}

} // namespace

bool PrintTablesMain(int tableNumber, int orientation, TablePrintSetup& setup,
    const PrintOptions& options, PrintDevice& printer)
{
    // The landscape check comes before any temporary file exists, so a refusal leaves nothing to
    // remove.
    if (orientation == 1 && !Print::CheckPrinterState()) {
        Prompt::exclamation(QStringLiteral("Print"),
            QStringLiteral("The current default printer does not support Landscape mode.  "
                           "Change the default printer using Print Setup or select a Portrait "
                           "page layout."));
        return false;
    }

    const QString dbPath = setup.TableFileRoot + QStringLiteral(".mdb");
    PrintJobSettings job;
    QString selFile;
    QString error;
    const QString jobFile = ViewrPrt::CheckPrintDiskSpace(dbPath, dbPath, job, &error);
    // The guard captures by reference, so the selection file created later and the data file set
    // in job are also removed on every return below.
    const auto cleanUp = qScopeGuard([&] {
        PrintTempFile::Remove(job.TempDataFile);
        PrintTempFile::Remove(jobFile);
        PrintTempFile::Remove(selFile);
    });
    // An empty job-file path stops the job, and a message is shown only when an error text came
    // back.
    if (jobFile.isEmpty()) {
        if (!error.isEmpty())
            Tell(QStringLiteral("The table database could not be copied for printing: ") + error);
        return false;
    }

    const TableLayoutValues layout = TableLayoutFromOptions(options);
    // The set-up total includes copies, and PageCount divides them back out: 24 shown with 3
    // copies gives 8, and with no numeric copies the total stands.
    const qint64 shown = setup.TotalPagesToPrint();
    bool ok = false;
    // ok is set only by the conversion, so non-numeric copies give 0.
    const int copies = StringUtils::IsNumeric(setup.Copies)
        ? StringUtils::CLng(StringUtils::ToDouble(setup.Copies), &ok)
        : 0;
    job.Site.clear();
    job.Zone.clear();
    job.ZoneStatus = true;
    job.Header.clear();
    job.Copies = ok ? copies : 0;
    job.PageCount
        = job.Copies > 0 ? int(StringUtils::RoundHalfEven(double(shown) / job.Copies)) : int(shown);
    job.Orientation = orientation == 1 ? 1 : 0;
    job.PageNumbers = setup.PageNumbers;
    job.PagePosition = setup.PagePosition;
    job.Font = layout.fontName;
    job.FontSize = layout.fontSize;
    job.StartNumber = StringUtils::IsNumeric(setup.StartNumber)
        ? StringUtils::CLng(StringUtils::ToDouble(setup.StartNumber))
        : 1;
    job.PortraitMargins = options.portraitMargins();
    job.LandscapeMargins = options.landscapeMargins();
    job.Color = false;
    job.PrintSingle = tableNumber;

    TablePrintOptions tableOptions;
    tableOptions.Range = setup.PrintSelected;
    tableOptions.RepeatCol1 = layout.repeatFirstColumn;
    tableOptions.PageSequence = layout.sideBySide;
    tableOptions.Footnotes = layout.footnotesOnEachPage;
    // Filter is the opposite of Range: either all tables or only the selected ones.
    tableOptions.Filter = !setup.PrintSelected;
    tableOptions.NotedOnly = setup.NotedOnly;
    if (setup.PrintSelected) {
        // The chosen names go to a temporary file named in the job; failing to create or fill it
        // ends the job, and the guard removes the file.
        selFile = PrintTempFile::Create();
        QStringList chosen;
        for (qsizetype i = 0; i < setup.tables.size(); ++i)
            if (setup.selected.value(i))
                chosen << setup.tables[i];
        QString reason;
        if (selFile.isEmpty() || !Settings::SaveListSelections(selFile, chosen, &reason)) {
            Tell(QStringLiteral("The selection of tables could not be written for printing.")
                + (reason.isEmpty() ? QString() : QStringLiteral("\n") + reason));
            return false;
        }
    }
    job.SELFileName = selFile;

    // Everything printed comes from what the job file gives back.
    ViewrPrt::ReadWritePrintJob(ViewrPrt::JobFileMode::Write, job, jobFile);
    // The options are written (mode 1), then read back (mode 0) into fresh structures together
    // with the job settings, so the print uses only what the file holds.
    TablePrintOptions::ReadWriteTablePrintOptions(1, tableOptions, jobFile);
    PrintJobSettings read;
    TablePrintOptions readOptions;
    TablePrintOptions::ReadWriteTablePrintOptions(0, readOptions, jobFile);
    ViewrPrt::ReadWritePrintJob(ViewrPrt::JobFileMode::Read, read, jobFile);

    TablePrintJobValues values;
    values.Orientation = read.Orientation;
    values.PortraitMargins = Margins(read.PortraitMargins);
    values.LandscapeMargins = Margins(read.LandscapeMargins);
    values.PrintSingle = read.PrintSingle;
    values.SELFileName = read.SELFileName;
    values.PageNumbers = read.PageNumbers;
    values.PagePosition = read.PagePosition;
    values.StartNumber = read.StartNumber;
    values.Site = read.Site;
    values.Zone = read.Zone;
    values.Header = read.Header;

    // Copies: the printer repeats the document, or the job prints it again.
    const int wanted = std::max(1, read.Copies);
    const bool printerRepeats = printer.printsCopies();
    // A printer that makes copies gets one run of the document. Otherwise its count is set to 1
    // and the loop runs wanted times, so 3 copies give 3 runs.
    printer.setCopies(printerRepeats ? wanted : 1);
    const int runs = printerRepeats ? 1 : wanted;

    // Each call takes its own connection name from an atomic counter, so overlapping jobs never
    // share a named connection.
    static QAtomicInt number;
    const QString connection
        = QStringLiteral("PrintTablesMain.%1").arg(number.fetchAndAddRelaxed(1));
    QString failure;
    TablePrinterDevice device(printer, runs);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(read.TempDataFile);
        // Opens read-only the temporary data file that the job file names.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!db.open()) {
            failure = QStringLiteral("The copy of the table database cannot be opened.");
        } else {
            // Stops at the first failure text, and a cancel breaks out as well.
            for (int run = 0; run < runs && failure.isEmpty(); ++run) {
                // Each run starts from the options as they were read back.
                TablePrintOptions copyOptions = readOptions;
                failure = Tableprt::PrintTables(
                    values, copyOptions, db, read.Font, read.FontSize, device);
                if (device.cancelled())
                    break;
            }
        }
        // The handle goes out of scope before removeDatabase below, so the connection is no longer
        // in use when it is removed.
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    // The printer's copy count goes back to 1 whatever happened.
    printer.setCopies(1);

    // A cancel returns false without a message.
    if (device.cancelled())
        return false;
    if (!failure.isEmpty()) {
        device.abort();
        CorvessaPrinting::PrintTrace(QStringLiteral("Table printing error: ") + failure);
        Tell(QStringLiteral("The tables were not printed: ") + failure);
        return false;
    }
    // The document is ended only if the printer still has one open; a failed end aborts it and
    // tells the user.
    if (printer.isPrinting()) {
        QString endError;
        if (!printer.end(&endError)) {
            device.abort();
            Tell(QStringLiteral("The tables were not printed: ") + endError);
            return false;
        }
    }
    return true;
}

} // namespace TablePrintJob
