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
// Memory: a line is decoded once, straight from the file's bytes; a line
// longer than the read buffer is measured first and then decoded piece by
// piece into a text of its final size, so reading holds about the decoded
// line and one buffer, whatever the line's length.
//
// Positions are byte offsets from the start of the file (0-based). pos() before
// a read is the offset of that line's first byte, and seek() to such an offset
// continues from that line, so a caller can index the lines or copy the unread
// rest of the file.
//
// A file that ends before the length it had when it was opened (it shrank
// while being read) or that cannot be read any more makes the reader fail:
// failed() is true from then on, with errorString(), and no further line is
// read.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QString>

class ImportTextReader {
public:
    ImportTextReader() = default;
    ImportTextReader(const ImportTextReader&) = delete;
    ImportTextReader& operator=(const ImportTextReader&) = delete;

    // Opens the file; false (with errorString()) when it is not a regular file
    // or cannot be opened.
    bool open(const QString& path);
    void close();
    bool isOpen() const { return file.isOpen(); }
    QString errorString() const { return error; }
    // A read failed or the file ended early; see the header comment.
    bool failed() const { return readFailed; }

    // Offset of the first line (3 after a UTF-8 byte-order mark, else 0).
    qint64 dataStart() const { return firstLine; }
    // Length of the file in bytes when it was opened.
    qint64 size() const { return fileSize; }

    // Offset of the next line's first byte.
    qint64 pos() const { return bufferPos + qint64(cursor); }
    // True when no line remains (or the reader failed).
    bool atEnd();
    // Continues reading at offset (a line start from pos(); an offset before the
    // first line means the first line). False when the file cannot seek there.
    bool seek(qint64 offset);

    // Reads the next line into text, without its terminator. False at the end
    // of the file or on a failure (text is then empty).
    bool readLine(QString& text);
    // Moves past the next line without decoding it; false as readLine.
    bool skipLine();
    // The bytes of the line last read by readLine, without its terminator:
    // exactly what the file holds.
    QByteArray rawLine() const;

    // A line's bytes as text: UTF-8 when they are valid UTF-8, else Latin-1.
    static QString decodeLine(QByteArrayView bytes);

private:
    static QString decode(QByteArrayView bytes, bool utf8);
    // Makes sure at least one byte lies in the buffer after the cursor;
    // false at the end of the file.
    bool fill();
    // Index in the buffer of the first CR or LF at or after the cursor, or the
    // buffer's size when there is none.
    qsizetype lineEnd();
    // Past a CR, LF or CR LF at the cursor (the LF may be in the next buffer).
    void skipTerminator();
    // A line that runs past the buffer: measured, then decoded into text.
    bool readLongLine(QString& text);
    void fail(const QString& why);

    QFile file;
    QString error;
    qint64 firstLine = 0;    // offset of the first line
    qint64 fileSize = 0;     // length when opened
    QByteArray buffer;       // bytes from bufferPos on
    qint64 bufferPos = 0;    // file offset of buffer[0]
    qsizetype cursor = 0;    // next unread byte in buffer
    qsizetype nextCR = -1;   // next CR in buffer at or after the cursor (size: none; -1 unknown)
    qsizetype nextLF = -1;   // the same for LF
    qint64 readSize = 0;     // bytes the next fill asks for
    bool eof = false;        // nothing left to read from the file into the buffer
    bool readFailed = false; // see failed()
    QString lastText;        // the text of the line last read (shared with the caller)
    bool lastUtf8 = false;   // that line was UTF-8 (its bytes come back by encoding it)
};
