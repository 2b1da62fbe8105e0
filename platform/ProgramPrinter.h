// ProgramPrinter: the program's own printer, one for the whole program. It is
// one of the printers installed on the system (QPrinterInfo) or the PDF
// printer, which writes a PDF file that the user picks when a document begins;
// with no printer installed the PDF printer is the default, so the program can
// always print. Choosing a printer here never changes the system's default.
//
// Remembering the choice belongs to the caller (the print services keep it in
// the settings store); a remembered printer that has gone falls back to the
// default printer.
//
// A PDF is written by a QPdfWriter into a SafeFile beside the chosen file: the
// document takes the chosen file's place only when every byte of it reached
// the disk; otherwise the old file stays and end() says why ("Disk full").
// Each print to a folder first removes the program's stale temporaries there
// (those of prints that were killed).
//
// The system behind it can be replaced for tests (setSystem): the installed
// printers, the system's default and the font list; the PDF printer stays a
// real one, so tests print real PDF files.
#pragma once

#include "platform/PrintDevice.h"

#include <QPainter>

#include <functional>
#include <memory>

class PrinterSurface;
class QPagedPaintDevice;
class QPdfWriter;
// Qt's print support brings the widget library with it; only ProgramPrinter.cpp
// sees it, so the print code stays free of widgets.
class QPrinter;
class SafeFile;

class ProgramPrinter final : public PrintDevice {
public:
    // What the program sees of the system's printers.
    struct System {
        std::function<QStringList()> installed;      // device names, in order
        std::function<QString()> defaultPrinter;     // "" when there is none
        std::function<QStringList()> fonts;          // the one font list
        std::function<bool(const QString&)> canTurn; // landscape possible
        bool pdfPrinter = true; // false: not even the PDF printer (tests of "no printer")
    };
    // The real system: QPrinterInfo, QFontDatabase. An empty System restores it.
    static void setSystem(System system);

    // The program's printer, made on first use with the default printer.
    static ProgramPrinter& instance();

    // Installed printers' device names (the PDF printer not among them).
    [[nodiscard]] static QStringList installedPrinters();
    // True when the PDF printer can be used.
    [[nodiscard]] static bool pdfPrinterAvailable();
    // The printer the program starts with: the system's default printer when
    // it is installed, else the PDF printer ("" names it).
    [[nodiscard]] static QString defaultPrinterName();

    // Makes the installed printer of that name, or the PDF printer when the
    // name is pdfPrinterTitle(), the program's printer; an empty name, or a
    // name no longer there, selects the default. Orientation and paper are
    // kept. Nothing changes while a document is printing.
    void select(const QString& printerName);
    // The selected installed printer's name; "" for the PDF printer.
    [[nodiscard]] QString printerName() const { return m_name; }
    // Paper size as a QPageSize key ("Letter"); setting an unknown key does nothing.
    [[nodiscard]] QString paperKey() const;
    void setPaperKey(const QString& key);
    // False when not even the PDF printer is there.
    [[nodiscard]] bool exists() const;

    [[nodiscard]] QString deviceName() const override;
    [[nodiscard]] bool printsToFile() const override { return m_name.isEmpty(); }
    DrawingSurface& surface() override;
    [[nodiscard]] QSizeF paperSize() const override;
    [[nodiscard]] int orientation() const override;
    void setOrientation(int orientation) override;
    [[nodiscard]] QStringList fontNames() const override;
    [[nodiscard]] bool printsCopies() const override;
    void setCopies(int copies) override;
    void setDocumentName(const QString& name) override { m_documentName = name; }
    [[nodiscard]] bool begin(QString* error) override;
    [[nodiscard]] bool newPage(QString* error) override;
    [[nodiscard]] bool end(QString* error) override;
    void abort() override;
    [[nodiscard]] bool isPrinting() const override;

    // The name the PDF printer shows under.
    [[nodiscard]] static QString pdfPrinterTitle();

    ~ProgramPrinter() override;

private:
    ProgramPrinter();
    void rebuild(const QString& printerName);
    // The device pages go to: the PDF writer while a PDF is written, else the printer.
    QPagedPaintDevice& pages() const;
    // Ends a PDF document's writer; the surface draws on the printer again.
    void dropWriter();

    std::unique_ptr<QPrinter> printer;
    QPainter painter;
    std::unique_ptr<PrinterSurface> m_surface;
    QString m_name;                   // "" = the PDF printer
    QString m_target;                 // PDF: the file the user chose
    QString m_documentName;           // the next document's name
    std::unique_ptr<SafeFile> m_file; // PDF: the file being written
    std::unique_ptr<QPdfWriter> m_writer;
};
