// System: GUID, computer name and user name.
#include "System.h"

#include <QSysInfo>
#include <QUuid>

#include <pwd.h>
#include <unistd.h>

namespace System {

QString CreateGUIDString()
{
    return QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
}

QString GetComputerNameString()
{
    // The host name without its domain, as a Windows computer name reads.
    const QString host = QSysInfo::machineHostName();
    return host.section(QLatin1Char('.'), 0, 0);
}

QString GetNetworkUserName()
{
    QString name = qEnvironmentVariable("USER");
    if (name.isEmpty())
        name = qEnvironmentVariable("LOGNAME");
    if (name.isEmpty()) {
        if (const passwd* pw = ::getpwuid(::getuid()))
            name = QString::fromLocal8Bit(pw->pw_name);
    }
    return name.left(32);
}

} // namespace System
