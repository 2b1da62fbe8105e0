// BlockLineReader: lines of a file as byte views over large blocks.
#include "BlockLineReader.h"

#include <cstring>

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
        return true;
    }
    if (!device.seek(origin + offset))
        return false;
    begin = end = 0;
    consumed = offset;
    deviceEnd = false;
    readFailed = false;
    return true;
}

bool BlockLineReader::fill()
{
    if (deviceEnd)
        return false;
    // Keep the unread rest at the front; grow only for a line longer than a block.
    if (begin > 0) {
        std::memmove(buffer.data(), buffer.constData() + begin, size_t(end - begin));
        end -= begin;
        begin = 0;
    }
    if (buffer.size() - end < BlockSize)
        buffer.resize(end + BlockSize);
    const qint64 n = device.read(buffer.data() + end, BlockSize);
    if (n < 0) {
        readFailed = true;
        deviceEnd = true;
        return false;
    }
    if (n == 0) {
        deviceEnd = true;
        return false;
    }
    end += qsizetype(n);
    return true;
}

bool BlockLineReader::atEnd()
{
    return begin == end && !fill();
}

bool BlockLineReader::next(QByteArrayView& line)
{
    qsizetype searched = begin; // bytes before this hold no line end
    for (;;) {
        const char* data = buffer.constData();
        const char* from = data + searched;
        const size_t left = size_t(end - searched);
        const char* lf = static_cast<const char*>(std::memchr(from, '\n', left));
        const char* cr = static_cast<const char*>(
            std::memchr(from, '\r', size_t((lf ? lf : data + end) - from)));
        const char* stop = cr ? cr : lf;
        if (stop) {
            const qsizetype at = stop - data;
            qsizetype after = at + 1;
            if (*stop == '\r') {
                // Whether an LF follows may be in the next block.
                if (after == end && !deviceEnd) {
                    const qsizetype shift = begin;
                    fill(); // at the end of the device the CR stands alone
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
