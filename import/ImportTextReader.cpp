// ImportTextReader: buffered line reading of import files with encoding detection.
#include "ImportTextReader.h"

namespace {

constexpr qint64 ChunkSize = 1 << 20; // bytes read from the file at a time

const QByteArray Utf8Bom("\xEF\xBB\xBF", 3);

// Where a block may be cut to be checked on its own: just past its last line
// end (no byte of a multi-byte UTF-8 sequence is CR or LF), or, in a line
// longer than the block, before the last byte that may begin a sequence.
qsizetype decodableCut(const QByteArray& data)
{
    for (qsizetype i = data.size(); i > 0; --i) {
        const char c = data.at(i - 1);
        if (c == '\n' || c == '\r')
            return i;
    }
    qsizetype i = data.size();
    while (i > 0 && (uchar(data.at(i - 1)) & 0xC0) == 0x80 && data.size() - i < 4)
        --i;
    return i > 0 ? i - 1 : data.size();
}

} // namespace

ImportTextReader::Encoding ImportTextReader::detectEncoding(QIODevice& device)
{
    // Checked in blocks cut where no character can be split, so that a
    // sequence left unfinished at the very end counts as invalid.
    QByteArray carry;
    for (;;) {
        const QByteArray chunk = device.read(ChunkSize);
        const bool last = chunk.isEmpty();
        const QByteArray block = carry + chunk;
        const qsizetype cut = last ? block.size() : decodableCut(block);
        if (!QByteArrayView(block.constData(), cut).isValidUtf8())
            return Encoding::Latin1;
        if (last)
            return Encoding::Utf8;
        carry = block.mid(cut);
    }
}

bool ImportTextReader::open(const QString& path)
{
    close();
    file.setFileName(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
        return false;
    }
    fileSize = file.size();
    fileEncoding = detectEncoding(file);
    firstLine = 0;
    if (fileEncoding == Encoding::Utf8 && file.seek(0) && file.peek(3) == Utf8Bom)
        firstLine = 3;
    if (!seek(firstLine)) {
        error = file.errorString();
        file.close();
        return false;
    }
    return true;
}

void ImportTextReader::close()
{
    if (file.isOpen())
        file.close();
    error.clear();
    buffer.clear();
    raw.clear();
    bufferPos = 0;
    cursor = 0;
    eof = false;
}

bool ImportTextReader::seek(qint64 offset)
{
    offset = std::max(offset, firstLine);
    if (!file.seek(offset))
        return false;
    buffer.clear();
    bufferPos = offset;
    cursor = 0;
    eof = false;
    return true;
}

bool ImportTextReader::fill()
{
    if (cursor < buffer.size())
        return true;
    if (eof)
        return false;
    bufferPos += buffer.size();
    buffer = file.read(ChunkSize);
    cursor = 0;
    if (buffer.isEmpty()) {
        eof = true;
        return false;
    }
    return true;
}

bool ImportTextReader::atEnd()
{
    return !file.isOpen() || !fill();
}

bool ImportTextReader::readLine(QString& text)
{
    raw.clear();
    text.clear();
    if (!file.isOpen() || !fill())
        return false;

    // Collect bytes up to the next CR or LF; a line may run over several chunks.
    char terminator = 0;
    for (;;) {
        const char* begin = buffer.constData() + cursor;
        const char* end = buffer.constData() + buffer.size();
        const char* p = begin;
        while (p != end && *p != '\n' && *p != '\r')
            ++p;
        raw.append(begin, p - begin);
        cursor += p - begin;
        if (p != end) {
            terminator = *p;
            ++cursor;
            break;
        }
        if (!fill())
            break;
    }
    // A CR followed by LF (perhaps at the start of the next chunk) is one end.
    if (terminator == '\r' && fill() && buffer.at(cursor) == '\n')
        ++cursor;

    text = fileEncoding == Encoding::Utf8 ? QString::fromUtf8(raw) : QString::fromLatin1(raw);
    return true;
}
