// RegularFile: a file opened only when it is a regular one. The open never
// waits (a FIFO would wait for a reader or a writer), and what is looked at is
// the file opened, not a name that another file may take meanwhile; a FIFO, a
// device, a folder or a socket is left as it was.
//
// It also holds the program's one rule for symbolic links, which every reader
// and writer of files follows (SafeFile, ReadableFile, FileUtils::ReplaceFile):
// where the user chose the path (an export, a print to file, a format file, a
// study), a link is the user's way to the file and is followed; a file the
// program names by itself beside the study (engine inputs and outputs, results
// and their indexes, work files, backups) is never read or written through a
// link, and the link is left as it is (FileErrors::SymbolicLink).
#pragma once

#include <QString>

#include <sys/stat.h>

// Who named a path, which settles what a symbolic link there is (see above).
enum class NamedBy { User, Program };

namespace RegularFile {

// Opens path with the flags of open(2) (a file made gets mode 0666 less the
// umask); the descriptor, which waits from then on as any other, or -1 with
// *error set: the errno, FileErrors::NotRegularFile when what is there is no
// regular file, FileErrors::SymbolicLink for a link at a program's name, or,
// for an open that writes, FileErrors::OpenStudyFile when what was opened is
// the file of the study open here (StudyFileGuard).
// info, when given, gets the open file's status.
[[nodiscard]] int Open(const QString& path, int flags, int* error, struct stat* info = nullptr,
    NamedBy by = NamedBy::User);

// Why the thing at path is not to be replaced, by name alone: 0 when it is
// missing or a regular file (at a user's name, a link to one too), else
// FileErrors::SymbolicLink for a link at a program's name (whatever it points
// to), or FileErrors::NotRegularFile.
[[nodiscard]] int Refusal(const QString& path, NamedBy by);
// Refusal for a writer, which also refuses the file of the study open here
// (StudyFileGuard), by any of its names: FileErrors::OpenStudyFile.
[[nodiscard]] int WriteRefusal(const QString& path, NamedBy by);

// The file that writing path replaces: at a user's name a link's end (path
// itself, made absolute, when it is no link or a link to nothing); at a
// program's name always path itself, made absolute.
[[nodiscard]] QString Replaced(const QString& path, NamedBy by);

// For the question asked before a file at a user's name is written over: what
// the writing does when path is a symbolic link (Replaced), "" when it is
// none. "<path> is a symbolic link to <end>, which is replaced by the new
// file; the link stays as it is." or, for a link to nothing, "<path> is a
// symbolic link to <end>, which does not exist; the link itself is replaced
// by the new file."
[[nodiscard]] QString LinkNote(const QString& path);

} // namespace RegularFile
