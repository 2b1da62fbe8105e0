// MakeGuide: the build step that makes the Getting Started Guide. It lays out
// the guide's HTML text (with its pictures, relative to the text's folder)
// with Qt's text classes and writes it as a paged PDF with page numbers:
//
//     MakeGuide <guide.html> <output.pdf>
//
// The PDF is written under a temporary name and renamed, so a failed run never
// leaves a half-written guide behind. Exit code 0 on success.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTextDocument>
#include <QUrl>

#include <cstdio>

namespace {

int fail(const QString& message)
{
    std::fprintf(stderr, "MakeGuide: %s\n", qPrintable(message));
    return 1;
}

// Registers every picture the text names, so that a missing one fails the
// build instead of leaving a hole in the guide.
bool addPictures(QTextDocument& document, const QString& html, const QDir& folder, QString* error)
{
    static const QRegularExpression img(QStringLiteral("<img[^>]*src=\"([^\"]+)\""));
    for (auto it = img.globalMatch(html); it.hasNext();) {
        const QString name = it.next().captured(1);
        const QImage picture(folder.filePath(name));
        if (picture.isNull()) {
            *error = QStringLiteral("picture %1 cannot be read").arg(folder.filePath(name));
            return false;
        }
        document.addResource(QTextDocument::ImageResource, QUrl(name), picture);
    }
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 3)
        return fail(QStringLiteral("usage: MakeGuide <guide.html> <output.pdf>"));
    const QFileInfo source(args.at(1));
    QFile file(source.filePath());
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read %1").arg(source.filePath()));
    const QString html = QString::fromUtf8(file.readAll());

    QTextDocument document;
    document.setDefaultFont(QFont(QStringLiteral("DejaVu Sans"), 10));
    QString error;
    if (!addPictures(document, html, source.absoluteDir(), &error))
        return fail(error);
    document.setHtml(html);

    const QString target = args.at(2);
    const QString partial = target + QStringLiteral(".part");
    {
        QPdfWriter pdf(partial);
        pdf.setTitle(document.metaInformation(QTextDocument::DocumentTitle));
        pdf.setCreator(QStringLiteral("Vigitrax"));
        pdf.setResolution(150);
        pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
            QMarginsF(18, 16, 18, 16), QPageLayout::Millimeter));
        // print() breaks the text into pages and numbers them at the foot.
        document.print(&pdf);
    }
    if (!QFileInfo(partial).isFile() || QFileInfo(partial).size() == 0)
        return fail(QStringLiteral("no PDF was written to %1").arg(partial));
    QFile::remove(target);
    if (!QFile::rename(partial, target))
        return fail(QStringLiteral("cannot rename %1 to %2").arg(partial, target));
    return 0;
}
