// ReviewSelection: the Print Review windows' selection files.
#include "printing/ReviewSelection.h"

#include "app/FileUtils.h"
#include "platform/FileErrors.h"
#include "platform/FileLayer.h"
#include "platform/ReadableFile.h"
#include "platform/SafeFile.h"
#include "printing/PageLayout.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <unistd.h>

namespace ReviewSelection {

namespace {

// The line is trimmed but the entries are not, so an entry with blanks around it never matches.
[[nodiscard]] bool namesAnEntry(const QString& line, const QStringList& entries)
{
    const QString text = line.trimmed();
    for (const QString& entry : entries)
        if (entry.compare(text, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Takes the lines naming one of entries out of the shared file.
[[nodiscard]] bool releaseShared(
    const QString& fileName, const QStringList& entries, QString* reason)
{
    QFile file;
    if (!ReadableFile::Open(file, fileName, nullptr, QIODevice::NotOpen, NamedBy::Program))
        return true; // no shared file: nothing of this window is in it
    // Kept lines are rewritten with CRLF endings whatever the file used, and blank lines are
    // dropped.
    QByteArray kept;
    bool released = false;
    bool crlf = false;
    while (!file.atEnd()) {
        QString line;
        FileUtils::ReadLineAnyEol(file, line, crlf);
        if (namesAnEntry(line, entries))
            released = true;
        else if (!line.trimmed().isEmpty())
            kept += line.toUtf8() + "\r\n";
    }
    file.close();
    // A shared file naming none of the entries is not rewritten, so its bytes and line endings
    // stay as they were.
    if (!released)
        return true;
    if (kept.isEmpty()) {
        // With nothing left, the file is deleted rather than written empty, and a file already
        // gone counts as deleted. A non-zero value from FileLayer::Injected counts as a failed
        // delete without unlinking, and each error code becomes the reason text.
        int error = FileLayer::Injected("delete", fileName);
        if (error == 0 && ::unlink(QFile::encodeName(fileName).constData()) != 0)
            error = errno == ENOENT ? 0 : errno;
        if (error == 0)
            return true;
        if (reason)
            *reason = FileErrors::Text(error);
        return false;
    }
    return SafeFile::Write(fileName, kept, reason, NamedBy::Program);
}

} // namespace

// Any window other than Tables gets the graphs file name.
QString FileName(const QString& root, Window window)
{
    return root
        + (window == Window::Tables ? QStringLiteral(".tables.sel")
                                    : QStringLiteral(".graphs.sel"));
}

QString SharedFileName(const QString& root)
{
    return root + QStringLiteral(".sel");
}

QString FileToRead(const QString& root, Window window)
{
    const QString own = FileName(root, window);
    return QFileInfo::exists(own) ? own : SharedFileName(root);
}

bool Save(const QString& root, Window window, const QStringList& entries, const QStringList& chosen,
    QString* failedFile, QString* reason)
{
    const QString own = FileName(root, window);
    // The window's own file is written first: if that fails, the shared file is untouched, so the
    // window's old choice can still be read from one of the two files.
    if (!Settings::SaveListSelections(own, chosen, reason)) {
        if (failedFile)
            *failedFile = own;
        return false;
    }
    const QString shared = SharedFileName(root);
    if (!releaseShared(shared, entries, reason)) {
        if (failedFile)
            *failedFile = shared;
        return false;
    }
    return true;
}

} // namespace ReviewSelection
