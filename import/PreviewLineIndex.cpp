// PreviewLineIndex: one pass over the file records the line starts and checks
// whether the text is UTF-8; lines are read back on demand.
#include "PreviewLineIndex.h"

#include <QByteArrayView>

#include <cstring>

namespace {

constexpr qint64 kChunk = 1 << 20; // bytes read per step while indexing

bool isContinuation(char c)
{
    return (uchar(c) & 0xC0) == 0x80;
}

// Bytes at the end of a block that may be the first part of a multi-byte
// sequence completed by the next block (at most three).
qsizetype unfinishedTail(QByteArrayView block)
{
    const qsizetype n = block.size();
    for (qsizetype back = 1; back <= 4 && back <= n; ++back) {
        const char c = block[n - back];
        if (!isContinuation(c))
            return uchar(c) < 0x80 ? 0 : back;
    }
    return 0;
}

QByteArray stripTerminator(QByteArray bytes)
{
    if (bytes.endsWith("\r\n"))
        bytes.chop(2);
    else if (bytes.endsWith('\n') || bytes.endsWith('\r'))
        bytes.chop(1);
    return bytes;
}

} // namespace

void PreviewLineIndex::clear()
{
    if (file.isOpen())
        file.close();
    path.clear();
    starts.clear();
    starts.shrink_to_fit();
    size = 0;
    utf8 = true;
}

bool PreviewLineIndex::build(const QString& fileName, QString* error)
{
    clear();
    file.setFileName(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    path = fileName;
    size = file.size();

    // A guess of 40 bytes a line saves most of the regrowth on typical files;
    // the vector still grows geometrically past it.
    starts.reserve(size_t(qMin<qint64>(size / 40 + 16, 1 << 24)));

    QByteArray chunk;
    QByteArray carry; // unchecked end of the previous block
    bool valid = true;
    bool previousWasCR = false;
    qint64 offset = 0; // file offset of chunk[0]
    qint64 first = 0;
    bool firstChunk = true;

    while (offset < size) {
        chunk = file.read(kChunk);
        if (chunk.isEmpty()) {
            if (file.error() != QFileDevice::NoError) {
                if (error)
                    *error = file.errorString();
                clear();
                return false;
            }
            break;
        }
        const char* data = chunk.constData();
        const qsizetype n = chunk.size();
        qsizetype k = 0;
        if (firstChunk) {
            firstChunk = false;
            if (chunk.startsWith("\xEF\xBB\xBF"))
                k = first = 3;
            if (first < size)
                starts.push_back(first);
        }
        if (valid) {
            // Validated in place; only a sequence cut by the block boundary is
            // put together from the carried bytes and the first bytes here.
            qsizetype from = k;
            if (!carry.isEmpty()) {
                QByteArray joined = carry;
                while (from < n && joined.size() < 4 && isContinuation(data[from]))
                    joined += data[from++];
                valid = QByteArrayView(joined).isValidUtf8();
                carry.clear();
            }
            const QByteArrayView rest(data + from, n - from);
            const qsizetype tail = unfinishedTail(rest);
            valid = valid && rest.first(rest.size() - tail).isValidUtf8();
            carry = rest.last(tail).toByteArray();
        }
        // memchr finds the next CR and the next LF quickly; whichever comes
        // first ends a line, and only that one is searched for again.
        const char* end = data + n;
        const char* p = data + k;
        const char* cr = static_cast<const char*>(std::memchr(p, '\r', size_t(end - p)));
        const char* lf = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
        while (cr || lf) {
            const bool isCR = cr && (!lf || cr < lf);
            const char* at = isCR ? cr : lf;
            const qint64 next = offset + (at - data) + 1;
            if (!isCR && previousWasCR && at == p)
                starts.back() = next; // the LF belongs to the CR before it
            else
                starts.push_back(next);
            previousWasCR = isCR;
            p = at + 1;
            if (isCR)
                cr = static_cast<const char*>(std::memchr(p, '\r', size_t(end - p)));
            else
                lf = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
        }
        if (p < end)
            previousWasCR = false;
        offset += n;
    }
    size = offset;
    if (!carry.isEmpty())
        valid = false; // the file ends inside a multi-byte sequence
    utf8 = valid;

    if (!utf8 && first > 0) {
        // Three bytes that only look like a byte-order mark in a Latin-1 file
        // are text.
        if (starts.empty() || starts.front() != first)
            starts.insert(starts.begin(), 0);
        else
            starts.front() = 0;
    }
    if (starts.empty())
        return true; // empty file, or a byte-order mark alone
    if (starts.back() != size)
        starts.push_back(size); // the last line has no terminator
    starts.shrink_to_fit();
    return true;
}

QByteArray PreviewLineIndex::lineBytes(qint64 i) const
{
    if (i < 0 || i >= lineCount() || !file.isOpen())
        return {};
    const qint64 begin = starts[size_t(i)];
    const qint64 end = starts[size_t(i) + 1];
    if (!file.seek(begin))
        return {};
    return stripTerminator(file.read(end - begin));
}

QString PreviewLineIndex::line(qint64 i) const
{
    const QByteArray bytes = lineBytes(i);
    return utf8 ? QString::fromUtf8(bytes) : QString::fromLatin1(bytes);
}
