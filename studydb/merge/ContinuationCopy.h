// ContinuationCopy: the lines of an import file a merge did not reach, copied
// into its continuation file, and where a line lies in the file, as the
// merge tells it.
#pragma once

#include <QSet>
#include <QString>

#include <functional>

class ImportTextReader;

namespace ContinuationCopy {

// Where the copy of a file still being written stopped.
struct CopiedPart {
    qint64 end = 0;          // offset after the last whole line copied
    bool unfinished = false; // a last line without its line end was left out
};

// Copies the lines from offset `from` to the end of the import file into the
// continuation file, leaving out the lines that begin at an offset in `skip`
// (they are in the leftover file already). Whole or not at all: false, with
// the reason in *reason and no file left, when it could not be written whole.
// The name is one that no file has (FileUtils::MakeUniqueFileName), so the
// file is made new rather than appended to. With `part`, the file is still
// being written: a last line without its line end may be only the start of a
// line, so it is not copied; *part says where the copy stopped. A file that
// begins with the heading line of the program's own CSV export
// (OwnCsvExport) has its continuation file begin with that line as well,
// when the lines copied leave it out: the merge knows the export's columns by
// it alone, and passes over it as no record. With `going`, it is told the
// offset copied so far every 64 KiB or so, so that a copy of millions of
// lines can be shown; false stops the copy: false answered, no file left and
// *reason not set.
using Going = std::function<bool(qint64 at)>;
[[nodiscard]] bool writeContinuation(ImportTextReader& reader, const QString& name, qint64 from,
    const QSet<qint64>& skip, QString* reason = nullptr, CopiedPart* part = nullptr,
    const Going& going = {});

// The number (from 1) of the import file's line that begins at offset.
[[nodiscard]] qint64 lineNumberAt(ImportTextReader& reader, qint64 offset);

} // namespace ContinuationCopy
