// Fixups: the rewrite of an engine graph file after a run.
#include "Fixups.h"

#include "AppGlobals.h"
#include "BlockLineReader.h"
#include "File.h"
#include "FileUtils.h"
#include "Prompt.h"
#include "StringUtils.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

namespace Fixups {

namespace {

// The point statuses a series line can name, with the symbol code and flag
// the graph reader draws them with. The last three slots are empty; a blank
// series line takes slot 8, and slot 10 is the series added for points of
// symbol code 10.
struct StatusSlot {
    const char* name; // series label, compared without regard to case
    int symbolCode;   // marker drawn for the series
    int flag;         // -1 for outliers, else 0
};
constexpr StatusSlot StatusTable[10] = {
    {"Detect", 17, 0},
    {"ND", 1, 0},
    {"J/Trace", 16, 0},
    {"Outlier", 0, -1},
    {"CUSUM", 14, 0},
    {"Verify", 3, 0},
    {"Tie", 2, 0},
    {"", 0, 0},
    {"", 0, 0},
    {"", 0, 0},
};
constexpr int AddedSlot = 10;    // slot of the series added for code-10 points
constexpr int LowestTopCode = 9; // the highest symbol code is never below this

// Thrown when a record cannot be read; caught in FixupPlotFile.
struct ReadFailure { };

// ASCII white space, as QByteArray::trimmed() takes it.
bool IsSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

QByteArrayView Trimmed(QByteArrayView text)
{
    qsizetype from = 0, to = text.size();
    while (from < to && IsSpace(text[from]))
        ++from;
    while (to > from && IsSpace(text[to - 1]))
        --to;
    return text.sliced(from, to - from);
}

// A whole number of at most nine digits, as the file's counts and codes are
// written; -1 for any other text.
int PlainNumber(QByteArrayView text)
{
    if (text.isEmpty() || text.size() > 9)
        return -1;
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

// A value that is not negative, right-aligned in `width` columns at `at`, as
// "%*d" writes it when it fits.
void RightAligned(char* at, int width, int value)
{
    char* digit = at + width;
    do {
        *--digit = char('0' + value % 10);
        value /= 10;
    } while (value > 0 && digit > at);
    std::memset(at, ' ', size_t(digit - at));
}

// Any other text is read as the string utilities read a number.
double ReadNumber(QByteArrayView text, bool& ok)
{
    const QString value = QString::fromLatin1(text);
    ok = StringUtils::IsNumeric(value);
    return ok ? StringUtils::ToDouble(value) : 0;
}

// The rewritten text, handed to the work file in large blocks. It lives in
// one buffer that is reused from block to block (never given back and taken
// again), and each line is one copy of its bytes.
class PlotWriter {
public:
    explicit PlotWriter(QFile& out) : out(out) { buffer.resize(2 * BlockLineReader::BlockSize); }

    qsizetype Size() const { return used; }
    // Drops what was written from offset on (a record that could not be read).
    void Truncate(qsizetype offset) { used = offset; }

    // Room for n more bytes at the end, to be filled by the caller.
    char* Grow(qsizetype n)
    {
        if (used + n > buffer.size())
            buffer.resize(std::max(2 * buffer.size(), used + n));
        char* at = buffer.data() + used;
        used += n;
        return at;
    }

    void Append(QByteArrayView bytes)
    {
        std::memcpy(Grow(bytes.size()), bytes.data(), size_t(bytes.size()));
    }

    // The line and a CR LF.
    void Line(QByteArrayView line)
    {
        char* at = Grow(line.size() + 2);
        if (!line.isEmpty())
            std::memcpy(at, line.data(), size_t(line.size()));
        at[line.size()] = '\r';
        at[line.size() + 1] = '\n';
    }

    // A series line of a known status: the label padded to 16 columns, then the
    // slot number, symbol code and flag in four columns each.
    void StatusSeriesLine(QByteArrayView label, int slot)
    {
        const QByteArrayView fields = StatusFields(slot);
        const qsizetype n = fields.size();
        const qsizetype padded = std::max<qsizetype>(16, label.size());
        char* at = Grow(padded + n);
        if (!label.isEmpty())
            std::memcpy(at, label.data(), size_t(label.size()));
        std::memset(at + label.size(), ' ', size_t(padded - label.size()));
        std::memcpy(at + padded, fields.data(), size_t(n));
    }

    // The slot number, symbol code and flag of a slot in four columns each, and CR LF.
    static QByteArrayView StatusFields(int slot)
    {
        static const auto fields = [] {
            std::array<QByteArray, 10> texts;
            for (int s = 1; s <= 10; ++s) {
                const StatusSlot& entry = StatusTable[s - 1];
                char text[32];
                const int n = std::snprintf(
                    text, sizeof text, "%4d%4d%4d\r\n", s, entry.symbolCode, entry.flag);
                texts[s - 1] = QByteArray(text, n);
            }
            return texts;
        }();
        return fields[slot - 1];
    }

    void SeriesLine(QByteArrayView line)
    {
        const QByteArrayView label = Trimmed(line);
        for (int slot = 1; slot <= 10; ++slot)
            if (label.compare(QByteArrayView(StatusTable[slot - 1].name), Qt::CaseInsensitive)
                == 0) {
                StatusSeriesLine(label, slot);
                return;
            }
        Line(label);
    }

    // Puts text in at offset, moving what follows it.
    void Insert(qsizetype offset, QByteArrayView text)
    {
        const qsizetype moved = used - offset;
        Grow(text.size());
        char* at = buffer.data() + offset;
        std::memmove(at + text.size(), at, size_t(moved));
        std::memcpy(at, text.data(), size_t(text.size()));
    }

    // Overwrites text already written at offset.
    void Overwrite(qsizetype offset, QByteArrayView text)
    {
        std::memcpy(buffer.data() + offset, text.data(), size_t(text.size()));
    }

    // Hands a full block to the file; false when the file did not take it.
    bool FlushIfFull() { return used < BlockLineReader::BlockSize || Flush(); }

    bool Flush()
    {
        const bool written = out.write(buffer.constData(), used) == used;
        used = 0;
        return written;
    }

private:
    QFile& out;
    QByteArray buffer;  // bytes [0, used) not yet handed to the file
    qsizetype used = 0; // bytes of the buffer in use
};

// The graph file, read in large blocks. A record is read from the bytes of
// one block: when it runs past the block's end, the block is refilled (and
// grown for a record longer than it) and the record read again. Lines are
// cut as BlockLineReader cuts them; a line that ended with CR LF is written
// back as the very bytes it came in, so a run of kept lines goes out as one
// copy rather than line by line.
class PlotReader {
public:
    explicit PlotReader(QFile& file) : file(file) { block.resize(4 * BlockLineReader::BlockSize); }

    bool AtEnd()
    {
        while (begin == end) {
            if (deviceEnd)
                return true;
            Refill();
        }
        return false;
    }
    qint64 NextPosition() const { return offset + at + 1; }

    // Reads the next graph record and writes it rewritten: true when done,
    // false when it ran past the block's end and is to be read again after
    // Refill() (nothing of it written then).
    bool Record(PlotWriter& out);
    // Keeps the unread rest of the block and reads more behind it.
    void Refill();

private:
    struct MoreNeeded { }; // the record runs past the bytes read so far

    QByteArrayView Line()
    {
        const char* data = block.constData();
        const char* from = data + at;
        const char* const to = data + end;
        const char* stop = BlockLineReader::FindLineEnd(from, to);
        if (!stop || (*stop == '\r' && stop + 1 == to)) {
            // The line, or whether an LF follows its CR, lies beyond the bytes read.
            if (!deviceEnd)
                throw MoreNeeded {};
            if (readFailed || at == end)
                throw ReadFailure {};
        }
        const char* after = stop ? stop + 1 : to;
        lineCrLf = stop && *stop == '\r' && after < to && *after == '\n';
        if (lineCrLf)
            ++after;
        at = after - data;
        return QByteArrayView(from, (stop ? stop : to) - from);
    }

    // The line just read goes out as it is, with CR LF.
    void Keep(PlotWriter& out, QByteArrayView line)
    {
        const char* next = block.constData() + at;
        if (lineCrLf && line.data() == keptTo) {
            keptTo = next;
            return;
        }
        WriteKept(out);
        if (lineCrLf) {
            keptFrom = line.data();
            keptTo = next;
        } else {
            out.Line(line);
        }
    }

    // Writes the run of kept bytes not yet written.
    void WriteKept(PlotWriter& out)
    {
        if (keptTo != keptFrom)
            out.Append(QByteArrayView(keptFrom, keptTo - keptFrom));
        keptFrom = keptTo = nullptr;
    }

    // A count line, kept as it is: its trimmed text read as a whole number, not negative.
    int Count(PlotWriter& out)
    {
        const QByteArrayView line = Line();
        Keep(out, line);
        return Number(Trimmed(line));
    }

    static int Number(QByteArrayView text)
    {
        const int plain = PlainNumber(text);
        if (plain >= 0)
            return plain;
        bool ok = false;
        const double value = ReadNumber(text, ok);
        if (!ok)
            throw ReadFailure {};
        // Counts are not held to 16 bits: a pair may have any number of points.
        const qint32 number = StringUtils::CLng(value, &ok);
        if (!ok || number < 0)
            throw ReadFailure {};
        return number;
    }

    // The symbol code at the end of a point line (its last two characters).
    static int PointCode(QByteArrayView line)
    {
        const QByteArrayView trimmed = Trimmed(line);
        const QByteArrayView codeText
            = Trimmed(trimmed.last(std::min<qsizetype>(2, trimmed.size())));
        int code = PlainNumber(codeText);
        if (code < 0) {
            bool ok = false;
            const double value = ReadNumber(codeText, ok);
            if (!ok)
                throw ReadFailure {};
            code = StringUtils::CInt(value, &ok);
            if (!ok)
                throw ReadFailure {};
        }
        if (code > AddedSlot)
            throw ReadFailure {};
        return code;
    }

private:
    static constexpr int CountsWidth = 26; // two 12-column fields and CR LF

    // The series line of the added slot: no label.
    static QByteArrayView AddedSeriesLine()
    {
        static const QByteArray line
            = QByteArray(16, ' ') + PlotWriter::StatusFields(AddedSlot).toByteArray();
        return line;
    }

    QFile& file;
    QByteArray block;               // bytes of the file from offset on, [0, end) read
    qint64 offset = 0;              // bytes of the file before the block
    qsizetype begin = 0;            // where the record being read starts
    qsizetype at = 0;               // where the next line starts
    qsizetype end = 0;              // bytes of the block read
    bool deviceEnd = false;         // the file has no more bytes to give
    bool readFailed = false;        // and that because it could not be read
    bool lineCrLf = false;          // the line just read ended with CR LF
    const char* keptFrom = nullptr; // a run of kept lines not yet written
    const char* keptTo = nullptr;
};

bool PlotReader::Record(PlotWriter& out)
{
    const qsizetype start = out.Size();
    at = begin;
    keptFrom = keptTo = nullptr;
    try {
        for (int i = 0; i < 3; ++i)
            Keep(out, Line());
        const int seriesCount = Number(Trimmed(Line()));
        // The series-count line depends on the points that follow it: it is
        // written as a placeholder of its fixed width and filled in at the end.
        WriteKept(out);
        const qsizetype countsAt = out.Size();
        out.Grow(CountsWidth);
        for (int i = 0; i < seriesCount; ++i)
            out.SeriesLine(Line());
        const qsizetype seriesEnd = out.Size();
        Keep(out, Line()); // value-axis label
        const int valueLabels = Count(out);
        for (int i = 0; i < valueLabels; ++i)
            Keep(out, Line());
        const int dateLabels = Count(out);
        for (int i = 0; i < 2 * dateLabels; ++i)
            Keep(out, Line());
        const int points = Count(out);
        int topCode = LowestTopCode; // highest symbol code among the points
        bool hasCode10 = false;      // a point of symbol code 10 was met
        for (int i = 0; i < 2 * points; ++i) {
            const QByteArrayView line = Line();
            Keep(out, line);
            const int code = PointCode(line);
            if (code == AddedSlot)
                hasCode10 = true;
            topCode = std::max(topCode, code);
        }
        const int limitLines = Count(out);
        for (int i = 0; i < 2 * limitLines; ++i)
            Keep(out, Line());
        WriteKept(out);

        // Counts are never negative and an int has at most ten digits, so
        // both always fit their 12 columns.
        char counts[CountsWidth];
        RightAligned(counts, 12, seriesCount + (hasCode10 ? 1 : 0));
        RightAligned(counts + 12, 12, topCode);
        counts[24] = '\r';
        counts[25] = '\n';
        out.Overwrite(countsAt, QByteArrayView(counts, CountsWidth));
        // Rare: the series added for code-10 points goes after the others,
        // moving the rest of the record.
        if (hasCode10)
            out.Insert(seriesEnd, AddedSeriesLine());
    } catch (const MoreNeeded&) {
        out.Truncate(start);
        return false;
    } catch (const ReadFailure&) {
        out.Truncate(start); // the record read in part is not written
        throw;
    }
    begin = at;
    return true;
}

void PlotReader::Refill()
{
    // The record being read starts at begin: it and what follows stay.
    const qsizetype rest = end - begin;
    if (begin > 0)
        std::memmove(block.data(), block.constData() + begin, size_t(rest));
    offset += begin;
    at -= begin;
    begin = 0;
    end = rest;
    if (end == block.size())
        block.resize(2 * block.size()); // a record longer than the block
    const qint64 n = file.read(block.data() + end, block.size() - end);
    if (n <= 0) {
        deviceEnd = true;
        readFailed = n < 0;
        return;
    }
    end += qsizetype(n);
}

void ShowReadError(const QString& fileName, qint64 position)
{
    Prompt::Message message;
    message.title = QStringLiteral("Error reading file ") + fileName;
    message.text = QStringLiteral("Unable to read data file at position %1.").arg(position)
        + QStringLiteral("\rRe-run the analysis and if the problem recurs, \rcontact Arbelon "
                         "Systems.");
    message.icon = Prompt::Icon::Exclamation;
    message.buttons = Prompt::Buttons::Ok;
    Prompt::show(message);
}

// The work file could not be written: the caller hears why (naming the file) when it asks,
// else the user does.
void ReportWriteFailure(const QString& name, const QString& reason, QString* writeFailure)
{
    const QString text
        = QStringLiteral("The file %1 could not be written in the working folder %2: %3")
              .arg(name, QDir::toNativeSeparators(AppGlobals::UserDataFolder()), reason);
    if (writeFailure) {
        *writeFailure = text;
        return;
    }
    Prompt::Message message;
    message.title = QStringLiteral("File Error ") + name;
    message.text = text;
    message.icon = Prompt::Icon::Exclamation;
    message.buttons = Prompt::Buttons::Ok;
    Prompt::show(message);
}

void ShowRenameError(const QString& fileName, int errorNumber)
{
    Prompt::Message message;
    message.title = QStringLiteral("File Error ") + fileName;
    message.text = QStringLiteral("Unable to rename temporary plot files while converting manual "
                                  "outliers.\r%1\rContact Arbelon Systems.")
                       .arg(errorNumber);
    message.icon = Prompt::Icon::Exclamation;
    message.buttons = Prompt::Buttons::Ok;
    Prompt::show(message);
}

} // namespace

bool FixupPlotFile(const QString& fileName, QString* writeFailure, const QByteArray& firstLine)
{
    const QDir folder(AppGlobals::UserDataFolder());
    const QString graphPath = folder.filePath(fileName);
    const QString workName = QStringLiteral("plot.tmp");
    const QString workPath = folder.filePath(workName);

    QFile in(graphPath);
    QFile out(workPath);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        ReportWriteFailure(workName, out.errorString(), writeFailure);
        return false;
    }
    qint64 failedAt = 0;
    bool readFailed = false;
    if (!in.open(QIODevice::ReadOnly)) {
        readFailed = true;
        failedAt = 1;
    } else {
        PlotReader reader(in);
        PlotWriter writer(out);
        if (!firstLine.isEmpty())
            writer.Line(firstLine);
        bool writing = true;
        try {
            while (writing && !reader.AtEnd()) {
                if (!reader.Record(writer)) {
                    reader.Refill();
                    continue;
                }
                writing = writer.FlushIfFull();
            }
        } catch (const ReadFailure&) {
            readFailed = true;
            failedAt = reader.NextPosition();
        }
        // The records rewritten before a failure stay in the work file.
        if (writing)
            writer.Flush();
    }
    in.close();
    // A file that cannot be written whole (a full disk) is a write failure, not a read one:
    // the work file is of no use and goes.
    const bool written = out.error() == QFileDevice::NoError && out.flush();
    const QString writeError = out.errorString();
    out.close();
    if (!written || out.error() != QFileDevice::NoError) {
        QFile::remove(workPath);
        ReportWriteFailure(workName, writeError, writeFailure);
        return false;
    }
    if (readFailed) {
        // The work file keeps what was rewritten before the failure.
        ShowReadError(fileName, failedAt);
        return false;
    }

    // A work file of an earlier, interrupted rewrite is of no use any more.
    File::KillFileIfExists(folder.filePath(QStringLiteral("plot2.tmp")));
    // One rename replaces the engine's file, so no moment passes without a
    // graph file under its own name.
    int error = 0;
    if (!FileUtils::ReplaceFile(workPath, graphPath, &error)) {
        QFile::remove(workPath);
        ShowRenameError(fileName, error);
        return false;
    }
    return true;
}

} // namespace Fixups
