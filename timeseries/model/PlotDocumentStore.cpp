// PlotDocumentStore: saving and opening plot documents.
#include "timeseries/model/PlotDocumentStore.h"

#include "app/FileUtils.h"
#include "platform/ReadableFile.h"
#include "platform/SafeFile.h"

#include <QCryptographicHash>
#include <QFile>

#include <optional>

namespace PlotDocumentStore {
namespace {

CommitHook g_commitHook; // tests only: failures on demand
ReadHook g_readHook;     // tests only: the file changed underneath

// The whole of a document's file. Read, not mapped: a file that shrinks while
// it is read (rewritten by another program, on a network share) then reads
// short and is refused as corrupt, where a mapping would stop the program
// with a bus error. False when the file cannot be opened or read.
[[nodiscard]] bool ReadFile(const QString& path, QByteArray& bytes, QString& error)
{
    QFile file;
    if (!ReadableFile::Open(file, path, &error))
        return false;
    if (g_readHook)
        g_readHook(path);
    bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        error = file.errorString();
        return false;
    }
    return true;
}

// The plot that bytes of a document's file hold, as it would be written:
// texts the reader trims trimmed, the file name the file's path. Nothing when
// the bytes do not read.
[[nodiscard]] std::optional<QByteArray> AsReadBack(QByteArrayView bytes, const QString& path)
{
    PlotDocument read;
    PlotDocumentFile::ReadError error;
    if (!PlotDocumentFile::Read(bytes, path, read, error))
        return std::nullopt;
    return PlotDocumentFile::Write(read);
}

[[nodiscard]] QByteArray digestOf(QByteArrayView bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

// The digest of the document's file as a save would write it, made piece by
// piece without holding the file.
[[nodiscard]] QByteArray writtenDigest(const PlotDocument& document)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // The hash takes every piece, so the writing is never stopped.
    (void)PlotDocumentFile::Write(document, [&hash](QByteArrayView piece) {
        hash.addData(piece);
        return true;
    });
    return hash.result();
}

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

bool OpenDocument(const QString& path, PlotDocument& document, PlotDocumentFile::ReadError& error,
    OpenedState* opened)
{
    QByteArray bytes;
    QString reason;
    if (!ReadFile(path, bytes, reason)) {
        error = {PlotDocumentFile::ErrorFileAccess, reason};
        return false;
    }
    if (!PlotDocumentFile::Read(bytes, path, document, error))
        return false;
    if (opened)
        *opened = {path, digestOf(bytes), writtenDigest(document)};
    return true;
}

bool DocumentChanged(const PlotDocument& document, const OpenedState* opened)
{
    if (document.FileName.trimmed().isEmpty())
        return document.TimeSeriesCount[0] >= 1 || document.TimeSeriesCount[1] >= 1;
    QByteArray saved;
    QString error;
    if (!ReadFile(document.FileName, saved, error))
        return true;
    // Mostly the file holds exactly what a save would write. The file names
    // the path it was saved to; a file moved or copied since still holds the
    // same plot, so that column is compared as stored.
    if (const std::optional<QString> stored = PlotDocumentFile::StoredFileName(saved)) {
        PlotDocument asSaved = document;
        asSaved.FileName = *stored;
        // A fresh write compared piece by piece with the file, stopping at
        // the first difference.
        qsizetype compared = 0;
        const bool same = PlotDocumentFile::Write(asSaved, [&](QByteArrayView piece) {
            if (piece.size() > saved.size() - compared
                || piece != QByteArrayView(saved).sliced(compared, piece.size()))
                return false;
            compared += piece.size();
            return true;
        });
        if (same && compared == saved.size())
            return false;
    }
    // A document as it was opened, from its file as it was then.
    if (opened && opened->path == document.FileName && digestOf(saved) == opened->fileDigest
        && writtenDigest(document) == opened->documentDigest)
        return false;
    // Otherwise the plot may still be what the file holds, written with
    // texts the reader trims (the " " units of a plot read from a study, a
    // user text ending in a blank): the document counts as changed only when
    // what a save would write reads back otherwise than the file.
    const std::optional<QByteArray> file = AsReadBack(saved, document.FileName);
    if (!file)
        return true;
    const std::optional<QByteArray> written
        = AsReadBack(PlotDocumentFile::Write(document), document.FileName);
    return !written || *written != *file;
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

void SetReadHook(ReadHook hook)
{
    g_readHook = std::move(hook);
}

} // namespace PlotDocumentStore
