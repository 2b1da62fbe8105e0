// BlockLineReader: the lines of a file as byte views, read in large blocks.
//
// Lines end at CR LF, LF or a lone CR, as FileUtils::ReadRawLineAnyEol reads
// them, and a last line without an end counts; the views carry no line end
// and no decoding (callers decode only the fields that need it). A view stays
// valid until the next call of next() or atEnd(). Reading a file this way costs little
// more than reading its bytes: one read of BlockSize per block, memchr for
// the line ends, no copy of a line unless it crosses a block edge.
//
// A line is held whole, however long, unless a longest line is set: a line
// longer than that is then handed out in pieces (its first longest bytes, then
// what each block holds of the rest), so that no line costs more memory than
// the longest one held whole.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QIODevice>

#include <functional>

class BlockLineReader {
public:
    static constexpr qsizetype BlockSize = qsizetype(1) << 20;

    // The first CR or LF in [from, to), or null: the search for a line end,
    // for readers of their own that cut lines the same way. Lines are short:
    // sixteen bytes are looked at a step, with no call, which costs a fraction
    // of two memchr calls a line.
    [[nodiscard]] static const char* FindLineEnd(const char* from, const char* to);

    // Reads the device from its current position; the device must stay open.
    explicit BlockLineReader(QIODevice& device);

    // The next line; false at the end of the file or when the device fails
    // (failed() tells which).
    [[nodiscard]] bool next(QByteArrayView& line);
    // True when every line has been handed out (or the device failed).
    [[nodiscard]] bool atEnd();
    // Bytes of the device consumed by the lines handed out so far, counted
    // from where reading began: the position of the next line.
    [[nodiscard]] qint64 pos() const { return consumed; }
    [[nodiscard]] bool failed() const { return readFailed; }
    // Whether a CR LF pair has ended a line so far.
    [[nodiscard]] bool crlfSeen() const { return pairSeen; }
    // Whether the last line handed out ended with a line end (the last line
    // of a file may have none).
    [[nodiscard]] bool lastLineEnded() const { return lineEnded; }
    // Goes on reading at offset (counted as pos() counts) of the device, which
    // must be a line start; the bytes already read are used when the offset
    // lies within them. False when the device cannot seek there.
    [[nodiscard]] bool seek(qint64 offset);
    // Reads no further than `bytes` of the device (counted as pos() counts):
    // a file that grows while it is read is read to the length it had. -1
    // (the default) reads to the device's end; a limit raised or lifted lets
    // reading go on past the old one.
    void setLimit(qint64 bytes);
    // Hands out a line longer than `bytes` in pieces; -1 (the default) holds
    // every line whole. The first piece is the line's first `bytes` bytes;
    // each later call of next() hands out the next piece, the last one (which
    // may be empty) with the line's end, as lastLineEnded() tells.
    void setLongestLine(qsizetype bytes) { longest = bytes; }
    // Whether the view last handed out is a piece of a line that goes on.
    [[nodiscard]] bool lineGoesOn() const { return goesOn; }
    // Looked at after every block read from the device, with the device
    // position it was read at and its bytes: false makes the reader fail
    // (failed()) at once, without handing out a byte of that block or of the
    // line it was to end, as when the block's bytes cannot be trusted. None by
    // default.
    using BlockCheck = std::function<bool(qint64 at, QByteArrayView block)>;
    void setBlockCheck(BlockCheck check) { blockCheck = std::move(check); }

private:
    [[nodiscard]] bool fill(); // reads one more block behind the unread rest; false when none came
    [[nodiscard]] bool firstPiece(
        QByteArrayView& line); // the first piece of a line longer than longest
    [[nodiscard]] bool nextPiece(QByteArrayView& line); // the next piece of a line that goes on

    QIODevice& device;
    QByteArray buffer; // unread bytes are [begin, end)
    qsizetype begin = 0;
    qsizetype end = 0;
    qint64 consumed = 0;    // device bytes taken by lines handed out
    qint64 origin = 0;      // device position where reading began
    qint64 limit = -1;      // device bytes (from origin) read at most; -1: no limit
    bool deviceEnd = false; // the device has nothing more to give
    bool readFailed = false;
    bool pairSeen = false;
    bool lineEnded = false;
    qsizetype longest = -1; // see setLongestLine
    BlockCheck blockCheck;  // see setBlockCheck
    bool goesOn = false;    // the last view is a piece of a line that goes on
};
