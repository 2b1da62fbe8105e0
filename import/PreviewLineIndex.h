// PreviewLineIndex: random access to the lines of an import file for the merge
// preview, without loading the file.
//
// The file is scanned once with the merge's own reader (ImportTextReader), so
// the preview shows exactly the lines the merge reads: the same line ends,
// byte-order mark and per-line decoding. The byte offset of every line start
// is kept in a table that grows geometrically (8 bytes a line), so a line is
// read back with one seek whatever its number or length.
#pragma once

#include "ImportTextReader.h"

#include <QByteArray>
#include <QString>

#include <vector>

class PreviewLineIndex {
public:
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

    // Line i (from 0) decoded, without its terminator; an empty text for a
    // line outside the index or when the file can no longer be read.
    QString line(qint64 i) const;
    // The raw bytes of line i, without its terminator.
    QByteArray lineBytes(qint64 i) const;
    // Byte offset of the first character of line i (from 0).
    qint64 lineStart(qint64 i) const { return starts.at(size_t(i)); }

private:
    QString path;
    mutable ImportTextReader reader; // kept open for reads while the index lives
    std::vector<qint64> starts;      // line starts, then one entry for the end of the data
    qint64 size = 0;                 // file length in bytes when indexed
};
