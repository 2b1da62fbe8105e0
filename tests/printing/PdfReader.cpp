// PdfReader: poppler's tools on a printed PDF.
#include "PdfReader.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace PdfReader {

namespace {

// Runs the program and waits up to 60 seconds for it. It returns its standard output, or an empty
// array if it does not finish in time or exits with a non-zero code. On that empty output the
// callers' patterns find nothing.
QByteArray Run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return {};
    return process.readAllStandardOutput();
}

} // namespace

// Reads the "Pages:" line that pdfinfo prints. Empty output, as from a file pdfinfo cannot read,
// gives -1.
int Pages(const QString& path)
{
    const QString info = QString::fromUtf8(Run(QStringLiteral("pdfinfo"), {path}));
    const QRegularExpressionMatch m
        = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// Takes the first "Page size:" line: "612 x 792 pts" gives QSizeF(612, 792). With no match it
// returns an empty QSizeF.
QSizeF PageSize(const QString& path)
{
    const QString info = QString::fromUtf8(Run(QStringLiteral("pdfinfo"), {path}));
    const QRegularExpressionMatch m
        = QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+)")).match(info);
    return m.hasMatch() ? QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()) : QSizeF();
}

// Giving -f and -l the same number limits the output to that one page, and "-" sends it to
// standard output. The form feeds pdftotext puts between pages are dropped.
QString Text(const QString& path, int page)
{
    return QString::fromUtf8(
        Run(QStringLiteral("pdftotext"),
            {QStringLiteral("-layout"), QStringLiteral("-f"), QString::number(page),
                QStringLiteral("-l"), QString::number(page), path, QStringLiteral("-")}))
        .remove(QLatin1Char('\f'));
}

// -singlefile makes pdftoppm write stem.png with no page number in the name. The image is loaded
// while the temporary folder still exists. A failed run leaves no file, so the QImage is null.
QImage Render(const QString& path, int page, int dpi)
{
    QTemporaryDir dir;
    const QString stem = dir.filePath(QStringLiteral("page"));
    Run(QStringLiteral("pdftoppm"),
        {QStringLiteral("-gray"), QStringLiteral("-png"), QStringLiteral("-singlefile"),
            QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"), QString::number(page),
            QStringLiteral("-l"), QString::number(page), path, stem});
    return QImage(stem + QStringLiteral(".png"));
}

} // namespace PdfReader
