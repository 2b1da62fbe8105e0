// ReadableFile: only regular files are read.
#include "platform/ReadableFile.h"

#include <QFileInfo>

namespace ReadableFile {

QString Refusal(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() && !info.isFile() ? NotRegular : QString();
}

bool Open(QFile& file, const QString& path, QString* reason, QIODevice::OpenMode extra)
{
    file.setFileName(path);
    const QString refusal = Refusal(path);
    if (!refusal.isEmpty()) {
        if (reason)
            *reason = refusal;
        return false;
    }
    if (!file.open(QIODevice::ReadOnly | extra)) {
        if (reason)
            *reason = file.errorString();
        return false;
    }
    return true;
}

} // namespace ReadableFile
