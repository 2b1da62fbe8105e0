// SystemFolderIcons: file dialog icons that read no pseudo-file.
#include "platform/forms/SystemFolderIcons.h"

#include "platform/SystemFolders.h"

#include <QCoreApplication>

QIcon SystemFolderIcons::icon(const QFileInfo& info) const
{
    // Only paths inside the pseudo-file folders skip the base provider; there, isDir alone picks
    // the plain folder or file icon, so the file itself is never read.
    if (!SystemFolders::Holds(info.absoluteFilePath()))
        return QFileIconProvider::icon(info);
    return icon(info.isDir() ? Folder : File);
}

QString SystemFolderIcons::type(const QFileInfo& info) const
{
    if (!SystemFolders::Holds(info.absoluteFilePath()))
        return QFileIconProvider::type(info);
    return info.isDir() ? QStringLiteral("Folder") : QStringLiteral("File");
}
