// SystemFolders: the system's pseudo-file folders kept out of file dialogs.
#include "platform/SystemFolders.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace SystemFolders {

namespace {

[[nodiscard]] bool within(const QString& path, QLatin1String top)
{
    return path == top || (path.startsWith(top) && path.at(top.size()) == QLatin1Char('/'));
}

[[nodiscard]] bool under(const QString& path)
{
    // /dev/shm is a folder of ordinary files in memory, where users and
    // programs keep files of their own.
    if (within(path, QLatin1String("/dev/shm")))
        return false;
    for (const char* root : {"/proc", "/sys", "/dev"})
        if (within(path, QLatin1String(root)))
            return true;
    return false;
}

} // namespace

bool Holds(const QString& path)
{
    if (path.trimmed().isEmpty())
        return false;
    const QFileInfo info(path);
    if (under(QDir::cleanPath(info.absoluteFilePath())))
        return true;
    const QString target = info.canonicalFilePath();
    return !target.isEmpty() && under(target);
}

QString ForDialog(const QString& folder)
{
    return Holds(folder) ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                         : folder;
}

} // namespace SystemFolders
