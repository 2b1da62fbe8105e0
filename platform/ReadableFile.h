// ReadableFile: the one check made before the program reads a file it finds by
// name (a setting, a format file, an import file, a result file, a document).
//
// Only a regular file is read. A FIFO blocks its reader until some other
// program writes to it, perhaps for good; a device such as /dev/zero never
// ends, so reading it whole grows the program without bound; a folder or a
// socket holds no text. Links follow the program's one rule (RegularFile.h): at
// a name the user chose a link to a regular file is read; at a name the program
// gives its own files (NamedBy::Program) a link is never read through.
// Open opens without waiting and checks the file it opened, so it never blocks
// and a file swapped in after the check is never read; Refusal looks by name
// only, for a file another library then opens.
#pragma once

#include "platform/FileErrors.h"
#include "platform/RegularFile.h"

#include <QFile>
#include <QString>

namespace ReadableFile {

// The reason the program gives for a file it does not read.
inline const QString NotRegular = FileErrors::Text(FileErrors::NotRegularFile);

// Why the file at path is not read: NotRegular for anything there that is no
// regular file, the reason of FileErrors::SymbolicLink for a link at a name of
// the program's; "" for a regular file and for a missing one (opening it then
// says why).
[[nodiscard]] QString Refusal(const QString& path, NamedBy namedBy = NamedBy::User);

// Opens file, whose name is set to path, for reading (mode ReadOnly plus any
// of extra) when what it opened is a regular file. False when refused or when
// the open fails, with the reason in *reason when given (NotRegular, the reason
// of FileErrors::SymbolicLink, or the system's words for the failure).
[[nodiscard]] bool Open(QFile& file, const QString& path, QString* reason = nullptr,
    QIODevice::OpenMode extra = QIODevice::NotOpen, NamedBy namedBy = NamedBy::User);

} // namespace ReadableFile
