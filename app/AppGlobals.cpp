// AppGlobals: the program-wide folders and help file.
#include "app/AppGlobals.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {
QString g_appFolder;      // set by start-up; empty means "not set yet"
QString g_userDataFolder; // the user's data folder
QString g_helpFile;       // full path of the help file
} // namespace

namespace AppGlobals {

QString AppFolder()
{
    if (!g_appFolder.isEmpty())
        return g_appFolder;
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QString();
}

void SetAppFolder(const QString& folder)
{
    g_appFolder = folder;
}

QString UserDataFolder()
{
    return g_userDataFolder;
}

void SetUserDataFolder(const QString& folder)
{
    g_userDataFolder = folder;
}

QString HelpFile()
{
    return g_helpFile;
}

void SetHelpFile(const QString& path)
{
    g_helpFile = path;
}

QString ProgramName()
{
    if (QCoreApplication::instance()) {
        const QString name = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
        if (!name.isEmpty())
            return name;
    }
    return QStringLiteral("vigitrax");
}

} // namespace AppGlobals
