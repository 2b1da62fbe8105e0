// ImportTextReader: reads an import file line by line, as the merge and the
// merge wizard's preview need it.
//
// Only regular files are read: a FIFO or a device (which could block the
// program or never end) is refused when it is opened.
//
// Encoding: decided line by line. A line that is valid UTF-8 is read as UTF-8,
// any other line as Latin-1, so every byte stands for one character and
// nothing is lost, and one stray byte never changes the other lines. A
// byte-order mark at the very start of the file is skipped. Line ends: CR LF,
// LF and CR alike end a line and are not part of it; a last line without a
// terminator is still a line, and a file that ends with a terminator has no
// empty line after it.
//
// Lines are cut by the program's block reader (BlockLineReader): the file is
// read in large blocks and a line is decoded only when readLine asks for it;
// readLineBytes hands out a line's bytes undecoded, for callers that decode
// only the parts they need.
//
// A line longer than LongestLine is no record (its fields could not be held
// whole) and is never held whole either: readLineBytes hands out its first
// LongestLine bytes with longLine() set, and readPiece the rest piece by
// piece, so that it can be copied whole at the cost of a block; a read of the
// next line skips what is left of it.
//
// Positions are byte offsets from the start of the file (0-based). pos() before
// a read is the offset of that line's first byte, and seek() to such an offset
// continues from that line, so a caller can index the lines or copy the unread
// rest of the file.
//
// A file that ends before the length it had when it was opened (it shrank
// while being read) or that cannot be read any more makes the reader fail:
// failed() is true from then on, with errorString(), and no further line is
// read. Watched for a rewrite (watchForRewrite), a file that shrank was
// written over: what it held is gone, whatever it holds now.
//
// A file may also grow while it is read (a program still writes it). With
// stopAtOpenedSize, the reader reads the file as long as it was when opened,
// so that the lines added meanwhile are the lines after pos() once the reader
// is at its end; a last line that ends at that length without a line end,
// while the file has grown past it, is not handed out, since its rest may
// follow. change() tells afterwards whether the file changed since it was
// opened: a longer file counts as grown only while its lines read so far are
// still the bytes read (a digest of them, Digest, is kept as they are read
// in order from the first), so a file written over and made longer is told as
// rewritten. The digest takes a long line piece by piece; every other line
// as it always did.
#pragma once

#include "app/BlockLineReader.h"
#include "platform/FileStamp.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QString>

#include <functional>
#include <optional>

class ImportTextReader {
public:
    // The longest line held whole (bytes, without the line end): longer than
    // any record's fields and the other columns of a file's line can sensibly
    // be, short enough that a merge stays within a modest memory.
    static constexpr qsizetype LongestLine = qsizetype(64) << 20;

    ImportTextReader() = default;
    ImportTextReader(const ImportTextReader&) = delete;
    ImportTextReader& operator=(const ImportTextReader&) = delete;

    // The longest line this reader holds whole: LongestLine unless set
    // otherwise (a reader that looks at no more of a line may hold less).
    void setLongestLine(qsizetype bytes);
    [[nodiscard]] qsizetype longestLine() const { return longest; }

    // Opens the file; false (with errorString()) when it is not a regular file
    // or cannot be opened.
    [[nodiscard]] bool open(const QString& path);
    void close();
    [[nodiscard]] bool isOpen() const { return file.isOpen(); }
    [[nodiscard]] QString errorString() const { return error; }
    // A read failed or the file ended early; see the header comment.
    [[nodiscard]] bool failed() const { return readFailed; }

    // Offset of the first line (3 after a UTF-8 byte-order mark, else 0).
    [[nodiscard]] qint64 dataStart() const { return firstLine; }
    // Length of the file in bytes when it was opened.
    [[nodiscard]] qint64 size() const { return fileSize; }

    // Whether reading stops at size() (see the header comment); off when
    // opened. Turning it off lets reading go on to the file's present end.
    void stopAtOpenedSize(bool stop);

    // How the file differs now from when it was opened.
    enum class Change {
        None,      // the same file, of the same length and time of change
        Grew,      // the same file, longer now, the lines read still the same
        Rewritten, // the same file, written over (the lines read differ, or it is not longer)
        Replaced   // its name names another file now, or none
    };
    [[nodiscard]] Change change();
    // Makes the reader look at the file after every block it reads, so that
    // a file written over while it is read stops the reading before a line
    // of the new content is handed out: the reader then fails (failed(),
    // writtenOver()), at the start of the first line it could not vouch for.
    // The file's time and length are looked at; where they changed, the
    // first block and the block read before are read again, and a file whose
    // bytes there are still those read, no shorter than it was, only grew or
    // was touched and is read on. Off when opened.
    void watchForRewrite();
    // Whether the watch stopped the reading: the file was written over (or
    // became shorter, which leaves a part of what was read gone as well).
    [[nodiscard]] bool writtenOver() const { return rewrittenWhileRead; }
    // Tells the reader that the file is still being written: it grew since
    // an earlier read of it. With stopAtOpenedSize, a last line without its
    // line end is then held back as when the file grows while it is read,
    // though the file is no longer now than when it was opened.
    void stillBeingWritten() { growing = true; }
    // Whether the reading ended before a last line without its line end that
    // may still be being written (stopAtOpenedSize): pos() is that line's start.
    [[nodiscard]] bool lastLineHeldBack() const { return heldBack; }
    // The file's length now (the open file's, which a Replaced name does not
    // name any more); -1 when it cannot be looked at.
    [[nodiscard]] qint64 currentSize() const;

    // Offset of the next line's first byte (while pieces of a long line
    // remain, of the next piece's).
    [[nodiscard]] qint64 pos() const { return lines ? firstLine + lines->pos() : firstLine; }
    // True when no line remains (or the reader failed).
    [[nodiscard]] bool atEnd();
    // Continues reading at offset (a line start from pos(); an offset before the
    // first line means the first line). False when the file cannot seek there.
    [[nodiscard]] bool seek(qint64 offset);

    // Reads the next line into text, without its terminator. False at the end
    // of the file or on a failure (text is then empty).
    [[nodiscard]] bool readLine(QString& text);
    // The next line's bytes, without its terminator and undecoded; they stay
    // valid until the next read, seek or atEnd(). False as readLine.
    [[nodiscard]] bool readLineBytes(QByteArrayView& bytes);
    // Moves past the next line, a long one whole, without decoding it; false
    // as readLine.
    [[nodiscard]] bool skipLine();
    // Whether the line last read is longer than the longest held whole:
    // readLine and readLineBytes gave its first longestLine() bytes only.
    [[nodiscard]] bool longLine() const { return isLong; }
    // Whether pieces of that long line remain to be read.
    [[nodiscard]] bool piecesRemain() const { return isLong && lines && lines->lineGoesOn(); }
    // The next piece of the long line last read, the last one (which may be
    // empty) with lastLineEnded() telling its line end. False when no piece
    // remains, on a failure (failed()), and for the last line of a file read
    // as long as it was when opened that may go on (stopAtOpenedSize): the
    // reader is then back at that line's start, and at its end.
    [[nodiscard]] bool readPiece(QByteArrayView& bytes);
    // The bytes of the line last read by readLine, without its terminator:
    // exactly what the file holds.
    [[nodiscard]] QByteArray rawLine() const;
    // Whether the line last read had a line end (the last line of a file may
    // have none).
    [[nodiscard]] bool lastLineEnded() const { return lines && lines->lastLineEnded(); }

    // The digest of the lines read one after another from the first line up
    // to readInOrderUpTo() (each line's bytes, and a LF for its line end,
    // whichever it was); empty once a seek broke the order. It ends the
    // digest: lines read after it are in no digest.
    [[nodiscard]] QByteArray readDigest();
    [[nodiscard]] qint64 readInOrderUpTo() const { return digestValid ? digestEnd : -1; }
    // The digest readDigest would give now, without ending it: reading goes
    // on, so that one pass can take the digests of several first parts.
    [[nodiscard]] QByteArray digestSoFar() const;
    // The digest a read of the file would have taken had the file ended at
    // offset `end` inside the line read last (after its first byte, its line
    // end included): the lines before it, and that line's bytes up to `end`
    // as a last line without its line end (a whole line, where `end` falls
    // within its line end). So a file is known by the digest of a read made
    // while its last line was still being written, or had no line end yet,
    // once that line goes on. Empty when `end` is not within that line, or
    // when readDigest would be.
    [[nodiscard]] QByteArray digestWithin(qint64 end) const;
    // The same digest of the lines of the file at path from its first line up
    // to offset upTo (a line start); empty when the file cannot be read that
    // far.
    [[nodiscard]] static QByteArray Digest(const QString& path, qint64 upTo);
    // Digest, telling `going` the offset read so far at the start, every
    // 64 KiB or so (at the end of the line that passes them: a long line is
    // read through between two tellings) and at upTo; false stops the read,
    // the answer then empty. For a read long enough to be shown, in a file of
    // millions of lines.
    using Going = std::function<bool(qint64 read)>;
    [[nodiscard]] static QByteArray Digest(const QString& path, qint64 upTo, const Going& going);

    // The checks of open() for a reader of its own: opens file (named path) when it is a
    // regular file and puts it at its first line, past a byte-order mark. That line's
    // offset, or -1 with the reason in *error (when given), file then closed.
    [[nodiscard]] static qint64 OpenAtFirstLine(
        QFile& file, const QString& path, QString* error = nullptr);

    // A line's bytes as text: UTF-8 when they are valid UTF-8, else Latin-1.
    [[nodiscard]] static QString decodeLine(QByteArrayView bytes);
    // Bytes of a line, or a part of one, decoded as their line is: UTF-8 when
    // the whole line is valid UTF-8, else Latin-1.
    [[nodiscard]] static QString decode(QByteArrayView bytes, bool utf8);

private:
    void fail(const QString& why);
    // The file ended before its length when opened: a failure, and a rewrite
    // when watched.
    void failShrunk();
    // Whether a last line without its line end at the opened length may
    // still be being written.
    [[nodiscard]] bool mayGoOn() const;
    // Reads what remains of a long line; false when it cannot be read.
    [[nodiscard]] bool skipPieces();

    QFile file;
    std::optional<BlockLineReader> lines; // from the first line on, while open
    QString error;
    qint64 firstLine = 0;            // offset of the first line
    qint64 fileSize = 0;             // length when opened
    QString path;                    // the name it was opened by
    FileStamp opened;                // the file as it was when opened
    bool stopAtSize = false;         // see stopAtOpenedSize
    bool heldBack = false;           // a last line cut by size() is not handed out
    bool growing = false;            // see stillBeingWritten
    bool watching = false;           // see watchForRewrite
    bool readFailed = false;         // see failed()
    bool rewrittenWhileRead = false; // see writtenOver()
    // What watchForRewrite compares: the file as last vouched for, and the
    // first block and the block before the last (where, how long, a hash).
    struct Block {
        qint64 at = -1;
        qsizetype size = 0;
        size_t hash = 0;
    };
    FileStamp vouched;
    Block firstBlock, lastBlock;
    // Whether the open file still holds the block's bytes.
    [[nodiscard]] bool stillHolds(const Block& block) const;
    // The watch's look after a block read at `at`.
    [[nodiscard]] bool blockReadBeforeAnyChange(qint64 at, QByteArrayView bytes);
    qsizetype longest = LongestLine; // see setLongestLine
    bool isLong = false;             // the line last read is a long one (see longLine)
    qint64 longStart = 0;            // where that line begins
    QString lastText;                // the text of the line last read (shared with the caller)
    bool lastUtf8 = false;           // that line was UTF-8 (its bytes come back by encoding it)
    // The lines read in order so far, for change(): a digest, and the bytes
    // not yet folded into it (lines are short; the digest takes them in
    // blocks). The digest only has to notice bytes that changed by accident,
    // so it is the standard library's hash of each block, which costs a small
    // part of reading the file (a cryptographic hash would cost as much as the
    // whole merge), folded in order; it is the same in every run, so a merge
    // log can keep it.
    quint64 digest = 0;
    QByteArray digestPending;
    QByteArray digestResult;         // the digest once ended by readDigest
    qint64 digestEnd = 0;            // offset after the last line in the digest
    bool digestValid = false;        // the lines were read in order from the first
    qint64 digestLineStart = 0;      // offset of the last line in the digest
    qsizetype pendingBeforeLine = 0; // the bytes of digestPending before that line
    // The digest with the pieces of a long line read so far folded in; it
    // becomes the digest once the line has ended.
    quint64 longDigest = 0;
    bool longDigestValid = false;
    // Adds the line just handed out, which began at `start`.
    void addToDigest(QByteArrayView bytes, qint64 start);
    // Folds digestPending into digest.
    void foldPending();
    // The digest with `pending` folded into `sofar`.
    [[nodiscard]] static quint64 folded(quint64 sofar, QByteArrayView pending);
    // The digest's text once the bytes `pending` follow `sofar`: a full block
    // is folded on its own, as the next line would have it folded, and what
    // is left after it.
    [[nodiscard]] static QByteArray finished(quint64 sofar, QByteArrayView pending);
};
