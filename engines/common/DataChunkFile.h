// DataChunkFile: a large input file cut into chunks of whole lines that several threads
// read and parse at once.
//
// Chunk i holds the lines that begin in bytes [i * size, (i + 1) * size) of the file, each
// with its line end; a line longer than the chunk belongs whole to the chunk it begins in,
// and a chunk in which no line begins is empty. Joined in order, the chunks' lines are
// the lines EngineTextReader reads from the file: CR LF and LF ends, a missing final line
// end, a CR before the end removed.
//
// readDataInChunks() reads data.in this way: the records of each chunk are read on all
// cores (OrderedParallel) and handed to the caller chunk by chunk in file order, so what
// the caller builds, and the first error it meets, are those of a reading line by line; a
// line of another length than the record's ends the read with EngineRunError naming the
// file and the line.
#pragma once

#include "engines/common/DataRecordReader.h"
#include "engines/common/EngineInputs.h"
#include "engines/common/OrderedParallel.h"
#include "engines/common/ReusePool.h"

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace EngineInputs {

class DataChunkFile {
public:
    // The chunk size a run uses: 512 KiB (each thread reads its chunk into a buffer of its
    // own: small chunks keep the fresh pages few), or the value of the environment variable
    // VIGITRAX_ENGINE_CHUNK_BYTES when it is a positive number (tests cut small files at
    // awkward places with it).
    [[nodiscard]] static std::size_t defaultChunkSize();

    // A working-folder input (EngineFileUse::WorkingInput): a missing file throws
    // EngineRunError naming it.
    DataChunkFile(const std::string& path, std::size_t chunkSize);
    ~DataChunkFile();
    DataChunkFile(const DataChunkFile&) = delete;
    DataChunkFile& operator=(const DataChunkFile&) = delete;

    // The most records of the usual form (kDataRecordSize characters and a line end) that
    // `bytes` of data.in can hold: room to reserve for records kept from it, of which the
    // part that stays unused is never touched.
    [[nodiscard]] static std::size_t usualRecordBound(std::size_t bytes)
    {
        return bytes / (kDataRecordSize + 1) + 1;
    }

    [[nodiscard]] std::size_t chunkCount() const
    {
        return (m_size + m_chunkSize - 1) / m_chunkSize;
    }
    // The text of chunk `chunk`, read into `buffer` (which keeps its size for the next
    // chunk); safe to call from several threads with buffers of their own. Throws
    // EngineRunError when the file cannot be read.
    [[nodiscard]] std::string_view chunkText(std::size_t chunk, std::string& buffer) const;

private:
    // Reads [from, to) of the file into `buffer` from `used` on, which it advances; the
    // bytes read.
    [[nodiscard]] std::size_t readAt(
        std::size_t from, std::size_t to, std::string& buffer, std::size_t& used) const;

    std::string m_path;
    int m_file = -1;
    std::size_t m_size = 0;
    std::size_t m_chunkSize = 1;
};

// Calls line(text) for every line of a chunk's text, without its line end.
template <typename Line> void forEachLine(std::string_view text, Line&& line)
{
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p < end) {
        const void* found = std::memchr(p, '\n', std::size_t(end - p));
        const char* const stop = found ? static_cast<const char*>(found) : end;
        const char* last = stop;
        if (last > p && last[-1] == '\r')
            --last;
        line(std::string_view(p, std::size_t(last - p)));
        p = found ? stop + 1 : end;
    }
}

// A chunk of the records an engine keeps from data.in, each with the index of its pair
// (adverse event major): the Chunk of readDataInChunks for a run that counts each pair's
// reports as they are consumed.
template <typename Record> struct PairedChunk {
    std::vector<Record> records;    // the records kept, in file order
    std::vector<std::size_t> pairs; // each record's pair
    void reserve(std::size_t count)
    {
        records.reserve(count);
        pairs.reserve(count);
    }
    void clear()
    {
        records.clear();
        pairs.clear();
    }
};

// Reads data.in (`path`) chunk by chunk on all cores. For each chunk, a Chunk (new, or
// one consumed earlier and then emptied with clear(), so that its room serves again) gets
// reserve(DataChunkFile::usualRecordBound(bytes of the chunk)), then read(record, chunk)
// for each of its records in order (on any thread; the record's views are valid during
// the call only); then consume(chunk) is called on the calling thread, chunk after chunk
// in file order; consume may move the chunk's lists away. An exception thrown by the reading of a
// record or by read() reaches the caller after the chunks before it were consumed.
template <typename Chunk, typename Read, typename Consume>
void readDataInChunks(const std::string& path, DataRecordReader::Dates dates, Read read,
    Consume consume, std::size_t chunkSize = DataChunkFile::defaultChunkSize())
{
    const DataChunkFile file(path, chunkSize);
    ReusePool<Chunk> consumed;
    try {
        OrderedParallel::runInOrder(
            file.chunkCount(),
            [&](std::size_t i) {
                thread_local std::string buffer;
                DataRecordReader reader(dates);
                DataRecord record;
                Chunk chunk = consumed.take();
                chunk.clear();
                const std::string_view text = file.chunkText(i, buffer);
                chunk.reserve(DataChunkFile::usualRecordBound(text.size()));
                forEachLine(text, [&](std::string_view line) {
                    reader.read(line, record);
                    read(record, chunk);
                });
                return chunk;
            },
            [&](std::size_t, Chunk& chunk) {
                consume(chunk);
                consumed.give(std::move(chunk));
            });
    } catch (const DataRecordLengthError& e) {
        // The chunks do not count lines; the first line of another length is the one met,
        // as every line before it was read.
        throw EngineRunError(DescribeDataRecordLength(
            path, DataRecordReader::FirstLineOfOtherLength(path), e.characters));
    }
}

} // namespace EngineInputs
