// RegularFile: opening without waiting, then looking at what was opened.
#include "platform/RegularFile.h"

#include "platform/FileErrors.h"
#include "platform/StudyFileGuard.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace RegularFile {

int Open(const QString& path, int flags, int* error, struct stat* info, NamedBy by)
{
    // Only a program's name refuses to follow a link; O_NONBLOCK keeps a FIFO from holding the
    // open, and O_CLOEXEC keeps the descriptor from passing to child processes.
    const int noFollow = by == NamedBy::Program ? O_NOFOLLOW : 0;
    const int fd = ::open(
        QFile::encodeName(path).constData(), flags | noFollow | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) {
        // Opened for writing, a FIFO without a reader and a folder refuse the
        // open itself; a link refuses an open that follows none.
        const bool writing = (flags & O_ACCMODE) != O_RDONLY;
        *error = noFollow && errno == ELOOP                  ? FileErrors::SymbolicLink
            : writing && (errno == ENXIO || errno == EISDIR) ? FileErrors::NotRegularFile
                                                             : errno;
        return -1;
    }
    struct stat own { };
    // The status goes to the caller's info when given, else to a local.
    struct stat& status = info ? *info : own;
    const bool writing = (flags & O_ACCMODE) != O_RDONLY;
    *error = ::fstat(fd, &status) != 0                          ? errno
        : !S_ISREG(status.st_mode)                              ? FileErrors::NotRegularFile
        : writing && !StudyFileGuard::StudyOf(status).isEmpty() ? FileErrors::OpenStudyFile
                                                                : 0;
    if (*error) {
        ::close(fd);
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

int Refusal(const QString& path, NamedBy by)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat info { };
    // At a program's name lstat sees the link itself; at a user's name stat follows it, so a link
    // to a regular file passes and a link to nothing counts as missing.
    if (by == NamedBy::Program) {
        if (::lstat(native.constData(), &info) != 0)
            return 0; // missing, or not to be looked at: the writing says why
        if (S_ISLNK(info.st_mode))
            return FileErrors::SymbolicLink;
    } else if (::stat(native.constData(), &info) != 0) {
        return 0;
    }
    return S_ISREG(info.st_mode) ? 0 : FileErrors::NotRegularFile;
}

int WriteRefusal(const QString& path, NamedBy by)
{
    if (const int refused = Refusal(path, by))
        return refused;
    // The study check runs only after the plain refusal finds nothing.
    return StudyFileGuard::StudyAt(path, by == NamedBy::User).isEmpty() ? 0
                                                                        : FileErrors::OpenStudyFile;
}

QString Replaced(const QString& path, NamedBy by)
{
    const QFileInfo given(path);
    const QString end
        = by == NamedBy::User && given.isSymLink() ? given.canonicalFilePath() : QString();
    return end.isEmpty() ? given.absoluteFilePath() : end;
}

QString LinkNote(const QString& path)
{
    const QFileInfo given(path);
    if (!given.isSymLink())
        return QString();
    const QString end = given.canonicalFilePath();
    if (end.isEmpty())
        return QStringLiteral("%1 is a symbolic link to %2, which does not exist; the link "
                              "itself is replaced by the new file.")
            .arg(path, given.symLinkTarget());
    return QStringLiteral("%1 is a symbolic link to %2, which is replaced by the new file; the "
                          "link stays as it is.")
        .arg(path, end);
}

} // namespace RegularFile
