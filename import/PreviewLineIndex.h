// PreviewLineIndex: random access to the lines of an import file for the merge
// preview, without loading the file.
//
// The file is scanned once for its line starts, cut as the merge's reader
// (ImportTextReader) cuts it: the same checks on opening, the byte-order mark
// skipped, CR LF, LF and a lone CR ending a line, and each line decoded alone
// (UTF-8 when it is valid UTF-8, else Latin-1). The byte offset of every line
// start is kept in a table that grows geometrically (8 bytes a line), so a
// line is read back with one seek whatever its number.
//
// A preview shows lines, not whole files: a line of LongLine characters or
// more (counted in bytes, without its line end) ends the index. It is the last
// row, and reading it gives its first LongLine bytes only, so a file without
// line ends costs the preview one block, not the whole file on every repaint.
// The merge itself still reads such a line whole.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <vector>

class PreviewLineIndex {
public:
    static constexpr qint64 LongLine = 4096;

    PreviewLineIndex() = default;
    PreviewLineIndex(const PreviewLineIndex&) = delete;
    PreviewLineIndex& operator=(const PreviewLineIndex&) = delete;

    // Indexes the file; on failure the index is empty, false is returned and
    // *error (when given) says why. A file of length 0 indexes as no lines.
    bool build(const QString& path, QString* error = nullptr);
    // Forgets the file.
    void clear();

    QString fileName() const { return path; }
    qint64 lineCount() const { return starts.empty() ? 0 : qint64(starts.size()) - 1; }
    qint64 fileSize() const { return size; }
    // Whether the index ended at a line of LongLine characters or more.
    bool endsAtLongLine() const { return longLine; }

    // Line i (from 0) decoded, without its terminator; an empty text for a
    // line outside the index or when the file can no longer be read.
    QString line(qint64 i) const;
    // The raw bytes of line i, without its terminator.
    QByteArray lineBytes(qint64 i) const;
    // Byte offset of the first character of line i (from 0).
    qint64 lineStart(qint64 i) const { return starts.at(size_t(i)); }

private:
    QString path;
    mutable QFile file;         // kept open for reads while the index lives
    std::vector<qint64> starts; // line starts, then one entry for the end of the last line
    qint64 size = 0;            // file length in bytes when indexed
    bool longLine = false;      // the last line is cut at LongLine bytes
};
