// RegularFile: opening without waiting, then looking at what was opened.
#include "platform/RegularFile.h"

#include "platform/FileErrors.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace RegularFile {

int Open(const QString& path, int flags, int* error, struct stat* info)
{
    const int fd
        = ::open(QFile::encodeName(path).constData(), flags | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) {
        // Opened for writing, a FIFO without a reader and a folder refuse the
        // open itself.
        const bool writing = (flags & O_ACCMODE) != O_RDONLY;
        *error
            = writing && (errno == ENXIO || errno == EISDIR) ? FileErrors::NotRegularFile : errno;
        return -1;
    }
    struct stat own { };
    struct stat& status = info ? *info : own;
    *error = ::fstat(fd, &status) != 0 ? errno
        : S_ISREG(status.st_mode)      ? 0
                                       : FileErrors::NotRegularFile;
    if (*error) {
        ::close(fd);
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

} // namespace RegularFile
