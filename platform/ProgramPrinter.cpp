// ProgramPrinter: the program's printer on QPrinter.
#include "ProgramPrinter.h"

#include "PrinterSurface.h"
#include "Prompt.h"

#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinterInfo>
#include <QRandomGenerator>

#include <filesystem>

namespace {

ProgramPrinter::System realSystem()
{
    ProgramPrinter::System system;
    system.installed = [] { return QPrinterInfo::availablePrinterNames(); };
    system.defaultPrinter = [] { return QPrinterInfo::defaultPrinterName(); };
    system.fonts = [] { return QFontDatabase::families(); };
    system.canTurn = [](const QString&) { return true; };
    return system;
}

// Makes an empty, not yet existing file beside target for the document to be
// written into, and answers its name (empty when none can be made). It gets the
// permissions of the file it will replace, or those of any new file (the
// user's umask applies), never a temporary file's owner-only ones: the PDF is
// a document for others to read.
QString createPartialBeside(const QString& target)
{
    const QFileInfo info(target);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name = info.absolutePath() + QStringLiteral("/.") + info.fileName()
            + QLatin1Char('.')
            + QString::number(QRandomGenerator::global()->generate() & 0xffffff, 36);
        QFile file(name);
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            file.close();
            if (info.exists())
                QFile::setPermissions(name, info.permissions());
            return name;
        }
        if (QFileInfo::exists(name))
            continue;
        return {};
    }
    return {};
}

ProgramPrinter::System& theSystem()
{
    static ProgramPrinter::System system = realSystem();
    return system;
}

} // namespace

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
    if (painter.isActive())
        abort();
}

void ProgramPrinter::rebuild(const QString& printerName)
{
    // A new QPrinter keeps the page's orientation and paper and the surface's
    // font, as turning to another printer does in any print dialog.
    const bool had = static_cast<bool>(printer);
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
    m_surface = std::make_unique<PrinterSurface>(painter, *printer);
    m_surface->setFont(font);
}

void ProgramPrinter::select(const QString& printerName)
{
    if (painter.isActive())
        return;
    QString name;
    if (printerName == pdfPrinterTitle() && pdfPrinterAvailable())
        name.clear();
    else if (!printerName.isEmpty() && installedPrinters().contains(printerName))
        name = printerName;
    else
        name = defaultPrinterName();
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
    return printer->pageLayout().fullRect(QPageLayout::Point).size() * 20.0;
}

int ProgramPrinter::orientation() const
{
    return printer->pageLayout().orientation() == QPageLayout::Landscape ? 2 : 1;
}

void ProgramPrinter::setOrientation(int orientation)
{
    const bool landscape = orientation == 2 && theSystem().canTurn(m_name);
    printer->setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
}

QStringList ProgramPrinter::fontNames() const
{
    return theSystem().fonts();
}

bool ProgramPrinter::printsCopies() const
{
    return !m_name.isEmpty() && printer->supportsMultipleCopies();
}

void ProgramPrinter::setCopies(int copies)
{
    printer->setCopyCount(copies < 1 ? 1 : copies);
}

bool ProgramPrinter::begin(QString* error)
{
    if (error)
        error->clear();
    if (painter.isActive())
        return false;
    if (!exists()) {
        if (error)
            *error = QStringLiteral("There is no printer.");
        return false;
    }
    if (m_name.isEmpty()) {
        Prompt::FileRequest request;
        request.kind = Prompt::FileDialogKind::Save;
        request.title = QStringLiteral("Print to File");
        request.filter = QStringLiteral("PDF files (*.pdf);;All files (*)");
        const Prompt::FileChoice choice = Prompt::file(request);
        if (!choice.accepted || choice.files.isEmpty())
            return false;
        m_target = choice.files.constFirst();
        if (QFileInfo(m_target).suffix().isEmpty())
            m_target += QStringLiteral(".pdf");
        // The document is written beside the chosen file and renamed over it
        // when it is whole.
        m_partial = createPartialBeside(m_target);
        if (m_partial.isEmpty()) {
            if (error)
                *error = QStringLiteral("The file %1 cannot be written.")
                             .arg(QDir::toNativeSeparators(m_target));
            return false;
        }
        printer->setOutputFileName(m_partial);
    }
    if (!painter.begin(printer.get())) {
        if (!m_partial.isEmpty())
            QFile::remove(m_partial);
        m_partial.clear();
        if (error)
            *error
                = QStringLiteral("The printer %1 could not start the document.").arg(deviceName());
        return false;
    }
    return true;
}

bool ProgramPrinter::newPage(QString* error)
{
    if (printer->newPage())
        return true;
    if (error)
        *error = QStringLiteral("The printer %1 could not start a new page.").arg(deviceName());
    return false;
}

bool ProgramPrinter::end(QString* error)
{
    if (!painter.isActive())
        return true;
    const bool ended = painter.end();
    printer->setOutputFileName(QString());
    if (!m_partial.isEmpty()) {
        const QString partial = m_partial;
        m_partial.clear();
        std::error_code failure;
        if (ended)
            std::filesystem::rename(partial.toStdString(), m_target.toStdString(), failure);
        if (!ended || failure) {
            QFile::remove(partial);
            if (error)
                *error = QStringLiteral("The file %1 cannot be written.")
                             .arg(QDir::toNativeSeparators(m_target));
            return false;
        }
        return true;
    }
    if (!ended && error)
        *error = QStringLiteral("The printer %1 could not finish the document.").arg(deviceName());
    return ended;
}

void ProgramPrinter::abort()
{
    if (!painter.isActive())
        return;
    if (m_name.isEmpty()) {
        painter.end();
    } else {
        printer->abort();
        if (painter.isActive())
            painter.end();
    }
    printer->setOutputFileName(QString());
    if (!m_partial.isEmpty())
        QFile::remove(m_partial);
    m_partial.clear();
}

bool ProgramPrinter::isPrinting() const
{
    return painter.isActive();
}
