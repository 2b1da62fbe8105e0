// PreviewLineIndex: one pass over the file records the line starts; lines are
// read back on demand.
#include "import/PreviewLineIndex.h"

#include "app/BlockLineReader.h"
#include "import/ImportTextReader.h"

#include <algorithm>

namespace {

// A line as the merge's reader cuts it: its bytes, then its line end.
struct Cut {
    qsizetype length = 0; // the line's bytes, at most LongLine
    int ending = 0;       // its line end: 1, 2 for CR LF, 0 for none
};

// The line that starts at `from`, the bytes up to `to` at hand: a line end
// within LongLine bytes ends it (a CR followed by an LF at hand is one);
// without one it takes LongLine bytes or all there are. The index's scan
// has more than LongLine bytes at hand unless the file ends, so a CR at the
// edge of its block still sees its LF; a group read back holds the same lines
// whole, line ends included.
Cut cutLine(const char* from, const char* to)
{
    const qsizetype rest = to - from;
    const qsizetype within = std::min<qsizetype>(rest, PreviewLineIndex::LongLine);
    const char* end = BlockLineReader::FindLineEnd(from, from + within);
    if (end == nullptr)
        return {within, 0};
    const qsizetype length = end - from;
    const bool pair = *end == '\r' && length + 1 < rest && end[1] == '\n';
    return {length, pair ? 2 : 1};
}

} // namespace

void PreviewLineIndex::clear()
{
    if (file.isOpen())
        file.close();
    path.clear();
    marks.clear();
    marks.shrink_to_fit();
    lines = 0;
    end = 0;
    group = -1;
    groupBytes = QByteArray();
    groupStarts.clear();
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
    group = -1;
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
        const Cut cut = cutLine(from, from + rest);
        if (lines % Stride == 0)
            marks.push_back(pos);
        ++lines;
        // Told before the merge: such a line is read as Latin-1. A line of
        // LongLine characters or more, which ends the index, is not looked at.
        longLine = cut.ending == 0 && rest >= LongLine;
        if (!longLine && !QByteArrayView(from, cut.length).isValidUtf8() && notUtf8++ == 0)
            firstNotUtf8 = lines - 1;
        pos += cut.length + cut.ending;
        // A line without a line end is the file's last, or a long one.
        if (cut.ending == 0)
            break;
    }
    end = pos;
    marks.shrink_to_fit();
    return true;
}

bool PreviewLineIndex::readGroup(qint64 i) const
{
    const qint64 wanted = i / Stride;
    if (wanted == group)
        return true;
    group = -1;
    const qint64 from = marks[size_t(wanted)];
    const qint64 to = size_t(wanted) + 1 < marks.size() ? marks[size_t(wanted) + 1] : end;
    if (!file.seek(from))
        return false;
    groupBytes.resize(qsizetype(to - from));
    if (file.read(groupBytes.data(), groupBytes.size()) != groupBytes.size())
        return false; // the file is shorter than when it was indexed
    const qint64 count = std::min(Stride, lines - wanted * Stride);
    groupStarts.assign(1, 0);
    const char* bytes = groupBytes.constData();
    const char* const groupEnd = bytes + groupBytes.size();
    for (qint64 line = 0; line < count; ++line) {
        const Cut cut = cutLine(bytes + groupStarts.back(), groupEnd);
        groupStarts.push_back(groupStarts.back() + cut.length + cut.ending);
    }
    group = wanted;
    return true;
}

QByteArray PreviewLineIndex::lineBytes(qint64 i) const
{
    if (i < 0 || i >= lineCount() || !readGroup(i))
        return {};
    const size_t k = size_t(i % Stride);
    QByteArray bytes = groupBytes.mid(groupStarts[k], groupStarts[k + 1] - groupStarts[k]);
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
                // The bytes after the cut, which the index did not take.
                const qint64 cut = marks.back() + groupStarts[size_t(i % Stride)] + bytes.size();
                const QByteArray after = file.seek(cut) ? file.read(missing) : QByteArray();
                if (after.size() == missing && (bytes + after).isValidUtf8())
                    bytes.truncate(lead);
            }
        }
    }
    return ImportTextReader::decodeLine(bytes);
}
