// ReadableFile: only regular files are read.
#include "platform/ReadableFile.h"

#include "platform/RegularFile.h"

#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace ReadableFile {

QString Refusal(const QString& path, NamedBy namedBy)
{
    const int refused = RegularFile::Refusal(path, namedBy);
    return refused ? FileErrors::Text(refused) : QString();
}

bool Open(
    QFile& file, const QString& path, QString* reason, QIODevice::OpenMode extra, NamedBy namedBy)
{
    file.setFileName(path);
    const auto fail = [reason](const QString& why) {
        if (reason)
            *reason = why;
        return false;
    };
    // The open file itself is looked at: a file swapped in after a look by name is never
    // the one read.
    int error = 0;
    const int fd = RegularFile::Open(path, O_RDONLY, &error, nullptr, namedBy);
    if (fd < 0)
        return fail(
            error < 0 ? FileErrors::Text(error) : QString::fromLocal8Bit(std::strerror(error)));
    if (!file.open(fd, QIODevice::ReadOnly | extra, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return fail(file.errorString());
    }
    return true;
}

} // namespace ReadableFile
