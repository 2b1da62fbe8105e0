// FileErrors: the one table that turns a failure of the file layer (an errno)
// into what the program tells the user: the run-time error number the
// program's numbered messages carry (61 for a full disk, 57 for a device I/O
// error, 70 for a denied permission, ...) and the reason in words ("Disk
// full"). Every message about a file that could not be read, written or
// replaced takes its reason from here, so a full disk reads the same
// everywhere and never as "Unknown error".
#pragma once

#include <QString>

namespace FileErrors {

struct RunTimeError {
    int number = 0; // 0: a failure without a number of its own
    QString text;   // the reason, e.g. "Disk full"
};

// The failure of a file that is there but is no regular file (a FIFO, a device,
// a folder, a socket), which the program neither reads nor replaces: number 75,
// reason "it is not a regular file". No errno has this value.
inline constexpr int NotRegularFile = -2;

// The failure of a symbolic link at the name of a file the program names by itself
// (RegularFile's NamedBy::Program), which is neither read nor written through: number
// 75, reason "it is a symbolic link". No errno has this value.
inline constexpr int SymbolicLink = -3;

// The failure of a write whose file is the file of the study open in this process
// (StudyFileGuard), reached by whatever name: number 75, reason "it is the file of the
// open study <path>". No errno has this value.
inline constexpr int OpenStudyFile = -4;

// The number and reason of an errno. An errno without a row of its own has
// number 0 and the system's own words for it.
[[nodiscard]] RunTimeError Of(int error);

// The reason alone: Of(error).text.
[[nodiscard]] QString Text(int error);

// Writes all of data to the open file descriptor, carrying on after a short
// write until the system takes every byte or says why not: 0, or the errno
// that stopped it (a short write alone has none, so a writer that stops there
// cannot say why).
[[nodiscard]] int WriteAll(int fd, const char* data, qint64 size);

} // namespace FileErrors
