// PlotDocumentStore: saving and opening plot documents.
#include "PlotDocumentStore.h"

#include "FileUtils.h"

#include <QFile>
#include <QSaveFile>

namespace PlotDocumentStore {
namespace {
CommitHook g_commitHook; // tests only: failures on demand
} // namespace

bool SaveDocument(const PlotDocument& document, const QString& path, QString& error)
{
    const QByteArray bytes = PlotDocumentFile::Write(document);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        error = file.errorString();
        return false;
    }
    if (file.write(bytes) != bytes.size()) {
        error = file.errorString();
        file.cancelWriting();
        return false;
    }
    if (g_commitHook) {
        const QString refused = g_commitHook(path);
        if (!refused.isEmpty()) {
            error = refused;
            file.cancelWriting();
            return false;
        }
    }
    if (!file.commit()) {
        error = file.errorString();
        return false;
    }
    return true;
}

bool OpenDocument(const QString& path, PlotDocument& document, PlotDocumentFile::ReadError& error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = {PlotDocumentFile::ErrorFileAccess, file.errorString()};
        return false;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        error = {PlotDocumentFile::ErrorFileAccess, file.errorString()};
        return false;
    }
    return PlotDocumentFile::Read(bytes, path, document, error);
}

bool DocumentChanged(const PlotDocument& document)
{
    if (document.FileName.trimmed().isEmpty())
        return document.TimeSeriesCount[0] >= 1 || document.TimeSeriesCount[1] >= 1;
    QFile file(document.FileName);
    if (!file.open(QIODevice::ReadOnly))
        return true;
    const QByteArray saved = file.readAll();
    // The file names the path it was saved to; a file moved or copied since
    // still holds the same plot, so that column is compared as stored.
    const std::optional<QString> stored = PlotDocumentFile::StoredFileName(saved);
    if (!stored)
        return true;
    PlotDocument asSaved = document;
    asSaved.FileName = *stored;
    return PlotDocumentFile::Write(asSaved) != saved;
}

QString SuggestedFileName(const PlotDocument& document)
{
    QString name = document.UserTitle.trimmed().isEmpty() ? document.Site.Name : document.UserTitle;
    return FileUtils::StripIllegalFileChars(name);
}

QString DocumentCaption(const PlotDocument& document)
{
    const QString prefix = document.PlotInfo.ScatterGraph ? QStringLiteral("Scatter Plot: ")
                                                          : QStringLiteral("Time Series: ");
    return (prefix + FileUtils::GetFileNameOfPath(document.FileName)).trimmed();
}

QString DocumentKind(const PlotDocument& document)
{
    return document.PlotInfo.ScatterGraph ? QStringLiteral("Scatter Plot")
                                          : QStringLiteral("Time Series Plot");
}

QString DocumentExtension(const PlotDocument& document)
{
    return document.PlotInfo.ScatterGraph ? QStringLiteral("SP") : QStringLiteral("TS");
}

void SetCommitHook(CommitHook hook)
{
    g_commitHook = std::move(hook);
}

} // namespace PlotDocumentStore
