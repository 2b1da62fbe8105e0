// LockedTemporary: fresh hidden files held by flock, and their clean-up.
#include "platform/LockedTemporary.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace LockedTemporary {

int Make(const std::function<QString()>& nextName, int access, QString& made)
{
    // At most 100 names are tried; a taken name moves on to the next, and any other failure of
    // open ends at once with its errno.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name = nextName();
        const int fd = ::open(QFile::encodeName(name).constData(),
            access | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return -1;
        }
        ::flock(fd, LOCK_EX);
        struct stat st { };
        if (::fstat(fd, &st) == 0 && st.st_nlink == 0) {
            // Taken for abandoned by another clean-up between making and locking it.
            ::close(fd);
            continue;
        }
        made = name;
        return fd;
    }
    // All 100 names were taken.
    errno = EEXIST;
    return -1;
}

bool RemoveIfAbandoned(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    // O_NONBLOCK keeps the open from waiting on a special file such as a FIFO; only regular files
    // are unlinked below.
    const int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat st { };
    const bool abandoned
        = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (abandoned)
        ::unlink(name.constData());
    ::close(fd);
    // Closing releases the lock only after the unlink, so a maker waiting for it finds no link
    // left.
    return abandoned;
}

} // namespace LockedTemporary
