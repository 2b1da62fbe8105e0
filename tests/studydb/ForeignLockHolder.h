// ForeignLockHolder: holds a study's lock as another process of the program
// would, through an open file description of its own, so the busy-study roads
// can be tested inside one test process.
#pragma once

#include <QFile>
#include <QString>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

struct ForeignHolder {
    int fd = -1; // the holder's own descriptor; -1 when the lock could not be taken
    explicit ForeignHolder(const QString& path)
    {
        fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
        if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            fd = -1;
        }
    }
    ~ForeignHolder()
    {
        if (fd >= 0)
            ::close(fd);
    }
    ForeignHolder(const ForeignHolder&) = delete;
    ForeignHolder& operator=(const ForeignHolder&) = delete;
};
