// BlockLineReader: lines of a file as byte views over large blocks.
#include "app/BlockLineReader.h"

#include <algorithm>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

BlockLineReader::BlockLineReader(QIODevice& device) : device(device), origin(device.pos())
{
}

bool BlockLineReader::seek(qint64 offset)
{
    // The buffer holds the device's bytes from bufferStart on.
    const qint64 bufferStart = consumed - begin;
    if (offset >= bufferStart && offset < bufferStart + end) {
        begin = qsizetype(offset - bufferStart);
        consumed = offset;
        goesOn = false;
        return true;
    }
    if (!device.seek(origin + offset))
        return false;
    begin = end = 0;
    consumed = offset;
    goesOn = false;
    deviceEnd = false;
    readFailed = false;
    return true;
}

void BlockLineReader::setLimit(qint64 bytes)
{
    limit = bytes;
    if (!readFailed)
        deviceEnd = false;
}

bool BlockLineReader::fill()
{
    if (deviceEnd)
        return false;
    // Keep the unread rest at the front (callers count on it whether or not
    // more comes); grow only for a line longer than a block.
    if (begin > 0) {
        std::memmove(buffer.data(), buffer.constData() + begin, size_t(end - begin));
        end -= begin;
        begin = 0;
    }
    // The room a long line took is given back once nothing of it is left.
    if (end == 0 && buffer.size() > 4 * BlockSize)
        buffer = QByteArray();
    // The device bytes read so far, up to the buffer's end.
    const qint64 read = consumed + end;
    const qint64 room = limit < 0 ? BlockSize : std::min<qint64>(BlockSize, limit - read);
    if (room <= 0) {
        deviceEnd = true;
        return false;
    }
    if (buffer.size() - end < BlockSize) {
        // A long line's room doubles, so that its bytes are moved a few
        // times, not once a block.
        if (buffer.capacity() < end + BlockSize)
            buffer.reserve(std::max(2 * buffer.size(), end + BlockSize));
        buffer.resize(end + BlockSize);
    }
    const qint64 n = device.read(buffer.data() + end, room);
    if (n < 0) {
        readFailed = true;
        deviceEnd = true;
        return false;
    }
    if (n == 0) {
        deviceEnd = true;
        return false;
    }
    if (blockCheck && !blockCheck(origin + read, QByteArrayView(buffer.constData() + end, n))) {
        // Nothing unread is handed out: the line the block was to end may
        // be made of bytes of two contents.
        readFailed = true;
        deviceEnd = true;
        begin = end = 0;
        goesOn = false;
        return false;
    }
    end += qsizetype(n);
    return true;
}

bool BlockLineReader::atEnd()
{
    return begin == end && !fill();
}

const char* BlockLineReader::FindLineEnd(const char* from, const char* to)
{
#ifdef __SSE2__
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    for (; to - from >= 16; from += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
        const int found
            = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, lf), _mm_cmpeq_epi8(bytes, cr)));
        if (found)
            return from + __builtin_ctz(unsigned(found));
    }
#endif
    for (; from < to; ++from)
        if (*from == '\n' || *from == '\r')
            return from;
    return nullptr;
}

bool BlockLineReader::next(QByteArrayView& line)
{
    if (goesOn)
        return nextPiece(line);
    qsizetype searched = begin; // bytes before this hold no line end
    for (;;) {
        const char* data = buffer.constData();
        const char* stop = FindLineEnd(data + searched, data + end);
        if (stop && longest >= 0 && stop - (data + begin) > longest)
            return firstPiece(line);
        if (stop) {
            const qsizetype at = stop - data;
            qsizetype after = at + 1;
            if (*stop == '\r') {
                // Whether an LF follows may be in the next block.
                if (after == end && !deviceEnd) {
                    const qsizetype shift = begin;
                    (void)fill(); // deviceEnd tells the end: there the CR stands alone
                    searched = at - shift;
                    continue;
                }
                if (after < end && buffer.at(after) == '\n') {
                    ++after;
                    pairSeen = true;
                }
            }
            line = QByteArrayView(data + begin, at - begin);
            lineEnded = true;
            consumed += after - begin;
            begin = after;
            return true;
        }
        searched = end;
        if (longest >= 0 && end - begin > longest)
            return firstPiece(line);
        const qsizetype shift = begin;
        if (!fill()) {
            if (begin == end)
                return false;
            line = QByteArrayView(buffer.constData() + begin, end - begin);
            lineEnded = false;
            consumed += end - begin;
            begin = end;
            return true;
        }
        searched -= shift;
    }
}

bool BlockLineReader::firstPiece(QByteArrayView& line)
{
    // Longer than a line is held, wherever its end: its first piece.
    line = QByteArrayView(buffer.constData() + begin, longest);
    lineEnded = false;
    goesOn = true;
    consumed += longest;
    begin += longest;
    return true;
}

bool BlockLineReader::nextPiece(QByteArrayView& line)
{
    qsizetype searched = begin;
    for (;;) {
        const char* data = buffer.constData();
        const char* stop = FindLineEnd(data + searched, data + end);
        if (stop && *stop == '\r' && stop + 1 == data + end && !deviceEnd) {
            // Whether an LF follows is in the next block: the bytes before
            // the CR go first, the CR waits for it.
            if (stop > data + begin) {
                line = QByteArrayView(data + begin, stop - (data + begin));
                consumed += line.size();
                begin = stop - data;
                return true;
            }
            (void)fill(); // deviceEnd tells the end: there the CR stands alone
            searched = begin;
            continue;
        }
        if (stop) {
            const qsizetype at = stop - data;
            qsizetype after = at + 1;
            if (*stop == '\r' && after < end && buffer.at(after) == '\n') {
                ++after;
                pairSeen = true;
            }
            line = QByteArrayView(data + begin, at - begin);
            lineEnded = true;
            goesOn = false;
            consumed += after - begin;
            begin = after;
            return true;
        }
        if (end > begin) {
            line = QByteArrayView(data + begin, end - begin);
            consumed += end - begin;
            begin = end;
            return true;
        }
        if (!fill()) {
            // The line ends with the device, without a line end.
            line = QByteArrayView();
            lineEnded = false;
            goesOn = false;
            return !readFailed;
        }
        searched = begin;
    }
}
