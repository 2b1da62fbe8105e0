// Folders: a folder made with the reason of a failure.
#include "platform/Folders.h"

#include "platform/FileErrors.h"
#include "platform/FileLayer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <sys/stat.h>

namespace Folders {

QString Make(const QString& folder)
{
    // The folders missing, nearest to the root first.
    QStringList missing;
    QString at = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    while (!QFileInfo(at).exists()) {
        missing.prepend(at);
        const QString parent = QFileInfo(at).path();
        if (parent == at)
            break;
        at = parent;
    }
    if (missing.isEmpty() && !QFileInfo(at).isDir())
        return FileErrors::Text(ENOTDIR);
    for (const QString& made : std::as_const(missing)) {
        if (const int injected = FileLayer::Injected("mkdir", made))
            return FileErrors::Text(injected);
        // Another program may make it meanwhile: a folder there is a folder made.
        if (::mkdir(QFile::encodeName(made).constData(), 0777) != 0
            && !(errno == EEXIST && QFileInfo(made).isDir()))
            return FileErrors::Text(errno);
    }
    return QString();
}

} // namespace Folders
