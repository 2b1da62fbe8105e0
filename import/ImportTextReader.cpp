// ImportTextReader: import files read in blocks, decoded line by line.
#include "import/ImportTextReader.h"

#include "platform/ReadableFile.h"
#include <QFileInfo>

#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string_view>

namespace {

const QByteArray Utf8Bom("\xEF\xBB\xBF", 3);

const QString Shrunk = QStringLiteral("the file became shorter while it was read");
const QString WrittenOver = QStringLiteral("the file was written over while it was read");

[[nodiscard]] size_t hashOf(QByteArrayView bytes)
{
    return std::hash<std::string_view> {}(std::string_view(bytes.data(), size_t(bytes.size())));
}

// The digest takes the lines' bytes in blocks of about this size.
constexpr qsizetype DigestBlock = qsizetype(1) << 16;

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
    firstLine = OpenAtFirstLine(file, path, &error);
    if (firstLine < 0) {
        firstLine = 0;
        return false;
    }
    this->path = path;
    opened = FileStamp::OfOpen(file.handle());
    fileSize = opened.valid ? opened.size : file.size();
    lines.emplace(file);
    lines->setLongestLine(longest);
    isLong = false;
    longDigestValid = false;
    digest = 0;
    digestPending.clear();
    digestResult.clear();
    digestEnd = firstLine;
    digestValid = true;
    digestLineStart = firstLine;
    pendingBeforeLine = 0;
    return true;
}

qint64 ImportTextReader::OpenAtFirstLine(QFile& file, const QString& path, QString* error)
{
    QString why;
    if (!ReadableFile::Open(file, path, &why)) {
        if (error)
            *error = why;
        return -1;
    }
    const qint64 first = file.peek(3) == Utf8Bom ? 3 : 0;
    if (!file.seek(first)) {
        if (error)
            *error = file.errorString();
        file.close();
        return -1;
    }
    return first;
}

void ImportTextReader::close()
{
    lines.reset();
    if (file.isOpen())
        file.close();
    error.clear();
    lastText.clear();
    readFailed = false;
    rewrittenWhileRead = false;
    vouched = FileStamp();
    firstBlock = lastBlock = Block();
    isLong = false;
    longDigestValid = false;
    firstLine = 0;
    fileSize = 0;
    path.clear();
    opened = FileStamp();
    stopAtSize = false;
    heldBack = false;
    growing = false;
    watching = false;
    digest = 0;
    digestPending.clear();
    digestResult.clear();
    digestEnd = 0;
    digestValid = false;
    digestLineStart = 0;
    pendingBeforeLine = 0;
}

void ImportTextReader::setLongestLine(qsizetype bytes)
{
    longest = bytes;
    if (lines)
        lines->setLongestLine(bytes);
}

void ImportTextReader::stopAtOpenedSize(bool stop)
{
    stopAtSize = stop;
    heldBack = false;
    if (lines)
        lines->setLimit(stop ? std::max<qint64>(fileSize - firstLine, 0) : -1);
}

void ImportTextReader::watchForRewrite()
{
    if (!lines)
        return;
    vouched = opened;
    watching = true;
    lines->setBlockCheck(
        [this](qint64 at, QByteArrayView bytes) { return blockReadBeforeAnyChange(at, bytes); });
}

bool ImportTextReader::stillHolds(const Block& block) const
{
    if (block.at < 0)
        return true;
    QByteArray bytes(block.size, Qt::Uninitialized);
    qsizetype got = 0;
    while (got < block.size) {
        const ssize_t n
            = ::pread(file.handle(), bytes.data() + got, size_t(block.size - got), block.at + got);
        if (n <= 0)
            return false;
        got += qsizetype(n);
    }
    return hashOf(bytes) == block.hash;
}

bool ImportTextReader::blockReadBeforeAnyChange(qint64 at, QByteArrayView bytes)
{
    // Looked at after the read: a write that reached these bytes changed the
    // file's time before they were read.
    const FileStamp now = FileStamp::OfOpen(file.handle());
    bool trusted = now.unchangedAs(vouched);
    if (!trusted && now.sameFile(vouched) && now.size >= vouched.size && stillHolds(firstBlock)
        && stillHolds(lastBlock)) {
        // Grown, or touched: what was there is there still.
        vouched = now;
        trusted = true;
    }
    if (!trusted) {
        rewrittenWhileRead = true;
        return false;
    }
    const Block block {at, bytes.size(), hashOf(bytes)};
    if (firstBlock.at < 0)
        firstBlock = block;
    lastBlock = block;
    return true;
}

qint64 ImportTextReader::currentSize() const
{
    const FileStamp now = FileStamp::OfOpen(file.handle());
    return now.valid ? now.size : -1;
}

ImportTextReader::Change ImportTextReader::change()
{
    const FileStamp now = FileStamp::OfOpen(file.handle());
    if (!opened.sameFile(FileStamp::OfName(path)) || !now.valid)
        return Change::Replaced;
    if (now.unchangedAs(opened))
        return Change::None;
    if (now.size <= opened.size)
        return Change::Rewritten;
    // Longer: grown only when what was read is still there as it was read.
    // Lines read out of order cannot be compared; the length alone tells.
    if (!digestValid)
        return Change::Grew;
    const QByteArray before = readDigest();
    return Digest(path, digestEnd) == before ? Change::Grew : Change::Rewritten;
}

void ImportTextReader::addToDigest(QByteArrayView bytes, qint64 start)
{
    if (!digestValid)
        return;
    if (start != digestEnd || !digestResult.isEmpty()) {
        digestValid = false;
        return;
    }
    // A full block is folded as the next line comes, not as the line that
    // fills it is added: the digest is the same, and the bytes before the
    // line last read stay at hand for digestWithin.
    if (digestPending.size() >= DigestBlock)
        foldPending();
    digestLineStart = start;
    pendingBeforeLine = digestPending.size();
    digestPending.append(bytes);
    if (lines->lastLineEnded())
        digestPending.append('\n');
    digestEnd = pos();
}

quint64 ImportTextReader::folded(quint64 sofar, QByteArrayView pending)
{
    const quint64 block
        = std::hash<std::string_view> {}(std::string_view(pending.data(), size_t(pending.size())));
    // Mixed with the digest so far, so that the blocks' order counts.
    return sofar ^ (block + 0x9e3779b97f4a7c15ULL + (sofar << 6) + (sofar >> 2));
}

void ImportTextReader::foldPending()
{
    digest = folded(digest, digestPending);
    digestPending.clear();
}

QByteArray ImportTextReader::finished(quint64 sofar, QByteArrayView pending)
{
    if (pending.size() >= DigestBlock) {
        sofar = folded(sofar, pending);
        pending = QByteArrayView();
    }
    return QByteArray::number(folded(sofar, pending), 16).rightJustified(16, '0');
}

QByteArray ImportTextReader::digestSoFar() const
{
    if (!digestValid)
        return QByteArray();
    if (!digestResult.isEmpty())
        return digestResult;
    return finished(digest, digestPending);
}

QByteArray ImportTextReader::digestWithin(qint64 end) const
{
    if (!digestValid || !digestResult.isEmpty() || end <= digestLineStart || end > digestEnd)
        return QByteArray();
    // The line in the digest: its bytes, and a LF for its line end.
    const qint64 line = digestPending.size() - pendingBeforeLine;
    const qint64 taken = std::min(end - digestLineStart, line);
    return finished(digest, QByteArrayView(digestPending).first(pendingBeforeLine + taken));
}

QByteArray ImportTextReader::readDigest()
{
    if (!digestValid)
        return QByteArray();
    // The digest ends here: lines read after it make no digest.
    if (digestResult.isEmpty()) {
        digestResult = finished(digest, digestPending);
        digestPending = QByteArray();
    }
    return digestResult;
}

QByteArray ImportTextReader::Digest(const QString& path, qint64 upTo)
{
    return Digest(path, upTo, {});
}

QByteArray ImportTextReader::Digest(const QString& path, qint64 upTo, const Going& going)
{
    ImportTextReader reader;
    if (!reader.open(path))
        return QByteArray();
    if (going && !going(reader.pos()))
        return QByteArray();
    qint64 tellAt = reader.pos() + DigestBlock;
    while (reader.pos() < upTo && reader.skipLine()) {
        if (going && reader.pos() >= tellAt) {
            if (!going(reader.pos()))
                return QByteArray();
            tellAt = reader.pos() + DigestBlock;
        }
    }
    if (reader.pos() != upTo || reader.failed())
        return QByteArray();
    if (going && !going(upTo))
        return QByteArray();
    return reader.readDigest();
}

void ImportTextReader::fail(const QString& why)
{
    readFailed = true;
    error = why;
}

void ImportTextReader::failShrunk()
{
    // The block read last was vouched for; a read past what the file holds
    // now reads nothing, so no block check saw the change.
    if (watching)
        rewrittenWhileRead = true;
    fail(Shrunk);
}

bool ImportTextReader::mayGoOn() const
{
    return stopAtSize && (growing || currentSize() > fileSize);
}

bool ImportTextReader::seek(qint64 offset)
{
    if (readFailed || !lines)
        return false;
    heldBack = false;
    isLong = false;
    longDigestValid = false;
    return lines->seek(std::max(offset, firstLine) - firstLine);
}

bool ImportTextReader::atEnd()
{
    if (readFailed || !lines || heldBack)
        return true;
    if (piecesRemain() && !skipPieces())
        return true;
    if (!lines->atEnd())
        return false;
    // Nothing more came: a read failed, or the file ended before its length.
    if (lines->failed())
        fail(rewrittenWhileRead ? WrittenOver : file.errorString());
    else if (pos() < fileSize)
        failShrunk();
    return true;
}

bool ImportTextReader::readLineBytes(QByteArrayView& bytes)
{
    bytes = QByteArrayView();
    if (piecesRemain() && !skipPieces())
        return false;
    isLong = false;
    longDigestValid = false;
    const qint64 start = pos();
    if (atEnd())
        return false;
    if (!lines->next(bytes)) {
        if (lines->failed())
            fail(rewrittenWhileRead ? WrittenOver : file.errorString());
        return false;
    }
    if (lines->lineGoesOn()) {
        // A long line: its first piece, the rest for readPiece.
        isLong = true;
        longStart = start;
        if (digestValid && start == digestEnd && digestResult.isEmpty()) {
            longDigest = folded(folded(digest, digestPending), bytes);
            longDigestValid = true;
        } else {
            digestValid = false;
        }
        return true;
    }
    if (!lines->lastLineEnded()) {
        // A last line that ends before the length the file had was cut short.
        if (pos() < fileSize) {
            failShrunk();
            bytes = QByteArrayView();
            return false;
        }
        // One that ends at that length while the file goes on may be a line
        // still being written: it stays for the reading after the limit.
        if (mayGoOn()) {
            const qint64 start = pos() - bytes.size();
            bytes = QByteArrayView();
            heldBack = lines->seek(start - firstLine);
            if (!heldBack)
                fail(file.errorString());
            return false;
        }
    }
    addToDigest(bytes, start);
    return true;
}

bool ImportTextReader::readPiece(QByteArrayView& bytes)
{
    bytes = QByteArrayView();
    if (!piecesRemain() || readFailed || heldBack)
        return false;
    if (!lines->next(bytes)) {
        fail(rewrittenWhileRead ? WrittenOver : file.errorString());
        return false;
    }
    if (!lines->lineGoesOn() && !lines->lastLineEnded()) {
        // The line ends with the bytes read, as readLineBytes tells a last
        // line: cut short, or perhaps still being written.
        bytes = QByteArrayView();
        if (pos() < fileSize) {
            failShrunk();
            return false;
        }
        if (mayGoOn()) {
            longDigestValid = false;
            heldBack = lines->seek(longStart - firstLine);
            if (!heldBack)
                fail(file.errorString());
            return false;
        }
    }
    if (longDigestValid && !bytes.isEmpty())
        longDigest = folded(longDigest, bytes);
    if (!lines->lineGoesOn() && longDigestValid) {
        // The whole line is in the digest now, its line end to come.
        digest = longDigest;
        digestPending.clear();
        if (lines->lastLineEnded())
            digestPending.append('\n');
        digestEnd = pos();
        // Its bytes are gone: digestWithin gives no digest inside it.
        digestLineStart = digestEnd;
        pendingBeforeLine = 0;
        longDigestValid = false;
    }
    return true;
}

bool ImportTextReader::skipPieces()
{
    QByteArrayView bytes;
    while (piecesRemain())
        if (!readPiece(bytes))
            return false;
    return true;
}

bool ImportTextReader::readLine(QString& text)
{
    text.clear();
    lastText.clear();
    QByteArrayView bytes;
    if (!readLineBytes(bytes))
        return false;
    lastUtf8 = bytes.isValidUtf8();
    text = decode(bytes, lastUtf8);
    lastText = text;
    return true;
}

bool ImportTextReader::skipLine()
{
    QByteArrayView bytes;
    return readLineBytes(bytes) && skipPieces();
}

QByteArray ImportTextReader::rawLine() const
{
    // Valid UTF-8 and Latin-1 both come back byte for byte from their text.
    return lastUtf8 ? lastText.toUtf8() : lastText.toLatin1();
}
