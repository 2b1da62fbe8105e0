// AppGlobals: the program's own folder and name.
#include "app/AppGlobals.h"

#include "app/ProgramState.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace AppGlobals {

QString AppFolder()
{
    // The program state's folder wins once set; before that, the executable's folder, and with no
    // application object an empty string.
    const QString& folder = ProgramState::Current().appFolder;
    if (!folder.isEmpty())
        return folder;
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QString();
}

QString ProgramName()
{
    if (QCoreApplication::instance()) {
        // completeBaseName drops only the last suffix, so "a.b.exe" gives "a.b".
        const QString name = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
        if (!name.isEmpty())
            return name;
    }
    return QStringLiteral("vigitrax");
}

} // namespace AppGlobals
