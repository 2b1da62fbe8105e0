// PrintDevice: the printer as the print code sees it: one drawing surface over
// the printable area of the page, the paper around it, the orientation, the
// fonts, the number of copies, and the document (begin, new page, end, abort).
//
// Units. paperSize() is the whole sheet in twips in the present orientation;
// the surface's width() and height() are the printable area in twips. The
// printable area is taken to lie centred on the sheet.
//
// Documents. Text can be measured at any time; drawing reaches paper only
// between begin() and end(). begin() may ask the user (the PDF printer asks
// for its output file): false with an empty error is the user's Cancel and
// nothing is printed. end() makes the output whole (a PDF is written under a
// temporary name and renamed over the chosen file only then); abort() drops
// everything the document drew, so no partial output is left.
//
// The program's printer (ProgramPrinter) is one of these; tests draw on a
// RecordingPrintDevice.
#pragma once

#include <QSizeF>
#include <QString>
#include <QStringList>

class DrawingSurface;

class PrintDevice {
public:
    virtual ~PrintDevice() = default;

    // The device's name; empty when there is no printer at all.
    [[nodiscard]] virtual QString deviceName() const = 0;
    // True when the output goes to a file the user picks (the PDF printer).
    [[nodiscard]] virtual bool printsToFile() const = 0;

    virtual DrawingSurface& surface() = 0;
    // The sheet in twips, in the present orientation.
    [[nodiscard]] virtual QSizeF paperSize() const = 0;

    // 1 portrait, 2 landscape.
    [[nodiscard]] virtual int orientation() const = 0;
    // Turns the page; a device that cannot print landscape stays in portrait.
    // Inside a document the new orientation holds from the next page on.
    virtual void setOrientation(int orientation) = 0;

    // The fonts the device offers, in its order.
    [[nodiscard]] virtual QStringList fontNames() const = 0;

    // Copies: a device that printsCopies() repeats the document itself; for
    // any other the print code prints the pages again.
    [[nodiscard]] virtual bool printsCopies() const = 0;
    virtual void setCopies(int copies) = 0;

    // Names the next document, for what is printed to be told where the user
    // meets the print: a print queue lists the name, and the PDF printer's
    // file dialog carries it in its title. begin() takes the name up; the
    // document after that one is unnamed again.
    virtual void setDocumentName(const QString& name) = 0;

    // The document. Each returns false on failure with the cause in *error
    // (begin: an empty error means the user cancelled).
    [[nodiscard]] virtual bool begin(QString* error) = 0;
    [[nodiscard]] virtual bool newPage(QString* error) = 0;
    [[nodiscard]] virtual bool end(QString* error) = 0;
    virtual void abort() = 0;
    [[nodiscard]] virtual bool isPrinting() const = 0;
};
