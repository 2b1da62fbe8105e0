// PreviewLineIndex: one pass over the file records the line starts; lines are
// read back on demand.
#include "import/PreviewLineIndex.h"

#include "app/BlockLineReader.h"
#include "import/ImportTextReader.h"

#include <algorithm>

void PreviewLineIndex::clear()
{
    if (file.isOpen())
        file.close();
    path.clear();
    starts.clear();
    starts.shrink_to_fit();
    first = 0;
    size = 0;
    longLine = false;
    notUtf8 = 0;
    firstNotUtf8 = -1;
}

bool PreviewLineIndex::build(const QString& fileName, QString* error)
{
    return open(fileName, error) && scan(error);
}

bool PreviewLineIndex::open(const QString& fileName, QString* error)
{
    clear();
    // The merge's own checks on opening (a regular file, the byte-order mark), made on the
    // file opened: a FIFO that takes the name after a look would hold the window.
    first = ImportTextReader::OpenAtFirstLine(file, fileName, error);
    if (first < 0) {
        clear();
        return false;
    }
    path = fileName;
    size = file.size();
    return true;
}

bool PreviewLineIndex::scan(QString* error, Progress* progress)
{
    if (!file.isOpen())
        return false;
    // A guess of 40 bytes a line saves most of the regrowth on typical files;
    // the vector still grows geometrically past it.
    starts.reserve(size_t(qMin<qint64>(size / 40 + 16, 1 << 24)));
    QByteArray block; // the file's bytes from blockStart on
    qint64 blockStart = first;
    bool fileEnd = false;
    qint64 pos = first; // the next line's start
    while (true) {
        qsizetype at = qsizetype(pos - blockStart);
        // One more byte than a long line, so a CR at its edge sees its LF.
        if (!fileEnd && block.size() - at <= LongLine) {
            block.remove(0, at);
            blockStart = pos;
            const qsizetype had = block.size();
            block.resize(had + BlockLineReader::BlockSize);
            const qint64 n = file.read(block.data() + had, BlockLineReader::BlockSize);
            if (n < 0) {
                if (error)
                    *error = file.errorString();
                clear();
                return false;
            }
            block.resize(had + qsizetype(n));
            fileEnd = n == 0;
            if (progress) {
                progress->read.store(blockStart + block.size(), std::memory_order_relaxed);
                if (progress->stop.load(std::memory_order_relaxed)) {
                    clear();
                    return false;
                }
            }
            continue;
        }
        const qsizetype rest = block.size() - at;
        if (rest == 0)
            break;
        const char* from = block.constData() + at;
        const char* end
            = BlockLineReader::FindLineEnd(from, from + std::min<qint64>(rest, LongLine));
        starts.push_back(pos);
        if (end == nullptr) {
            // A line of LongLine characters or more ends the index; a shorter
            // one without a line end is the file's last.
            longLine = rest >= LongLine;
            if (!longLine && !QByteArrayView(from, rest).isValidUtf8() && notUtf8++ == 0)
                firstNotUtf8 = qint64(starts.size()) - 1;
            pos += longLine ? LongLine : rest;
            break;
        }
        const qsizetype length = end - from;
        // Told before the merge: such a line is read as Latin-1.
        if (!QByteArrayView(from, length).isValidUtf8() && notUtf8++ == 0)
            firstNotUtf8 = qint64(starts.size()) - 1;
        const bool pair = *end == '\r' && length + 1 < rest && end[1] == '\n';
        pos += length + (pair ? 2 : 1);
    }
    if (!starts.empty())
        starts.push_back(pos); // the end of the last line, line end included
    starts.shrink_to_fit();
    return true;
}

QByteArray PreviewLineIndex::lineBytes(qint64 i) const
{
    if (i < 0 || i >= lineCount())
        return {};
    const qint64 start = starts[size_t(i)];
    const qint64 length = starts[size_t(i) + 1] - start;
    if (!file.seek(start))
        return {};
    QByteArray bytes = file.read(length);
    if (bytes.size() != length) // the file is shorter than when it was indexed
        return {};
    if (bytes.endsWith('\n'))
        bytes.chop(1);
    if (bytes.endsWith('\r'))
        bytes.chop(1);
    return bytes;
}

QString PreviewLineIndex::line(qint64 i) const
{
    QByteArray bytes = lineBytes(i);
    if (longLine && i == lineCount() - 1 && !bytes.isValidUtf8()) {
        // Cut inside a UTF-8 character? The bytes after the cut tell: when
        // they complete it, the character goes and the rest is UTF-8.
        qsizetype lead = bytes.size() - 1;
        while (lead >= 0 && bytes.size() - lead <= 3 && (uchar(bytes[lead]) & 0xC0) == 0x80)
            --lead;
        if (lead >= 0) {
            const uchar c = uchar(bytes[lead]);
            const qsizetype needs = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
            const qsizetype missing = needs - (bytes.size() - lead);
            if (missing > 0) {
                const QByteArray after = file.read(missing); // lineBytes stopped at the cut
                if (after.size() == missing && (bytes + after).isValidUtf8())
                    bytes.truncate(lead);
            }
        }
    }
    return ImportTextReader::decodeLine(bytes);
}
