// ImportTextReader: reads an import file line by line, as the merge and the
// merge wizard's preview need it.
//
// Encoding: the whole file is checked once when it is opened; a file that is
// valid UTF-8 is read as UTF-8 (a leading byte-order mark is skipped), any
// other file as Latin-1, so every byte stands for one character and nothing is
// lost. Line ends: CR LF, LF and CR alike end a line and are not part of it; a
// last line without a terminator is still a line, and a file that ends with a
// terminator has no empty line after it.
//
// Positions are byte offsets from the start of the file (0-based). pos() before
// a read is the offset of that line's first byte, and seek() to such an offset
// continues from that line, so a caller can index the lines or copy the unread
// rest of the file.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

class ImportTextReader {
public:
    enum class Encoding { Utf8, Latin1 };

    ImportTextReader() = default;
    ImportTextReader(const ImportTextReader&) = delete;
    ImportTextReader& operator=(const ImportTextReader&) = delete;

    // Opens the file and detects its encoding; false (with errorString()) when
    // it cannot be opened or read.
    bool open(const QString& path);
    void close();
    bool isOpen() const { return file.isOpen(); }
    QString errorString() const { return error; }

    Encoding encoding() const { return fileEncoding; }
    // Offset of the first line (3 after a UTF-8 byte-order mark, else 0).
    qint64 dataStart() const { return firstLine; }
    // Length of the file in bytes when it was opened.
    qint64 size() const { return fileSize; }

    // Offset of the next line's first byte.
    qint64 pos() const { return bufferPos + qint64(cursor); }
    // True when no line remains.
    bool atEnd();
    // Continues reading at offset (a line start from pos(); an offset before the
    // first line means the first line). False when the file cannot seek there.
    bool seek(qint64 offset);

    // Reads the next line into text, without its terminator. False at the end
    // of the file (text is then empty).
    bool readLine(QString& text);
    // The bytes of the line last read, without its terminator.
    const QByteArray& rawLine() const { return raw; }

    // The encoding of a whole byte block: UTF-8 when it is valid UTF-8.
    static Encoding detectEncoding(QIODevice& device);

private:
    // Makes sure at least one byte lies in the buffer after the cursor;
    // false at the end of the file.
    bool fill();

    QFile file;
    QString error;
    Encoding fileEncoding = Encoding::Latin1;
    qint64 firstLine = 0; // offset of the first line
    qint64 fileSize = 0;  // length when opened
    QByteArray buffer;    // bytes from bufferPos on
    qint64 bufferPos = 0; // file offset of buffer[0]
    qsizetype cursor = 0; // next unread byte in buffer
    bool eof = false;     // nothing left to read from the file into the buffer
    QByteArray raw;       // the last line's bytes
};
