// FileStamp: a file's identity, length and time of change, from stat.
#include "platform/FileStamp.h"

#include <QFile>

#include <sys/stat.h>

namespace {

// The two times join seconds and nanoseconds into one count: a change at 3 s and 250 ns gives
// 3000000250.
[[nodiscard]] FileStamp stampOf(const struct stat& info)
{
    FileStamp stamp;
    stamp.valid = true;
    stamp.device = quint64(info.st_dev);
    stamp.inode = quint64(info.st_ino);
    stamp.size = qint64(info.st_size);
    stamp.changedNs = qint64(info.st_mtim.tv_sec) * 1000000000 + qint64(info.st_mtim.tv_nsec);
    stamp.statusChangedNs = qint64(info.st_ctim.tv_sec) * 1000000000 + qint64(info.st_ctim.tv_nsec);
    return stamp;
}

} // namespace

FileStamp FileStamp::OfOpen(int fd)
{
    struct stat info { };
    // A negative fd or a failed fstat gives the default stamp, whose valid is false, so every
    // comparison against it is false.
    if (fd < 0 || ::fstat(fd, &info) != 0)
        return {};
    return stampOf(info);
}

FileStamp FileStamp::OfName(const QString& path)
{
    struct stat info { };
    // An empty path is not valid without asking stat; encodeName gives the path in the file
    // system's own bytes.
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    return stampOf(info);
}
