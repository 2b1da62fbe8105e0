// RegularFile: a file opened only when it is a regular one. The open never
// waits (a FIFO would wait for a reader or a writer), and what is looked at is
// the file opened, not a name that another file may take meanwhile; a FIFO, a
// device, a folder or a socket is left as it was.
#pragma once

#include <QString>

#include <sys/stat.h>

namespace RegularFile {

// Opens path with the flags of open(2) (a file made gets mode 0666 less the
// umask); the descriptor, which waits from then on as any other, or -1 with
// *error set: the errno, or FileErrors::NotRegularFile when what is there is
// no regular file. info, when given, gets the open file's status.
[[nodiscard]] int Open(const QString& path, int flags, int* error, struct stat* info = nullptr);

} // namespace RegularFile
