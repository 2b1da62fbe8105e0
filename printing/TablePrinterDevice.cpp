// TablePrinterDevice: table printing on the program's printer.
#include "printing/TablePrinterDevice.h"

#include "platform/DrawingSurface.h"
#include "platform/PrintDevice.h"
#include "printing/PageArea.h"
#include "printing/PageText.h"

TablePrinterDevice::TablePrinterDevice(PrintDevice& printer, int copies)
    : printer(printer), copiesLeft(std::max(1, copies))
{
}

DrawingSurface& TablePrinterDevice::surface()
{
    return printer.surface();
}

int TablePrinterDevice::pageOrientation() const
{
    return printer.orientation() == 2 ? 1 : 0;
}

void TablePrinterDevice::setOrientation(int orientation)
{
    printer.setOrientation(orientation == 1 ? 2 : 1);
}

void TablePrinterDevice::setFontName(const QString& name)
{
    if (printer.fontNames().contains(name.trimmed()))
        printer.surface().setFontName(name);
}

// A second call, made for each copy after the first, does not begin the document again: the copies
// share one document, so the next copy starts on a new page.
bool TablePrinterDevice::beginDocument(QString& cause)
{
    if (begun) // the next copy goes on in the same document
        return newPage();
    if (!printer.begin(&error)) {
        // A failed begin with an empty error text is taken as the user cancelling, which
        // cancelled() reports afterwards.
        wasCancelled = error.isEmpty();
        cause = error;
        return false;
    }
    begun = true;
    return true;
}

PrintArea TablePrinterDevice::pageArea(const TablePageMargins& margins)
{
    const PageArea area = Print::PageAreaFromMargins(
        printer, PageMargins {margins.top, margins.bottom, margins.left, margins.right});
    return PrintArea {area.top, area.bottom, area.left, area.right};
}

bool TablePrinterDevice::newPage()
{
    return printer.newPage(&error);
}

bool TablePrinterDevice::endDocument()
{
    // Each call counts down one copy, and only the last one ends the printer's document: with
    // copies 3, the first two calls return true and the third calls end.
    if (--copiesLeft > 0)
        return true;
    return printer.end(&error);
}

void TablePrinterDevice::pageHeading(int pageNumber, bool numbersOn, int position,
    const PrintArea& area, const QString& leftText, const QString& rightText)
{
    Print::PrintPageHeading(printer.surface(), pageNumber, numbersOn, position,
        PageArea {area.top, area.bottom, area.left, area.right}, leftText, rightText);
}

void TablePrinterDevice::abort()
{
    // Aborting is asked of the printer only while it is printing.
    if (printer.isPrinting())
        printer.abort();
}
