// PrintTempFile: "Zlk" files in a private temporary folder.
#include "printing/PrintTempFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <memory>

namespace PrintTempFile {

QString Folder()
{
    // One folder for the life of the process, removed with what is left in it
    // when the program ends.
    static std::unique_ptr<QTemporaryDir> folder;
    if (!folder || !folder->isValid())
        folder = std::make_unique<QTemporaryDir>(
            QDir::tempPath() + QStringLiteral("/vigitrax-print-XXXXXX"));
    return folder->isValid() ? folder->path() : QString();
}

QString Create()
{
    const QString folder = Folder();
    if (folder.isEmpty())
        return QString();
    QTemporaryFile file(folder + QStringLiteral("/ZlkXXXXXX.tmp"));
    file.setAutoRemove(false);
    if (!file.open())
        return QString();
    return file.fileName();
}

void Remove(const QString& path)
{
    if (!path.isEmpty())
        QFile::remove(path);
}

} // namespace PrintTempFile
