// PreviewLineIndex: random access to the lines of an import file for the merge
// preview, without loading the file.
//
// The file is scanned once for its lines, cut as the merge's reader
// (ImportTextReader) cuts it: the same checks on opening, the byte-order mark
// skipped, CR LF, LF and a lone CR ending a line, and each line decoded alone
// (UTF-8 when it is valid UTF-8, else Latin-1). A preview shows a screenful
// of lines at a time, so the index keeps the byte offset of every Stride-th
// line start only (half a megabyte for ten million lines): a line is read
// back with one seek to the start of its group of Stride lines, which is
// read whole and cut again the same way. The group read last is kept, so
// that the rows of a screen cost one read.
//
// A preview shows lines, not whole files: a line of LongLine characters or
// more (counted in bytes, without its line end) ends the index. It is the last
// row, and reading it gives its first LongLine bytes only, so a file without
// line ends costs the preview one block, not the whole file on every repaint.
// The merge itself still reads such a line whole.
//
// The index may be made on another thread than the one that reads it (a large
// file's, beside the window): open() there or here, scan() on the other
// thread, which shares its progress and takes a stop through Progress; the
// index is read once scan() has returned.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <atomic>
#include <vector>

class PreviewLineIndex {
public:
    static constexpr qint64 LongLine = 4096;
    // The lines of a group, whose first line's start is kept.
    static constexpr qint64 Stride = 128;

    PreviewLineIndex() = default;
    PreviewLineIndex(const PreviewLineIndex&) = delete;
    PreviewLineIndex& operator=(const PreviewLineIndex&) = delete;

    // What a scan on another thread shares with the thread that waits for it.
    struct Progress {
        std::atomic<qint64> read {0};   // bytes of the file indexed so far
        std::atomic<bool> stop {false}; // set by the waiting thread to stop the scan
    };

    // Indexes the file; on failure the index is empty, false is returned and
    // *error (when given) says why. A file of length 0 indexes as no lines.
    // The same as open() and then scan().
    [[nodiscard]] bool build(const QString& path, QString* error = nullptr);
    // Opens the file with the merge's checks, without reading its lines;
    // fileSize() is then known. On failure as build().
    [[nodiscard]] bool open(const QString& path, QString* error = nullptr);
    // Indexes the file open() opened. False when the read failed (as build())
    // or progress->stop was set (the index is then empty).
    [[nodiscard]] bool scan(QString* error = nullptr, Progress* progress = nullptr);
    // Forgets the file.
    void clear();

    [[nodiscard]] QString fileName() const { return path; }
    [[nodiscard]] qint64 lineCount() const { return lines; }
    [[nodiscard]] qint64 fileSize() const { return size; }
    // Whether the index ended at a line of LongLine characters or more.
    [[nodiscard]] bool endsAtLongLine() const { return longLine; }
    // The lines that are not valid UTF-8, each read as Latin-1 (a long line
    // that ends the index is not looked at), and the first of them (from 0;
    // -1 for none).
    [[nodiscard]] qint64 latin1Lines() const { return notUtf8; }
    [[nodiscard]] qint64 firstLatin1Line() const { return firstNotUtf8; }

    // Line i (from 0) decoded, without its terminator; an empty text for a
    // line outside the index or when the file can no longer be read.
    [[nodiscard]] QString line(qint64 i) const;
    // The raw bytes of line i, without its terminator; as line().
    [[nodiscard]] QByteArray lineBytes(qint64 i) const;

private:
    // Reads the group of line i into the group kept; false when the file no
    // longer holds it (shorter than when it was indexed).
    [[nodiscard]] bool readGroup(qint64 i) const;

    QString path;
    mutable QFile file;        // kept open for reads while the index lives
    std::vector<qint64> marks; // the start of lines 0, Stride, 2 * Stride, ...
    qint64 lines = 0;          // the lines indexed
    qint64 end = 0;            // the end of the last line, its line end included
    qint64 first = 0;          // the first line's start, after a byte-order mark
    qint64 size = 0;           // file length in bytes when opened
    bool longLine = false;     // the last line is cut at LongLine bytes
    qint64 notUtf8 = 0;        // lines read as Latin-1
    qint64 firstNotUtf8 = -1;  // the first of them, from 0
    // The group read last: its number (-1 for none), its bytes, and where
    // each of its lines starts in them, then their end.
    mutable qint64 group = -1;
    mutable QByteArray groupBytes;
    mutable std::vector<qsizetype> groupStarts;
};
