// ProgramPrinter: the program's printer on QPrinter.
#include "platform/ProgramPrinter.h"

#include "platform/PrinterSurface.h"
#include "platform/Prompt.h"
#include "platform/SafeFile.h"
#include "platform/SaveName.h"

#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>

#include <utility>

namespace {

// Every printer is taken as able to turn to landscape.
[[nodiscard]] ProgramPrinter::System realSystem()
{
    ProgramPrinter::System system;
    system.installed = [] { return QPrinterInfo::availablePrinterNames(); };
    system.defaultPrinter = [] { return QPrinterInfo::defaultPrinterName(); };
    system.fonts = [] { return QFontDatabase::families(); };
    system.canTurn = [](const QString&) { return true; };
    return system;
}

ProgramPrinter::System& theSystem()
{
    // Built on first use; setSystem replaces it whole.
    static ProgramPrinter::System system = realSystem();
    return system;
}

} // namespace

// Each hook left empty is filled from the real system, so a test can replace only the printer
// list; an empty System restores all four hooks, and pdfPrinter is taken as given.
void ProgramPrinter::setSystem(System system)
{
    const System real = realSystem();
    if (!system.installed)
        system.installed = real.installed;
    if (!system.defaultPrinter)
        system.defaultPrinter = real.defaultPrinter;
    if (!system.fonts)
        system.fonts = real.fonts;
    if (!system.canTurn)
        system.canTurn = real.canTurn;
    theSystem() = std::move(system);
}

ProgramPrinter& ProgramPrinter::instance()
{
    // Made on the first call; the constructor selects defaultPrinterName().
    static ProgramPrinter printer;
    return printer;
}

QStringList ProgramPrinter::installedPrinters()
{
    return theSystem().installed();
}

bool ProgramPrinter::pdfPrinterAvailable()
{
    return theSystem().pdfPrinter;
}

// Example: installed A and B, system default C. C is not installed, so with the PDF printer
// available the result is "" (the PDF printer); without it the result is A. With nothing installed
// and no PDF printer it is "" too.
QString ProgramPrinter::defaultPrinterName()
{
    const QString name = theSystem().defaultPrinter();
    if (!name.isEmpty() && installedPrinters().contains(name))
        return name;
    if (!pdfPrinterAvailable() && !installedPrinters().isEmpty())
        return installedPrinters().constFirst();
    return QString();
}

QString ProgramPrinter::pdfPrinterTitle()
{
    return QStringLiteral("PDF file");
}

ProgramPrinter::ProgramPrinter()
{
    rebuild(defaultPrinterName());
}

ProgramPrinter::~ProgramPrinter()
{
    // A document still open is aborted, so a PDF in progress is dropped and the chosen file stays
    // as it was.
    if (painter.isActive())
        abort();
}

QPagedPaintDevice& ProgramPrinter::pages() const
{
    if (m_writer)
        return *m_writer;
    return *printer;
}

void ProgramPrinter::dropWriter()
{
    if (!m_writer)
        return;
    // The surface is pointed back at the printer before the writer is destroyed, so it never draws
    // on a freed device.
    m_surface->setDevice(*printer);
    m_writer.reset();
}

void ProgramPrinter::rebuild(const QString& printerName)
{
    // A new QPrinter keeps the page's orientation and paper and the surface's
    // font, as turning to another printer does in any print dialog.
    const bool had = static_cast<bool>(printer);
    // Orientation and paper are read before the old printer is replaced; on the first call the
    // page is portrait and the invalid QPageSize leaves the printer's own paper.
    const QPageLayout::Orientation turn
        = had ? printer->pageLayout().orientation() : QPageLayout::Portrait;
    const QPageSize paper = had ? printer->pageLayout().pageSize() : QPageSize();
    Surface::Font font;
    if (m_surface)
        font = m_surface->font();

    m_name = printerName;
    if (m_name.isEmpty()) {
        printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        // A PDF page has no unprintable border.
        printer->setFullPage(true);
    } else {
        printer = std::make_unique<QPrinter>(
            QPrinterInfo::printerInfo(m_name), QPrinter::HighResolution);
    }
    if (paper.isValid())
        printer->setPageSize(paper);
    printer->setPageOrientation(turn);
    // A new surface is built on the new printer and given the old surface's font.
    m_surface = std::make_unique<PrinterSurface>(painter, *printer);
    m_surface->setFont(font);
}

void ProgramPrinter::select(const QString& printerName)
{
    if (painter.isActive())
        return;
    QString name;
    // The PDF title picks the PDF printer only while it is available; otherwise that title, like
    // any name that is not installed, falls back to the default.
    if (printerName == pdfPrinterTitle() && pdfPrinterAvailable())
        name.clear();
    else if (!printerName.isEmpty() && installedPrinters().contains(printerName))
        name = printerName;
    else
        name = defaultPrinterName();
    // The printer is rebuilt only when the choice changes, so selecting the current printer keeps
    // its settings.
    if (name != m_name || !printer)
        rebuild(name);
}

bool ProgramPrinter::exists() const
{
    return !m_name.isEmpty() || pdfPrinterAvailable();
}

QString ProgramPrinter::paperKey() const
{
    return printer->pageLayout().pageSize().key();
}

void ProgramPrinter::setPaperKey(const QString& key)
{
    // The first page size id whose key matches is taken; with no match the paper is unchanged.
    for (int id = 0; id < QPageSize::LastPageSize; ++id) {
        const QPageSize size(static_cast<QPageSize::PageSizeId>(id));
        if (size.key() == key) {
            printer->setPageSize(size);
            return;
        }
    }
}

QString ProgramPrinter::deviceName() const
{
    if (!exists())
        return QString();
    return m_name.isEmpty() ? pdfPrinterTitle() : m_name;
}

DrawingSurface& ProgramPrinter::surface()
{
    return *m_surface;
}

QSizeF ProgramPrinter::paperSize() const
{
    // fullRect follows the orientation.
    return pages().pageLayout().fullRect(QPageLayout::Point).size() * 20.0;
}

int ProgramPrinter::orientation() const
{
    return pages().pageLayout().orientation() == QPageLayout::Landscape ? 2 : 1;
}

void ProgramPrinter::setOrientation(int orientation)
{
    // Any value but 2 means portrait, and landscape also needs the system to allow it for this
    // printer.
    const bool landscape = orientation == 2 && theSystem().canTurn(m_name);
    const QPageLayout::Orientation turn
        = landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
    printer->setPageOrientation(turn);
    // The writer is turned too, so a PDF document in progress takes the new orientation from its
    // next page.
    if (m_writer)
        m_writer->setPageOrientation(turn);
}

QStringList ProgramPrinter::fontNames() const
{
    return theSystem().fonts();
}

bool ProgramPrinter::printsCopies() const
{
    // The PDF printer never repeats copies itself, so the print code prints its pages again.
    return !m_name.isEmpty() && printer->supportsMultipleCopies();
}

void ProgramPrinter::setCopies(int copies)
{
    // A count below 1 becomes 1.
    printer->setCopyCount(copies < 1 ? 1 : copies);
}

bool ProgramPrinter::begin(QString* error)
{
    if (error)
        error->clear();
    if (painter.isActive())
        return false;
    // The name is taken and cleared before any check, so even a failed begin() leaves the next
    // document unnamed.
    const QString name = std::exchange(m_documentName, QString());
    printer->setDocName(name);
    if (!exists()) {
        if (error)
            *error = QStringLiteral("There is no printer.");
        return false;
    }
    if (m_name.isEmpty()) {
        Prompt::FileRequest request;
        request.kind = Prompt::FileDialogKind::Save;
        request.title = name.isEmpty() ? QStringLiteral("Print to File")
                                       : QStringLiteral("Print to File - ") + name;
        request.filter = QStringLiteral("PDF files (*.pdf);;All files (*)");
        // What can never be replaced (a FIFO, a device) is refused before the
        // question about replacing a file.
        m_target = SaveName::Choose(request, QStringLiteral("pdf"));
        // An empty choice is the user's Cancel: false with the error left empty.
        if (m_target.isEmpty())
            return false;
        // Prints that were killed left their temporaries; only files of the
        // program's own temporary name are removed, never a user's file.
        SafeFile::RemoveStaleTemporaries(QFileInfo(m_target).absolutePath());
        // The document is written beside the chosen file and put in its place
        // when it is whole.
        m_file = std::make_unique<SafeFile>(m_target);
        if (!m_file->open(QIODevice::WriteOnly)) {
            if (error)
                *error = QStringLiteral("The file %1 cannot be written: %2")
                             .arg(QDir::toNativeSeparators(m_target), m_file->errorText());
            m_file.reset();
            return false;
        }
        m_writer = std::make_unique<QPdfWriter>(m_file.get());
        // The writer takes the printer's resolution and layout, so text measured on the printer's
        // surface still fits on the PDF pages.
        m_writer->setResolution(printer->resolution());
        // A PDF page has no unprintable border: the whole sheet is drawn on.
        QPageLayout layout = printer->pageLayout();
        layout.setMode(QPageLayout::FullPageMode);
        m_writer->setPageLayout(layout);
        m_surface->setDevice(*m_writer);
        if (!painter.begin(m_writer.get())) {
            // On failure the surface returns to the printer and the file is dropped without being
            // committed.
            dropWriter();
            m_file.reset();
            if (error)
                *error = QStringLiteral("The printer %1 could not start the document.")
                             .arg(deviceName());
            return false;
        }
        return true;
    }
    if (!painter.begin(printer.get())) {
        if (error)
            *error
                = QStringLiteral("The printer %1 could not start the document.").arg(deviceName());
        return false;
    }
    return true;
}

bool ProgramPrinter::newPage(QString* error)
{
    if (pages().newPage())
        return true;
    if (error)
        *error = QStringLiteral("The printer %1 could not start a new page.").arg(deviceName());
    return false;
}

bool ProgramPrinter::end(QString* error)
{
    // Ending when no document is open counts as success.
    if (!painter.isActive())
        return true;
    // The PDF's last bytes are written as the painter ends.
    const bool ended = painter.end();
    if (m_file) {
        dropWriter();
        // The file is moved out, so m_file is empty afterwards whether the commit succeeds or not.
        const std::unique_ptr<SafeFile> file = std::move(m_file);
        // Whole only when every write, the flush and the sync succeeded.
        if (ended && file->commit())
            return true;
        // A nonzero error number gives the file's own error text; otherwise the cause is only that
        // the document did not end.
        const QString reason = file->errorNumber() != 0
            ? file->errorText()
            : QStringLiteral("the document could not be finished");
        // Discarding the temporary leaves the chosen file as it was.
        file->discard();
        if (error)
            *error = QStringLiteral("The file %1 cannot be written: %2")
                         .arg(QDir::toNativeSeparators(m_target), reason);
        return false;
    }
    if (!ended && error)
        *error = QStringLiteral("The printer %1 could not finish the document.").arg(deviceName());
    return ended;
}

void ProgramPrinter::abort()
{
    if (!painter.isActive())
        return;
    if (m_file) {
        // Ending the painter finishes the writer's output, which is then thrown away with the
        // uncommitted file.
        painter.end();
        dropWriter();
        m_file.reset(); // never committed: the chosen file stays as it was
    } else {
        printer->abort();
        // The painter is ended only if it is still active after the printer's abort.
        if (painter.isActive())
            painter.end();
    }
}

bool ProgramPrinter::isPrinting() const
{
    return painter.isActive();
}
