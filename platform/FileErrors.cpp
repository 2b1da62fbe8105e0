// FileErrors: errno to number and reason.
#include "platform/FileErrors.h"

#include "platform/StudyFileGuard.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace FileErrors {
namespace {

// One errno, or one of the negative codes from FileErrors.h, with its run-time error number and
// reason.
struct Row {
    int error;
    int number;
    const char* text;
};

// The numbers are the run-time error numbers of file operations; the texts say
// what happened in the user's words.
constexpr Row kRows[] = {
    {ENOSPC, 61, "Disk full"},
    {EDQUOT, 61, "Disk full (the disk quota is used up)"},
    {EFBIG, 61, "File too large for the disk"},
    {EIO, 57, "Device I/O error"},
    {ENXIO, 68, "Device unavailable"},
    {ENODEV, 68, "Device unavailable"},
    {EACCES, 70, "Permission denied"},
    {EPERM, 70, "Permission denied"},
    {ENOMEDIUM, 71, "Disk not ready"},
    {EROFS, 75, "Path/File access error (the disk is read-only)"},
    {EBUSY, 75, "Path/File access error (the file is in use)"},
    {ETXTBSY, 75, "Path/File access error (the file is in use)"},
    {EISDIR, 75, "Path/File access error (a folder has that name)"},
    {ENOENT, 76, "Path not found"},
    {ENOTDIR, 76, "Path not found"},
    {ELOOP, 76, "Path not found"},
    {ENAMETOOLONG, 64, "Bad file name"},
    {EINVAL, 320, "Illegal file name"},
    {EILSEQ, 320, "Illegal file name"},
    {EMFILE, 67, "Too many files"},
    {ENFILE, 67, "Too many files"},
    {EEXIST, 58, "File already exists"},
    {EXDEV, 74, "Can't rename with different drive"},
    {ENOMEM, 7, "Out of memory"},
    {NotRegularFile, 75, "it is not a regular file"},
    {SymbolicLink, 75, "it is a symbolic link"},
};

} // namespace

RunTimeError Of(int error)
{
    // This code is checked before the table because its reason names the study StudyFileGuard
    // reports as held, falling back to a reason without a path when that name is empty.
    if (error == OpenStudyFile) {
        const QString study = StudyFileGuard::HeldStudy();
        return {75,
            study.isEmpty() ? QStringLiteral("it is the file of the open study")
                            : QStringLiteral("it is the file of the open study %1").arg(study)};
    }
    // Linear search, first match wins; several errnos share a number but keep their own reason.
    for (const Row& row : kRows)
        if (row.error == error)
            return {row.number, QString::fromLatin1(row.text)};
    // An errno with no row gets number 0 and the C library's text, decoded from the local 8-bit
    // encoding.
    return {0, QString::fromLocal8Bit(std::strerror(error))};
}

QString Text(int error)
{
    return Of(error).text;
}

int WriteAll(int fd, const char* data, qint64 size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0) {
            // EINTR means a signal interrupted the call before any byte was taken, so it is
            // retried rather than reported.
            if (errno == EINTR)
                continue;
            return errno;
        }
        // A partial write advances past the bytes taken and asks again for the rest: 100 bytes
        // taken of 300 leave 200 starting at data + 100.
        data += n;
        size -= n;
    }
    return 0;
}

} // namespace FileErrors
