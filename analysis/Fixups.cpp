// Fixups: the rewrite of an engine graph file after a run.
#include "analysis/Fixups.h"

#include "app/BlockLineReader.h"
#include "app/File.h"
#include "app/FileUtils.h"
#include "app/ProgramState.h"
#include "app/StringUtils.h"
#include "engines/common/GraphSeriesForm.h"
#include "engines/common/OrderedParallel.h"
#include "platform/FileErrors.h"
#include "platform/Prompt.h"
#include "platform/ReadableFile.h"
#include "platform/SafeFile.h"
#include "results/graphs/GraphFileCursor.h"
#include "results/graphs/GraphIndex.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace Fixups {

namespace {

// The point statuses a series line can name (GraphSeriesForm).
constexpr int AddedSlot = GraphSeriesForm::kAddedSlot;
constexpr int LowestTopCode = GraphSeriesForm::kLowestTopCode;

// Thrown when a record cannot be read; caught in FixupPlotFile.
struct ReadFailure { };

// What the graph index needs of a record rewritten, noted as the rewrite reads its lines.
// The title lines point into the chunk read, which is kept until the chunk is written.
struct RecordNote {
    qint64 position = 0;      // where the record starts in the chunk's rewritten text
    qint32 status = 0;        // as the index reads the status line
    qint32 locationCount = 0; // the tick count of a LOCATION record, else 0
    QByteArrayView title;     // the title lines as they stand
    QByteArrayView subtitle;
};

// The notes of a chunk's records; indexable turns false at a line the index would read
// otherwise than the rewrite (a count such as " 2.0", a status that is no number), and
// the run then leaves the index to the graph window, which meets the line itself.
struct RecordNotes {
    std::vector<RecordNote> records;
    bool indexable = true;
};

// A whole number of at most nine digits, as the file's counts and codes are
// written; -1 for any other text.
[[nodiscard]] int PlainNumber(QByteArrayView text)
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
[[nodiscard]] double ReadNumber(QByteArrayView text, bool& ok)
{
    const QString value = QString::fromLatin1(text);
    ok = StringUtils::IsNumeric(value);
    return ok ? StringUtils::ToDouble(value) : 0;
}

// The rewritten text of one chunk of records. It lives in one buffer grown
// as needed, and each line is one copy of its bytes.
class PlotWriter {
public:
    // Writes into the buffer given (of an earlier chunk, so that its memory is
    // reused rather than taken fresh), at least capacity bytes of it.
    PlotWriter(QByteArray reused, qsizetype capacity) : buffer(std::move(reused))
    {
        buffer.resize(std::max({buffer.capacity(), capacity, qsizetype(64)}));
    }

    qsizetype Size() const { return used; }
    // Drops what was written from offset on (a record that could not be read).
    void Truncate(qsizetype offset) { used = offset; }

    // The text written, handed over.
    QByteArray Take()
    {
        buffer.resize(used);
        used = 0;
        return std::move(buffer);
    }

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
        const qsizetype padded = std::max<qsizetype>(GraphSeriesForm::kLabelWidth, label.size());
        char* at = Grow(padded + n);
        if (!label.isEmpty())
            std::memcpy(at, label.data(), size_t(label.size()));
        std::memset(at + label.size(), ' ', size_t(padded - label.size()));
        std::memcpy(at + padded, fields.data(), size_t(n));
    }

    // The slot number, symbol code and flag of a slot in four columns each, and CR LF.
    static QByteArrayView StatusFields(int slot)
    {
        const std::string_view fields = GraphSeriesForm::statusFields(slot);
        return QByteArrayView(fields.data(), qsizetype(fields.size()));
    }

    void SeriesLine(QByteArrayView line)
    {
        const QByteArrayView label = line.trimmed();
        const std::size_t statuses = GraphSeriesForm::kStatuses.size();
        for (std::size_t slot = 1; slot <= statuses; ++slot)
            if (label.compare(
                    QByteArrayView(GraphSeriesForm::kStatuses[slot - 1].name), Qt::CaseInsensitive)
                == 0) {
                StatusSeriesLine(label, int(slot));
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

private:
    QByteArray buffer;  // bytes [0, used) written
    qsizetype used = 0; // bytes of the buffer in use
};

// Records read from bytes of the graph file held in memory, [0, end) of
// them. Lines are cut as BlockLineReader cuts them; a line that ended with
// CR LF is written back as the very bytes it came in, so a run of kept lines
// goes out as one copy rather than line by line. When the bytes stop inside
// a record and the file has more (deviceEnd false), the record is left to be
// read again once more bytes are in.
//
// The records of a file in the shown form (shown true: an engine wrote it
// so, GraphSeriesForm) are not rewritten, only noted for the index.
class PlotReader {
public:
    PlotReader(const char* data, qsizetype begin, qsizetype end, bool deviceEnd, bool readFailed,
        RecordNotes* notes = nullptr, bool shown = false)
        : data(data),
          begin(begin),
          end(end),
          deviceEnd(deviceEnd),
          readFailed(readFailed),
          shown(shown),
          notes(notes)
    {
    }

    bool AtEnd() const { return begin == end; }
    // Where the next record starts.
    qsizetype Begin() const { return begin; }
    // The byte position (from 1) of the next read, counted from data.
    qint64 NextPosition() const { return at + 1; }

    // Reads the next graph record and writes it rewritten: true when done,
    // false when it ran past the bytes held (nothing of it written then).
    bool Record(PlotWriter& out);
    // Reads past the next graph record, reading only its counts: true when
    // done, false when it ran past the bytes held. It reads the same lines as
    // Record() (or Note()) up to a count that is no number.
    bool Skip();
    // Reads the next record of a file in the shown form and notes it, as
    // BuildGraphIndex reads it: true when done, false when it ran past the
    // bytes held.
    bool Note();

private:
    struct MoreNeeded { }; // the record runs past the bytes read so far

    QByteArrayView Line()
    {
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
        const char* next = data + at;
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
        const int count = Number(line.trimmed());
        if (notes && notes->indexable) {
            const std::optional<qint32> indexed
                = GraphText::integer(std::string_view(line.data(), size_t(line.size())));
            notes->indexable = indexed && *indexed == count;
        }
        return count;
    }

    // Lines passed over, as many as given, leaving the reader where Line()
    // would. Where every CR is followed by an LF the line ends are the LFs, and
    // they are counted 64 bytes a step; anywhere else (a lone CR, the last
    // bytes held) the lines are cut one by one.
    void SkipLines(qint64 count)
    {
#ifdef __SSE2__
        while (count > 0 && end - at > 64) {
            const char* from = data + at;
            quint64 lfs = 0, crs = 0;
            for (int i = 0; i < 4; ++i) {
                const __m128i bytes
                    = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 16 * i));
                lfs |= quint64(
                           unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n')))))
                    << (16 * i);
                crs |= quint64(
                           unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r')))))
                    << (16 * i);
            }
            // Bit i: an LF follows byte i (the byte after the 64 included).
            const quint64 lfAfter = (lfs >> 1) | (from[64] == '\n' ? quint64(1) << 63 : 0);
            if ((crs & ~lfAfter) != 0) {
                Line();
                --count;
                continue;
            }
            const int found = BitCount(lfs);
            if (found < count) {
                count -= found;
                at += 64;
                continue;
            }
            for (qint64 i = 1; i < count; ++i)
                lfs &= lfs - 1; // drops the lowest LF
            at += __builtin_ctzll(lfs) + 1;
            return;
        }
#endif
        for (; count > 0; --count)
            Line();
    }

    // The bits set, counted in a few steps rather than by a library call (the
    // build does not assume the processor's own count instruction).
    static int BitCount(quint64 bits)
    {
        bits -= (bits >> 1) & 0x5555555555555555u;
        bits = (bits & 0x3333333333333333u) + ((bits >> 2) & 0x3333333333333333u);
        bits = (bits + (bits >> 4)) & 0x0f0f0f0f0f0f0f0fu;
        return int((bits * 0x0101010101010101u) >> 56);
    }

    // The series count of a series count line: the whole line in the
    // engine's form, its first 12 columns in the shown form.
    int SeriesCount(QByteArrayView line) const
    {
        return Number((shown ? line.first(std::min<qsizetype>(12, line.size())) : line).trimmed());
    }

    // A count line of a record in the shown form, read as the index reads it.
    qint32 IndexCount(std::string_view line)
    {
        const std::optional<qint32> count = GraphText::integer(line);
        if (!count || *count < 0)
            throw ReadFailure {};
        return *count;
    }

    static std::string_view View(QByteArrayView line)
    {
        return std::string_view(line.data(), size_t(line.size()));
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
        const QByteArrayView trimmed = line.trimmed();
        const QByteArrayView codeText
            = trimmed.last(std::min<qsizetype>(2, trimmed.size())).trimmed();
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

    static constexpr int CountsWidth = 26; // two 12-column fields and CR LF

    // The series line of the added slot: no label.
    static QByteArrayView AddedSeriesLine()
    {
        static const QByteArray line
            = QByteArray(16, ' ') + PlotWriter::StatusFields(AddedSlot).toByteArray();
        return line;
    }

    const char* data;               // the bytes held
    qsizetype begin = 0;            // where the record being read starts
    qsizetype at = 0;               // where the next line starts
    qsizetype end = 0;              // bytes held
    bool deviceEnd = false;         // the file has no more bytes to give
    bool readFailed = false;        // and that because it could not be read
    bool shown = false;             // the records are in the shown form
    bool lineCrLf = false;          // the line just read ended with CR LF
    const char* keptFrom = nullptr; // a run of kept lines not yet written
    const char* keptTo = nullptr;
    RecordNotes* notes; // where each record rewritten is noted, if anywhere
};

bool PlotReader::Record(PlotWriter& out)
{
    const qsizetype start = out.Size();
    at = begin;
    keptFrom = keptTo = nullptr;
    try {
        const QByteArrayView statusLine = Line();
        Keep(out, statusLine);
        const QByteArrayView title = Line();
        Keep(out, title);
        const QByteArrayView subtitle = Line();
        Keep(out, subtitle);
        const int seriesCount = Number(Line().trimmed());
        // The series-count line depends on the points that follow it: it is
        // written as a placeholder of its fixed width and filled in at the end.
        WriteKept(out);
        const qsizetype countsAt = out.Size();
        out.Grow(CountsWidth);
        bool location = false; // a series line names LOCATION
        for (int i = 0; i < seriesCount; ++i) {
            const QByteArrayView line = Line();
            // The line is written trimmed; the index reads it so.
            if (notes && !location) {
                const QByteArrayView trimmed = line.trimmed();
                location = GraphIndexRecorder::IsLocationLine(
                    std::string_view(trimmed.data(), size_t(trimmed.size())));
            }
            out.SeriesLine(line);
        }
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
        if (notes && notes->indexable) {
            const std::optional<qint32> status
                = GraphText::status(std::string_view(statusLine.data(), size_t(statusLine.size())));
            notes->indexable = status.has_value();
            notes->records.push_back(
                {start, status.value_or(0), location ? dateLabels : 0, title, subtitle});
        }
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

bool PlotReader::Skip()
{
    at = begin;
    try {
        SkipLines(3);
        SkipLines(SeriesCount(Line())); // series lines
        Line();                         // value-axis label
        SkipLines(Number(Line().trimmed()));
        SkipLines(2 * qint64(Number(Line().trimmed()))); // date labels
        SkipLines(2 * qint64(Number(Line().trimmed()))); // points
        SkipLines(2 * qint64(Number(Line().trimmed()))); // limit lines
    } catch (const MoreNeeded&) {
        return false;
    }
    begin = at;
    return true;
}

bool PlotReader::Note()
{
    at = begin;
    try {
        const std::string_view statusLine = View(Line());
        const QByteArrayView title = Line();
        const QByteArrayView subtitle = Line();
        const qint32 seriesCount = IndexCount(GraphText::mid(View(Line()), 1, 12));
        bool location = false; // a series line names LOCATION
        for (qint32 i = 0; i < seriesCount; ++i) {
            const std::string_view line = View(Line());
            location = location || GraphIndexRecorder::IsLocationLine(line);
        }
        Line(); // value-axis label
        SkipLines(IndexCount(View(Line())));
        const qint32 dateLabels = IndexCount(View(Line()));
        SkipLines(2 * qint64(dateLabels));
        SkipLines(2 * qint64(IndexCount(View(Line())))); // points
        SkipLines(2 * qint64(IndexCount(View(Line())))); // limit lines
        const std::optional<qint32> status = GraphText::status(statusLine);
        if (!status)
            throw ReadFailure {};
        notes->records.push_back({begin, *status, location ? dateLabels : 0, title, subtitle});
    } catch (const MoreNeeded&) {
        return false;
    }
    begin = at;
    return true;
}

// Whole records of the graph file, cut from it in order to be rewritten
// apart from each other. The last chunk holds whatever is left after the
// whole records, a record that cannot be read included.
struct PlotChunk {
    QByteArray bytes;        // holds the chunk in [0, size), maybe more behind it
    qsizetype size = 0;      // bytes of the chunk
    qint64 offset = 0;       // the file position of bytes[0]
    bool readFailed = false; // the file could not be read beyond the chunk
};

// The rewritten text of a chunk, and the byte position (from 1) of the read
// that failed, 0 when every record was read.
struct RewrittenChunk {
    QByteArray bytes;
    qint64 failedAt = 0;
    RecordNotes notes; // of the records rewritten, when an index is made
};

// Rewrites the chunk into result, reusing its buffers.
void Rewrite(const PlotChunk& chunk, RewrittenChunk& result, bool noting)
{
    result.notes.records.clear();
    result.notes.indexable = true;
    // Every record in the chunk is whole, so the reader never asks for more.
    PlotReader reader(chunk.bytes.constData(), 0, chunk.size, true, chunk.readFailed,
        noting ? &result.notes : nullptr);
    PlotWriter writer(std::move(result.bytes), chunk.size + chunk.size / 8);
    result.failedAt = 0;
    try {
        while (!reader.AtEnd())
            reader.Record(writer);
    } catch (const ReadFailure&) {
        result.failedAt = chunk.offset + reader.NextPosition();
    }
    result.bytes = writer.Take();
}

// Notes the records of a chunk in the shown form into result; nothing is written.
void Note(const PlotChunk& chunk, RewrittenChunk& result)
{
    result.notes.records.clear();
    result.notes.indexable = true;
    result.bytes.clear();
    PlotReader reader(
        chunk.bytes.constData(), 0, chunk.size, true, chunk.readFailed, &result.notes, true);
    result.failedAt = 0;
    try {
        while (!reader.AtEnd())
            reader.Note();
    } catch (const ReadFailure&) {
        result.failedAt = chunk.offset + reader.NextPosition();
    }
}

// Cuts the graph file into chunks of about chunkSize bytes (a record longer
// than that makes its chunk longer), reading only the counts of each record.
class PlotSplitter {
public:
    PlotSplitter(QFile& file, qsizetype chunkSize, bool shown)
        : file(file), chunkSize(std::max<qsizetype>(chunkSize, 1)), shown(shown)
    {
    }

    // The next chunk; false when the file has none left.
    bool Next(PlotChunk& chunk);

private:
    // Reads more of the file behind the bytes held, growing the block when it is full.
    void Fill()
    {
        if (end == block.size())
            block.resize(std::max(chunkSize, 2 * block.size()));
        const qint64 n = file.read(block.data() + end, block.size() - end);
        if (n <= 0) {
            deviceEnd = true;
            readFailed = n < 0;
            return;
        }
        end += qsizetype(n);
    }

    // Hands out block[0, size) as the chunk. The chunk's earlier buffer
    // becomes the block, the rest of the bytes read at its start.
    void HandOut(PlotChunk& chunk, qsizetype size)
    {
        std::swap(chunk.bytes, block);
        chunk.size = size;
        chunk.offset = offset;
        chunk.readFailed = readFailed;
        const qsizetype rest = end - size;
        if (block.size() < std::max(chunkSize, 2 * rest))
            block.resize(std::max(chunkSize, 2 * rest));
        if (rest > 0)
            std::memcpy(block.data(), chunk.bytes.constData() + size, size_t(rest));
        offset += size;
        scanned = 0;
        end = rest;
    }

    QFile& file;
    const qsizetype chunkSize;
    const bool shown;        // the records are in the shown form
    QByteArray block;        // bytes of the file from offset on, [0, end) read
    qint64 offset = 0;       // bytes of the file before the block
    qsizetype scanned = 0;   // the whole records of the block end here
    qsizetype end = 0;       // bytes of the block read
    bool deviceEnd = false;  // the file has no more bytes to give
    bool readFailed = false; // and that because it could not be read
    bool done = false;       // the last chunk was handed out
};

bool PlotSplitter::Next(PlotChunk& chunk)
{
    while (!done) {
        PlotReader reader(block.constData(), scanned, end, deviceEnd, readFailed, nullptr, shown);
        bool whole = true; // every record held was read to its end
        try {
            while (whole && !reader.AtEnd())
                whole = reader.Skip();
        } catch (const ReadFailure&) {
            // The chunk's rewrite meets the same failure after the records before it.
            done = true;
            HandOut(chunk, end);
            return true;
        }
        scanned = reader.Begin();
        if (deviceEnd) {
            done = true;
            if (end == 0)
                return false;
            HandOut(chunk, end);
            return true;
        }
        if (end < block.size() || scanned == 0) {
            Fill();
            continue;
        }
        // The block is full: its whole records go, the rest starts the next block.
        HandOut(chunk, scanned);
        return true;
    }
    return false;
}

// Rewrites the graph file in into out chunk by chunk: the chunks are cut here
// and rewritten on all cores, and the thread that finds the next chunk in
// order rewritten writes it (and any after it that are rewritten too), so
// cutting, rewriting and writing go on at once. The byte position (from 1) of
// a read that failed, else 0; writing turns false when out did not take a
// chunk, with the errno that stopped it in writeError. Either stops the run once the chunks before
// it are written. Each chunk in flight has a slot whose buffers are reused from chunk to chunk, so
// the run takes its memory once, not a fresh (page-faulting) block a chunk.
//
// One thread reading, rewriting and writing blocks in turn (with or without a
// second thread for the writes) takes half the processor time of this, and is
// faster while the other cores are busy; with cores free this is faster: 0.7 s
// against 1.2 s for a 10-million-report graph file of 1.4 GB.
//
// With a recorder, each chunk's records are told to it as the chunk is written (at their
// places in out, whose first outputOffset bytes are already written); indexable turns
// false when a record would be indexed otherwise than the rewrite reads it.
//
// Without out, in is a file in the shown form: its chunks are only noted and told to the
// recorder in the same way, at their places in in (outputOffset bytes before the first).
[[nodiscard]] qint64 RewriteInOrder(QFile& in, QFile* out, qsizetype chunkSize, bool& writing,
    int& writeError, GraphIndexRecorder* recorder, qint64 outputOffset, bool& indexable)
{
    struct Slot {
        PlotChunk chunk;
        RewrittenChunk result;
        bool done = false; // rewritten, not yet written
    };
    const unsigned threads = OrderedParallel::threadCount();
    std::vector<Slot> inFlight(2 * std::size_t(threads));
    std::mutex mutex;
    std::condition_variable queued; // a chunk was handed out, or the run ends
    std::condition_variable room;   // a chunk was written, or the run stops
    std::size_t cut = 0;            // chunks handed out
    std::size_t taken = 0;          // chunks taken by a worker
    std::size_t written = 0;        // chunks written (or dropped after a stop)
    bool writerBusy = false;        // a thread is writing chunks
    bool stop = false;              // no more chunks are to be written
    bool quit = false;              // the workers end
    qint64 failedAt = 0;
    std::exception_ptr failure;

    // Writes the chunks rewritten in order, with the lock held but while writing.
    const auto writeReady = [&](std::unique_lock<std::mutex>& lock) {
        if (writerBusy)
            return;
        writerBusy = true;
        while (written < cut && inFlight[written % inFlight.size()].done) {
            Slot& slot = inFlight[written % inFlight.size()];
            if (!stop) {
                lock.unlock();
                const QByteArray& bytes = slot.result.bytes;
                // Straight to the (unbuffered) file, so a full disk is told as such.
                const int error = out
                    ? FileErrors::WriteAll(out->handle(), bytes.constData(), bytes.size())
                    : 0;
                // The chunk read stays in its slot until the slot is taken again, after
                // this, so the notes' title lines are still there.
                if (recorder && error == 0 && slot.result.failedAt == 0) {
                    const RecordNotes& notes = slot.result.notes;
                    indexable = indexable && notes.indexable;
                    if (indexable)
                        for (const RecordNote& note : notes.records)
                            recorder->add(outputOffset + note.position, note.status,
                                std::string_view(note.title.data(), size_t(note.title.size())),
                                std::string_view(
                                    note.subtitle.data(), size_t(note.subtitle.size())),
                                note.locationCount);
                }
                outputOffset += out ? bytes.size() : slot.chunk.size;
                lock.lock();
                writing = error == 0;
                writeError = error;
                failedAt = slot.result.failedAt;
                stop = !writing || failedAt != 0;
            }
            slot.done = false;
            ++written;
            room.notify_one();
        }
        writerBusy = false;
    };
    const auto worker = [&] {
        std::unique_lock lock(mutex);
        for (;;) {
            queued.wait(lock, [&] { return quit || taken < cut; });
            if (quit)
                return;
            Slot& slot = inFlight[taken++ % inFlight.size()];
            lock.unlock();
            try {
                if (out)
                    Rewrite(slot.chunk, slot.result, recorder != nullptr);
                else
                    Note(slot.chunk, slot.result);
            } catch (...) {
                lock.lock();
                if (!failure)
                    failure = std::current_exception();
                stop = true;
                slot.result.bytes.clear();
                lock.unlock();
            }
            lock.lock();
            slot.done = true;
            writeReady(lock);
        }
    };
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t)
        pool.emplace_back(worker);

    PlotSplitter splitter(in, chunkSize, out == nullptr);
    std::exception_ptr cutFailure; // the cutting failed (no memory)
    {
        std::unique_lock lock(mutex);
        for (;;) {
            // The slot of the chunk written longest ago is free.
            room.wait(lock, [&] { return stop || cut - written < inFlight.size(); });
            if (stop)
                break;
            Slot& slot = inFlight[cut % inFlight.size()];
            lock.unlock();
            bool more = false;
            try {
                more = splitter.Next(slot.chunk);
            } catch (...) {
                cutFailure = std::current_exception();
            }
            lock.lock();
            if (!more)
                break;
            ++cut;
            queued.notify_one();
        }
        room.wait(lock, [&] { return written == cut; });
        quit = true;
    }
    queued.notify_all();
    for (std::thread& thread : pool)
        thread.join();
    if (cutFailure)
        std::rethrow_exception(cutFailure);
    if (failure)
        std::rethrow_exception(failure);
    return failedAt;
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
void ReportWriteFailure(
    const QDir& folder, const QString& name, const QString& reason, QString* writeFailure)
{
    const QString text
        = QStringLiteral("The file %1 could not be written in the working folder %2: %3")
              .arg(name, QDir::toNativeSeparators(folder.path() + QLatin1Char('/')), reason);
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

std::optional<bool> IndexShownPlotFile(const QString& path, const QByteArray& stampLine,
    qsizetype chunkSize, std::optional<GraphIndex>& index)
{
    index.reset();
    QFile in(path);
    if (!ReadableFile::Open(in, in.fileName(), nullptr, QIODevice::Unbuffered, NamedBy::Program))
        return std::nullopt;
    const QByteArray first = stampLine + "\r\n";
    if (stampLine.isEmpty() || in.read(first.size()) != first)
        return std::nullopt;
    GraphIndexRecorder recorder(std::string_view(stampLine.constData(), size_t(stampLine.size())));
    bool writing = true;
    int writeError = 0;
    bool indexable = true;
    const qint64 failedAt = RewriteInOrder(
        in, nullptr, chunkSize, writing, writeError, &recorder, first.size(), indexable);
    if (failedAt != 0) {
        ShowReadError(QFileInfo(path).fileName(), first.size() + failedAt);
        return false;
    }
    index = recorder.take();
    return true;
}

bool FixupPlotFile(const QString& fileName, QString* writeFailure, const QByteArray& firstLine,
    qsizetype chunkSize, std::optional<GraphIndex>* index)
{
    if (index)
        index->reset();
    // A run hands over the whole path: it may work off the user-interface
    // thread, where the program state is not to be read.
    const QString graphPath = QFileInfo(fileName).isAbsolute()
        ? fileName
        : QDir(ProgramState::Current().userDataFolder).filePath(fileName);
    const QDir folder = QFileInfo(graphPath).dir();
    const QString graphName = QFileInfo(graphPath).fileName();
    const QString workName = QStringLiteral("plot.tmp");
    const QString workPath = folder.filePath(workName);

    QFile in(graphPath);
    QFile out;
    if (const int e = SafeFile::OpenInPlace(out, workPath)) {
        ReportWriteFailure(folder, workName, FileErrors::Text(e), writeFailure);
        return false;
    }
    qint64 failedAt = 0;
    int writeError = 0;
    if (!firstLine.isEmpty()) {
        const QByteArray line = firstLine + "\r\n";
        writeError = FileErrors::WriteAll(out.handle(), line.constData(), line.size());
    }
    bool writing = writeError == 0;
    // The index names the stamp line as the file's first line.
    std::optional<GraphIndexRecorder> recorder;
    if (index && !firstLine.isEmpty())
        recorder.emplace(std::string_view(firstLine.constData(), size_t(firstLine.size())));
    bool indexable = recorder.has_value();
    if (!ReadableFile::Open(in, in.fileName(), nullptr, QIODevice::Unbuffered, NamedBy::Program)) {
        failedAt = 1;
    } else if (writing) {
        failedAt = RewriteInOrder(in, &out, chunkSize, writing, writeError,
            recorder ? &*recorder : nullptr, firstLine.isEmpty() ? 0 : firstLine.size() + 2,
            indexable);
    }
    in.close();
    // A file that cannot be written whole (a full disk) is a write failure, not a read one:
    // the work file is of no use and goes.
    const bool written = writing && out.error() == QFileDevice::NoError && out.flush();
    QString reason = writeError != 0 ? FileErrors::Text(writeError) : out.errorString();
    out.close();
    if (written && out.error() != QFileDevice::NoError)
        reason = out.errorString();
    if (!written || out.error() != QFileDevice::NoError) {
        QFile::remove(workPath);
        ReportWriteFailure(folder, workName, reason, writeFailure);
        return false;
    }
    if (failedAt != 0) {
        // The work file keeps what was rewritten before the failure.
        ShowReadError(graphName, failedAt);
        return false;
    }

    // A work file of an earlier, interrupted rewrite is of no use any more.
    File::KillFileIfExists(folder.filePath(QStringLiteral("plot2.tmp")));
    // One rename replaces the engine's file, so no moment passes without a
    // graph file under its own name.
    int error = 0;
    if (!FileUtils::ReplaceFile(workPath, graphPath, &error, NamedBy::Program)) {
        QFile::remove(workPath);
        ShowRenameError(graphName, error);
        return false;
    }
    if (indexable)
        *index = recorder->take();
    return true;
}

} // namespace Fixups
