// TablePrinterDevice: the table page printing on the program's printer (or
// any PrintDevice): page area by the printer routines' rule, page furniture
// by the printed page text, and copies. A printer that repeats a document
// itself is told the number of copies; on any other (the PDF printer) the
// job prints its tables again, and this device keeps the copies in one
// document: the end of a copy that is not the last one is a new page.
#pragma once

#include "printing/TablePrintDevice.h"

class PrintDevice;

class TablePrinterDevice : public TablePrintDevice {
public:
    // The printer is not owned. copies: how many times the job prints the
    // tables into this document (1 when the printer repeats it itself).
    explicit TablePrinterDevice(PrintDevice& printer, int copies = 1);

    DrawingSurface& surface() override;
    [[nodiscard]] int pageOrientation() const override;
    void setOrientation(int orientation) override;
    void setFontName(const QString& name) override;
    [[nodiscard]] bool beginDocument(QString& error) override;
    [[nodiscard]] PrintArea pageArea(const TablePageMargins& margins) override;
    [[nodiscard]] bool newPage() override;
    [[nodiscard]] bool endDocument() override;
    void pageHeading(int pageNumber, bool numbersOn, int position, const PrintArea& area,
        const QString& leftText, const QString& rightText) override;

    [[nodiscard]] QString failure() const override { return error; }

    // Drops the document (nothing is left of it).
    void abort();
    // True when the user cancelled the document's beginning (the PDF file).
    [[nodiscard]] bool cancelled() const { return wasCancelled; }

private:
    PrintDevice& printer;
    int copiesLeft;
    bool begun = false;
    bool wasCancelled = false;
    QString error;
};
