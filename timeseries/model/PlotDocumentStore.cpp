// PlotDocumentStore: saving and opening plot documents.
#include "PlotDocumentStore.h"

#include "FileUtils.h"
#include "SafeFile.h"

#include <QFile>

namespace PlotDocumentStore {
namespace {

CommitHook g_commitHook; // tests only: failures on demand

// The bytes of an open file: mapped where the system can, else read.
class FileBytes {
public:
    explicit FileBytes(QFile& file) : m_file(file)
    {
        const qint64 size = file.size();
        if (size == 0)
            return;
        if (uchar* mapped = file.map(0, size)) {
            m_bytes = QByteArrayView(mapped, size);
            m_mapped = mapped;
            return;
        }
        m_read = file.readAll();
        m_bytes = m_read;
    }
    ~FileBytes()
    {
        if (m_mapped)
            m_file.unmap(m_mapped);
    }
    FileBytes(const FileBytes&) = delete;
    FileBytes& operator=(const FileBytes&) = delete;

    QByteArrayView bytes() const { return m_bytes; }

private:
    QFile& m_file;
    uchar* m_mapped = nullptr; // the mapping, to undo
    QByteArray m_read;         // the bytes read where the file could not be mapped
    QByteArrayView m_bytes;
};

} // namespace

bool SaveDocument(const PlotDocument& document, const QString& path, QString& error)
{
    SafeFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        error = file.errorText();
        return false;
    }
    // Written in pieces as it is made: the file is never held whole in memory.
    const bool written = PlotDocumentFile::Write(document, [&file](QByteArrayView piece) {
        return file.write(piece.data(), piece.size()) == piece.size();
    });
    if (!written) {
        error = file.errorText();
        return false; // the old document stays
    }
    if (g_commitHook) {
        const QString refused = g_commitHook(path);
        if (!refused.isEmpty()) {
            error = refused;
            return false;
        }
    }
    if (!file.commit()) {
        error = file.errorText();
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
    const FileBytes content(file);
    if (file.error() != QFileDevice::NoError) {
        error = {PlotDocumentFile::ErrorFileAccess, file.errorString()};
        return false;
    }
    return PlotDocumentFile::Read(content.bytes(), path, document, error);
}

bool DocumentChanged(const PlotDocument& document)
{
    if (document.FileName.trimmed().isEmpty())
        return document.TimeSeriesCount[0] >= 1 || document.TimeSeriesCount[1] >= 1;
    QFile file(document.FileName);
    if (!file.open(QIODevice::ReadOnly))
        return true;
    const FileBytes content(file);
    const QByteArrayView saved = content.bytes();
    if (file.error() != QFileDevice::NoError)
        return true;
    // The file names the path it was saved to; a file moved or copied since
    // still holds the same plot, so that column is compared as stored.
    const std::optional<QString> stored = PlotDocumentFile::StoredFileName(saved);
    if (!stored)
        return true;
    PlotDocument asSaved = document;
    asSaved.FileName = *stored;
    // A fresh write compared piece by piece with the file, stopping at the
    // first difference.
    qsizetype compared = 0;
    const bool same = PlotDocumentFile::Write(asSaved, [&](QByteArrayView piece) {
        if (piece.size() > saved.size() - compared || piece != saved.sliced(compared, piece.size()))
            return false;
        compared += piece.size();
        return true;
    });
    return !same || compared != saved.size();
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
