// TablePrintCommands: Page Layout, Print and Print Current Table of a table window.
#include "wiring/TablePrintCommands.h"

#include "app/HelpTopic.h"
#include "app/INISettings.h"
#include "app/forms/FormManipulation.h"
#include "app/forms/frmMain.h"
#include "platform/PrintDevice.h"
#include "platform/Prompt.h"
#include "printing/Print.h"
#include "printing/PrintOptions.h"
#include "printing/TablePrintJob.h"
#include "printing/TablePrinterDevice.h"
#include "printing/forms/PrinterRefusal.h"
#include "printing/forms/frmLayout.h"
#include "printing/forms/frmTablePrint.h"
#include "results/tables/MainTable.h"
#include "results/tables/forms/frmTableChild.h"

#include <QApplication>

#include <memory>

namespace TablePrintCommands {

namespace {

// The program's printer for one print command, given back in the orientation
// it had (the print dialog turns it to count the pages).
class PrinterOrientation {
public:
    PrinterOrientation() : printer(Print::Printer()), orientation(printer.orientation()) { }
    ~PrinterOrientation()
    {
        if (!printer.isPrinting() && printer.orientation() != orientation)
            printer.setOrientation(orientation);
    }
    PrintDevice& printer;

private:
    int orientation;
};

// The name of a print of the noted rows only.
const QString NotedRowsOnlyName = QStringLiteral("Noted Rows Only, as last chosen in Print Review");

} // namespace

void mnuPageLayout_Click(frmTableChild& window)
{
    if (!PrinterRefusal::HasPrinter(PrinterRefusal::Command::PageLayout))
        return;
    PrintOptions options;
    options.load(window.resultSortOrder());
    frmLayout layout(options, window.resultSortOrder(), 4626, &window);
    layout.Loading = true;
    if (frmMain* main = window.mainWindow())
        FormManipulation::CenterFormOver(&layout, main);
    layout.Loading = false;
    // The font chosen there is the printer's: the table windows keep theirs.
    layout.exec();
}

void mnuPrint_Click(frmTableChild& window)
{
    if (!PrinterRefusal::HasPrinter(PrinterRefusal::Command::Print))
        return;
    PrinterOrientation printer;
    PrintOptions options;
    options.load(window.resultSortOrder());
    const QString path = window.databasePath();
    TablePrintServices services;
    services.layout = [&options] { return TableLayoutFromOptions(options); };
    services.measuring
        = [&printer] { return std::make_unique<TablePrinterDevice>(printer.printer); };
    services.showLayout = [&options, sortOrder = window.resultSortOrder()](int orientation) {
        options.TableOrient = orientation;
        frmLayout layout(options, sortOrder, 4626, QApplication::activeModalWidget());
        layout.exec();
        return options.TableOrient;
    };
    services.printSetup = [&options] {
        if (Print::ShowPrinterSetup(frmTablePrint::PrintSetupHelpContextID))
            options.TableFonts = Print::FillPrinterFontList(options.tableFont(), false);
    };
    services.chosenTable = window.currentTable();
    services.print = [&window, &options, &printer](TablePrintSetup& setup) {
        return window.runPrintJob([&] {
            return TablePrintJob::PrintTablesMain(
                0, setup.PageOrientation, setup, options, printer.printer);
        });
    };
    {
        frmTablePrint dialog(path, services, &window);
        dialog.exec();
    }
    // Closed with or without printing, the table stays where the user was.
    window.reopenKeepingPlace();
}

void mnuPrintCurrent_Click(frmTableChild& window)
{
    // Its Print to File dialog and messages open the page of Print Current.
    const Prompt::HelpScope help(HelpTopics::number(HelpTopic::PrintCurrent));
    const QString stored = INISettings::ReadINIValue(QStringLiteral("TablePrint"),
        QStringLiteral("Orientation"), QStringLiteral("Portrait"), INISettings::TypeText)
                               .toString();
    const int landscape
        = stored.compare(QLatin1String("Landscape"), Qt::CaseInsensitive) == 0 ? 1 : 0;
    if (!PrinterRefusal::HasPrinter(PrinterRefusal::Command::PrintShown))
        return;
    PrinterOrientation printer;
    PrintOptions options;
    options.load(window.resultSortOrder());
    const QString path = window.databasePath();
    const int table = window.currentTable() + 1;
    TablePrintSetup setup;
    setup.Load(path);
    {
        TablePrinterDevice measuring(printer.printer);
        // A database that cannot be read counts no pages; the job below then tells why.
        (void)setup.CountPagesToPrint(path, measuring, TableLayoutFromOptions(options));
    }
    // A table without its Sizes row cannot be printed: told once, before the
    // Print to File dialog would ask for a file that gets nothing.
    if (setup.TellLackingSizesOnce(table - 1))
        return;
    // Noted rows only carries over from the last Print Review, perhaps of
    // another study: the document says so, so that the part printed is not
    // taken for the whole table.
    if (setup.NotedOnly)
        printer.printer.setDocumentName(NotedRowsOnlyName);
    // The job tells its own failure; the command has nothing left to do either way.
    (void)window.runPrintJob([&] {
        return TablePrintJob::PrintTablesMain(table, landscape, setup, options, printer.printer);
    });
}

void Install()
{
    frmTableChild::PrintCommands commands;
    commands.pageLayout = mnuPageLayout_Click;
    commands.print = mnuPrint_Click;
    commands.printCurrent = mnuPrintCurrent_Click;
    frmTableChild::setPrintCommands(commands);
}

} // namespace TablePrintCommands
