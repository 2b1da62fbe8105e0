// FileUtils: file and folder operations used throughout the program. Paths use
// "/" separators; only the file-name part of a path is ever case-changed.
//
// The operations that touch files (FileExists, DeleteFileIfExists,
// CreateDirectoryPath) report their own failures through the
// prompt service, asking Retry or Cancel where a retry can help, and return
// their failure value; nothing is thrown out of them. Transient failures are
// first repeated silently up to three times.
#pragma once

#include "platform/RegularFile.h"

#include <QByteArray>
#include <QFile>
#include <QIODevice>
#include <QString>

#include <functional>

namespace FileUtils {

// True when the path names an existing regular file. A name that begins with
// "." counts: it keeps a file out of folder listings, not from the program (a
// study may be named so). An I/O failure asks "I/O Error" Retry/Cancel; Cancel
// gives false.
[[nodiscard]] bool FileExists(const QString& path);
[[nodiscard]] bool FileExistsByVal(QString path);
// True when the path (trailing "/" removed) names an existing folder or file.
[[nodiscard]] bool DirExists(const QString& path);

// Deletes the file when it exists; failures ask "Cannot delete file"
// Retry/Cancel, Cancel leaving the file in place.
void DeleteFileIfExists(const QString& path);
// Puts the file source in place of target (which need not exist) in one
// step, so that target names either its old bytes or the new ones at every
// moment; source's name is gone afterwards. Links follow the one rule, as
// SafeFile does: a target that is a symbolic link at a name the user chose is
// replaced where it points, one at a name of the program's is not replaced
// (FileErrors::SymbolicLink); one that is there but is no regular file (a
// FIFO, a device, a folder) is not replaced (FileErrors::NotRegularFile).
// False, with errno in *errorNumber when asked, when it could not be done
// (both files as they were).
[[nodiscard]] bool ReplaceFile(const QString& source, const QString& target,
    int* errorNumber = nullptr, NamedBy namedBy = NamedBy::User);
// Creates every missing level of a folder path. False (after the message
// "Directory Creation Error") when a level cannot be created.
[[nodiscard]] bool CreateDirectoryPath(const QString& path);

// Removes \ / : * ? < > | and " from a file name, in place; also returned.
[[nodiscard]] QString StripIllegalFileChars(QString& name);
// The folder part with its trailing "/" ("" for an empty path, the path itself
// plus "/" for an existing folder, "./" for a bare name).
[[nodiscard]] QString GetFolderOfPath(const QString& path);
// The part after the last "/", trimmed of blanks ("" when the path ends in "/").
[[nodiscard]] QString GetFileNameOfPath(const QString& path);
// The text after the last "." anywhere in the path ("" when there is none).
[[nodiscard]] QString GetFileExtension(const QString& path);
// The path without its extension, when the last "." lies in the file name.
[[nodiscard]] QString StripFileExtension(const QString& path);
// The first character when the second is ":" (a Windows drive), else "".
[[nodiscard]] QString GetDriveLetter(const QString& path);
// Creates a new empty file with a unique name in the temporary folder, its name
// beginning with the first three characters of the prefix; "" on failure.
[[nodiscard]] QString GetTempFileNameFor(const QString& prefix);
// Free bytes available to the user on the file system holding the path, or -1.
[[nodiscard]] double GetDiskFreeBytes(const QString& path);
// A file name in the folder of path, from its base name and the extension
// ("rec" -> ".REC", empty -> ".TMP"), made unique by trading trailing letters of
// the base name for digits; the file-name part is upper case, the folder is
// kept as given.
[[nodiscard]] QString MakeUniqueFileName(const QString& path, const QString& extension);

// Reads the next line of a file opened for reading (not in text mode). A line
// ends at LF, CR LF or CR alike, so the same lines come back whatever the file
// uses; crlfSeen becomes true once a CR LF pair has been read (the caller keeps
// it between calls). A CR as the file's last byte ends the line. The line is
// decoded as UTF-8 when valid, else as Latin-1; a UTF-8 byte-order mark at the
// start of the file is skipped. Reads through the device's buffer.
void ReadLineAnyEol(QIODevice& file, QString& line, bool& crlfSeen);
// The same, giving the line's bytes undecoded (no mark skipped).
void ReadRawLineAnyEol(QIODevice& file, QByteArray& line, bool& crlfSeen);

// Appends bytes to the named file (made when missing) as one piece: when not
// every byte can be written (a full disk), the file is cut back to the length
// it had, so it never ends in part of what was appended. 0, or the errno of the
// failure (FileErrors gives its reason). Empty bytes make the file and write
// nothing. Only a regular file is appended to, and a FIFO is never waited on: a
// FIFO, a device or a folder gives FileErrors::NotRegularFile and stays as it was.
[[nodiscard]] int AppendWhole(const QString& path, QByteArrayView bytes);

// The same append made in parts, for a piece too large to be held at once:
// the file is opened by the constructor and kept open; when a part cannot be
// written, or the piece is abandoned (or never finished), the file is cut back
// to the length it had.
class AppendInParts {
public:
    explicit AppendInParts(const QString& path);
    ~AppendInParts();
    AppendInParts(const AppendInParts&) = delete;
    AppendInParts& operator=(const AppendInParts&) = delete;

    // 0 while every step went well, else the errno of the one that failed.
    [[nodiscard]] int error() const { return failure; }
    // Appends a part; false (with error()) when the file was not opened or the
    // part could not be written, which cuts the file back.
    [[nodiscard]] bool write(QByteArrayView part);
    // Closes the file with the piece in it; 0 or the errno of the failure.
    [[nodiscard]] int finish();
    // Cuts the file back to its length before the piece and closes it.
    void abandon();

private:
    int fd = -1;
    qint64 before = 0; // the file's length before the piece
    int failure = 0;
};

// Seam for tests, in the manner of an OS layer that can fail on demand: when
// set, the hook is asked before each file-layer step ("stat", "delete",
// "mkdir", "append", SafeFile's "create", "write", "sync", "rename", and the
// settings store's "touch") and a non-zero errno it returns makes that step
// fail with it. The one hook of FileLayer, set from here.
using FileLayerHook = std::function<int(const QString& operation, const QString& path)>;
void SetFileLayerHook(FileLayerHook hook); // empty removes it

// How the program shows that a file operation keeps it busy (the wait pointer
// while CreateDirectoryPath works): called with true before and false after;
// calls nest. The windows library installs it at start-up; none by default.
using BusyHook = std::function<void(bool busy)>;
void SetBusyHook(BusyHook hook); // empty removes it

} // namespace FileUtils
