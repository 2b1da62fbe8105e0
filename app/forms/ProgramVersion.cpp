// ProgramVersion: version label of the splash and About windows.
#include "app/forms/ProgramVersion.h"

#include "app/StringUtils.h"

namespace ProgramVersion {

QString text()
{
    return QStringLiteral(VIGITRAX_VERSION);
}

QString label(const QString& version)
{
    int major = 0;
    int minor = 0;
    int revision = 0;
    // A version the parser cannot read is shown as it stands, never as the
    // numbers it read before it stopped.
    if (!StringUtils::ParseVersionString(version, major, minor, revision))
        return QStringLiteral("Version ") + version.trimmed();
    QString result = QStringLiteral("Version %1.%2").arg(major).arg(minor);
    if (revision != 0)
        result += QStringLiteral(".%1").arg(revision);
    return result;
}

} // namespace ProgramVersion
