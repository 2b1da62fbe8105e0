// ReadableFile: only regular files are read.
#include "platform/ReadableFile.h"

#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ReadableFile {

QString Refusal(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() && !info.isFile() ? NotRegular : QString();
}

bool Open(QFile& file, const QString& path, QString* reason, QIODevice::OpenMode extra)
{
    file.setFileName(path);
    const auto fail = [reason](const QString& why) {
        if (reason)
            *reason = why;
        return false;
    };
    // Opened without waiting (a FIFO would wait for a writer), then the open file itself is
    // looked at: a file swapped in after a look by name is never the one read.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    struct stat info { };
    const QString refused = ::fstat(fd, &info) != 0 ? QString::fromLocal8Bit(std::strerror(errno))
        : !S_ISREG(info.st_mode)                    ? NotRegular
                                                    : QString();
    if (!refused.isEmpty()) {
        ::close(fd);
        return fail(refused);
    }
    // Reads of a regular file never wait; the flag goes all the same, as the file is read
    // as any other from here on.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (!file.open(fd, QIODevice::ReadOnly | extra, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return fail(file.errorString());
    }
    return true;
}

} // namespace ReadableFile
