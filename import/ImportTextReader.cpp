// ImportTextReader: buffered line reading of import files, decoded line by line.
#include "ImportTextReader.h"

#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>
#include <cstring>

namespace {

constexpr qint64 ChunkSize = 1 << 20;  // bytes read at a time while reading on
constexpr qint64 SeekChunk = 64 << 10; // the first read after a seek: a preview row is short

const QByteArray Utf8Bom("\xEF\xBB\xBF", 3);

const QString Shrunk = QStringLiteral("the file became shorter while it was read");

bool isContinuation(char c)
{
    return (uchar(c) & 0xC0) == 0x80;
}

// Bytes of the UTF-8 sequence a lead byte begins (1 for a byte that begins none).
qsizetype sequenceLength(char lead)
{
    const uchar c = uchar(lead);
    if ((c & 0xE0) == 0xC0)
        return 2;
    if ((c & 0xF0) == 0xE0)
        return 3;
    if ((c & 0xF8) == 0xF0)
        return 4;
    return 1;
}

// Bytes at the end of a block that begin a sequence the block does not finish.
qsizetype unfinishedTail(QByteArrayView block)
{
    const qsizetype n = block.size();
    for (qsizetype back = 1; back <= 4 && back <= n; ++back) {
        const char c = block[n - back];
        if (!isContinuation(c))
            return sequenceLength(c) > back ? back : 0;
    }
    return 0;
}

// Checks a line's bytes for UTF-8 as they arrive in pieces.
class Utf8Check {
public:
    void add(QByteArrayView piece)
    {
        if (!valid || piece.isEmpty())
            return;
        if (!carry.isEmpty()) {
            // First the sequence the last piece began.
            const qsizetype need = sequenceLength(carry.front()) - carry.size();
            qsizetype take = 0;
            while (take < need && take < piece.size() && isContinuation(piece[take]))
                ++take;
            carry.append(piece.data(), take);
            piece = piece.sliced(take);
            if (take < need && piece.isEmpty())
                return; // this piece ended inside it too
            valid = QByteArrayView(carry).isValidUtf8();
            carry.clear();
        }
        const qsizetype tail = unfinishedTail(piece);
        valid = valid && piece.first(piece.size() - tail).isValidUtf8();
        carry = piece.last(tail).toByteArray();
    }
    bool isValid() const { return valid && carry.isEmpty(); }

private:
    bool valid = true;
    QByteArray carry; // an unfinished sequence at the end of the last piece
};

} // namespace

QString ImportTextReader::decodeLine(QByteArrayView bytes)
{
    return decode(bytes, bytes.isValidUtf8());
}

QString ImportTextReader::decode(QByteArrayView bytes, bool utf8)
{
    if (!utf8)
        return QString::fromLatin1(bytes);
    // fromUtf8 drops a byte-order mark at the start; inside a line it is text.
    if (bytes.startsWith(Utf8Bom))
        return QChar(0xFEFF) + QString::fromUtf8(bytes.sliced(3));
    return QString::fromUtf8(bytes);
}

bool ImportTextReader::open(const QString& path)
{
    close();
    const QFileInfo info(path);
    if (info.exists() && !info.isFile()) {
        error = QStringLiteral("it is not a regular file");
        return false;
    }
    file.setFileName(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
        return false;
    }
    fileSize = file.size();
    firstLine = file.peek(3) == Utf8Bom ? 3 : 0;
    if (!seek(firstLine)) {
        error = file.errorString();
        file.close();
        return false;
    }
    readSize = ChunkSize;
    return true;
}

void ImportTextReader::close()
{
    if (file.isOpen())
        file.close();
    error.clear();
    buffer.clear();
    lastText.clear();
    bufferPos = 0;
    cursor = 0;
    nextCR = nextLF = -1;
    eof = false;
    readFailed = false;
    firstLine = 0;
    fileSize = 0;
}

void ImportTextReader::fail(const QString& why)
{
    readFailed = true;
    error = why;
    buffer.clear();
    cursor = 0;
    eof = true;
}

bool ImportTextReader::seek(qint64 offset)
{
    if (readFailed)
        return false;
    offset = std::max(offset, firstLine);
    // Within the buffer: no reading at all (the preview reads rows in turn).
    if (offset >= bufferPos && offset < bufferPos + buffer.size()) {
        cursor = qsizetype(offset - bufferPos);
        nextCR = nextLF = -1; // remembered ends may lie beyond a line now before them
        return true;
    }
    if (!file.seek(offset))
        return false;
    buffer.clear();
    bufferPos = offset;
    cursor = 0;
    nextCR = nextLF = -1;
    eof = false;
    readSize = SeekChunk;
    return true;
}

bool ImportTextReader::fill()
{
    if (cursor < buffer.size())
        return true;
    if (eof)
        return false;
    bufferPos += buffer.size();
    buffer = file.read(readSize);
    readSize = std::min(readSize * 2, ChunkSize);
    cursor = 0;
    nextCR = nextLF = -1;
    if (buffer.isEmpty()) {
        eof = true;
        if (file.error() != QFileDevice::NoError)
            fail(file.errorString());
        else if (bufferPos < fileSize)
            fail(Shrunk);
        return false;
    }
    return true;
}

bool ImportTextReader::atEnd()
{
    return !file.isOpen() || !fill();
}

qsizetype ImportTextReader::lineEnd()
{
    // The next CR and the next LF are remembered, so a file with only one kind
    // of line end is not searched to the buffer's end for the other at every line.
    const char* data = buffer.constData();
    const qsizetype n = buffer.size();
    auto find = [&](char c) {
        const void* p = std::memchr(data + cursor, c, size_t(n - cursor));
        return p ? qsizetype(static_cast<const char*>(p) - data) : n;
    };
    if (nextCR < cursor)
        nextCR = find('\r');
    if (nextLF < cursor)
        nextLF = find('\n');
    return std::min(nextCR, nextLF);
}

void ImportTextReader::skipTerminator()
{
    if (!fill())
        return;
    const char c = buffer.at(cursor);
    if (c != '\r' && c != '\n')
        return;
    ++cursor;
    // A CR followed by LF (perhaps at the start of the next buffer) is one end.
    if (c == '\r' && fill() && buffer.at(cursor) == '\n')
        ++cursor;
}

bool ImportTextReader::readLine(QString& text)
{
    text.clear();
    lastText.clear();
    if (!file.isOpen() || !fill())
        return false;
    const qsizetype end = lineEnd();
    if (end == buffer.size()) {
        if (!(eof || file.atEnd()))
            return readLongLine(text);
        // A last line that ends before the length the file had was cut short.
        if (bufferPos + buffer.size() < fileSize) {
            fail(Shrunk);
            return false;
        }
    }
    const QByteArrayView bytes(buffer.constData() + cursor, end - cursor);
    lastUtf8 = bytes.isValidUtf8();
    text = decode(bytes, lastUtf8);
    lastText = text;
    cursor = end;
    skipTerminator();
    return !readFailed;
}

bool ImportTextReader::readLongLine(QString& text)
{
    // First pass: the line's length and whether it is UTF-8, keeping nothing.
    const qint64 start = pos();
    Utf8Check check;
    check.add(QByteArrayView(buffer.constData() + cursor, buffer.size() - cursor));
    qint64 length = buffer.size() - cursor;
    for (;;) {
        const QByteArray chunk = file.read(ChunkSize);
        if (chunk.isEmpty()) {
            if (file.error() != QFileDevice::NoError) {
                fail(file.errorString());
                return false;
            }
            if (start + length < fileSize) {
                fail(Shrunk);
                return false;
            }
            break;
        }
        const char* data = chunk.constData();
        const char* cr = static_cast<const char*>(std::memchr(data, '\r', size_t(chunk.size())));
        const char* lf = static_cast<const char*>(std::memchr(data, '\n', size_t(chunk.size())));
        const char* at = cr && lf ? std::min(cr, lf) : (cr ? cr : lf);
        const qsizetype part = at ? at - data : chunk.size();
        check.add(QByteArrayView(data, part));
        length += part;
        if (at)
            break;
    }
    lastUtf8 = check.isValid();

    // Second pass: decoded piece by piece into a text of the line's size.
    buffer.clear();
    if (!file.seek(start)) {
        fail(file.errorString());
        return false;
    }
    QString decoded;
    decoded.reserve(qsizetype(length));
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    for (qint64 left = length; left > 0;) {
        const QByteArray piece = file.read(std::min(left, ChunkSize));
        if (piece.isEmpty()) {
            fail(file.error() != QFileDevice::NoError ? file.errorString() : Shrunk);
            return false;
        }
        if (lastUtf8)
            decoded += QString(utf8(piece));
        else
            decoded += QLatin1StringView(piece);
        left -= piece.size();
    }
    text = std::move(decoded);
    lastText = text;

    // On after the line, as a seek to its end would go.
    bufferPos = start + length;
    cursor = 0;
    nextCR = nextLF = -1;
    eof = false;
    readSize = ChunkSize;
    skipTerminator();
    return !readFailed;
}

bool ImportTextReader::skipLine()
{
    if (!file.isOpen() || !fill())
        return false;
    for (;;) {
        const qsizetype end = lineEnd();
        cursor = end;
        if (end < buffer.size() || !fill())
            break;
    }
    skipTerminator();
    return !readFailed;
}

QByteArray ImportTextReader::rawLine() const
{
    // Valid UTF-8 and Latin-1 both come back byte for byte from their text.
    return lastUtf8 ? lastText.toUtf8() : lastText.toLatin1();
}
