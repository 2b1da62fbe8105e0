// System: GUID, computer name and user name.
#include "app/System.h"

#include <QFile>
#include <QStorageInfo>
#include <QSysInfo>
#include <QUuid>

#include <thread>

#include <pwd.h>
#include <unistd.h>

namespace {

// The value of the first "key: value" line of a /proc file, or "".
[[nodiscard]] QString procValue(const char* file, const QByteArray& key)
{
    QFile in(QString::fromLatin1(file));
    if (!in.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    // /proc files give no size, so atEnd() cannot be asked: read to the end.
    for (QByteArray line = in.readLine(); !line.isEmpty(); line = in.readLine()) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed() == key)
            return QString::fromUtf8(line.mid(colon + 1).trimmed());
    }
    return QString();
}

[[nodiscard]] QString megabytes(qint64 bytes)
{
    return QStringLiteral("%1 MB").arg(bytes / (1024 * 1024));
}

const QString Unknown = QStringLiteral("unknown");

} // namespace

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

namespace System {

QString OperatingSystemText()
{
    return QStringLiteral("%1 (%2 %3)")
        .arg(QSysInfo::prettyProductName(), QSysInfo::kernelType(), QSysInfo::kernelVersion());
}

QString ProcessorText()
{
    QString model = procValue("/proc/cpuinfo", "model name");
    if (model.isEmpty())
        model = QSysInfo::currentCpuArchitecture();
    const unsigned count = std::thread::hardware_concurrency();
    return count > 0 ? QStringLiteral("%1, %2 processors").arg(model).arg(count) : model;
}

QString MemoryText()
{
    // /proc/meminfo gives kB.
    const qint64 available
        = procValue("/proc/meminfo", "MemAvailable").section(' ', 0, 0).toLongLong();
    const qint64 total = procValue("/proc/meminfo", "MemTotal").section(' ', 0, 0).toLongLong();
    if (available <= 0 || total <= 0)
        return Unknown;
    return QStringLiteral("%1 of %2").arg(megabytes(available * 1024), megabytes(total * 1024));
}

QString DiskSpaceText(const QString& folder)
{
    const QStorageInfo disk(folder);
    if (!disk.isValid() || !disk.isReady())
        return Unknown;
    return QStringLiteral("%1 free on disk").arg(megabytes(disk.bytesAvailable()));
}

} // namespace System
