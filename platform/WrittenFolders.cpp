// WrittenFolders: notes of the folders that may hold a killed writer's temporary.
#include "platform/WrittenFolders.h"

#include "platform/IniFile.h"
#include "platform/ReadableFile.h"
#include "platform/SafeFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <unistd.h>

namespace {

// A folder's note is named by a hash of the folder's path, so that each folder
// has one and a note is found without reading the others.
[[nodiscard]] QString notePath(const QString& folder)
{
    return WrittenFolders::NotesFolder() + QLatin1Char('/')
        + QString::fromLatin1(
            QCryptographicHash::hash(folder.toUtf8(), QCryptographicHash::Sha1).toHex());
}

} // namespace

namespace WrittenFolders {

QString NotesFolder()
{
    return IniFile::ConfigFolder() + QStringLiteral("/Folders written in");
}

void Remember(const QString& folder)
{
    const QString note = notePath(folder);
    if (QFileInfo(note).isFile())
        return;
    // Unnoted, a folder is still cleaned at the next write there: a note that
    // cannot be made costs the writer nothing.
    if (!QDir().mkpath(NotesFolder()))
        return;
    (void)SafeFile::Write(note, folder.toUtf8(), nullptr, NamedBy::Program);
}

void CleanUp()
{
    static const QRegularExpression name(QStringLiteral("^[0-9a-f]{40}$"));
    const QDir notes(NotesFolder());
    const QStringList names = notes.entryList(QDir::Files | QDir::NoSymLinks);
    for (const QString& noteName : names) {
        if (!name.match(noteName).hasMatch())
            continue;
        const QString note = notes.filePath(noteName);
        QFile file;
        if (!ReadableFile::Open(file, note, nullptr, QIODevice::NotOpen, NamedBy::Program))
            continue;
        const QString folder = QString::fromUtf8(file.read(64 * 1024));
        file.close();
        // The note goes before the folder is looked at: a writer that makes a
        // temporary there meanwhile either is seen below or notes it again.
        ::unlink(QFile::encodeName(note).constData());
        if (notePath(folder) != note || !QFileInfo(folder).isDir())
            continue;
        if (SafeFile::RemoveStaleTemporaries(folder) > 0)
            Remember(folder);
    }
}

} // namespace WrittenFolders
