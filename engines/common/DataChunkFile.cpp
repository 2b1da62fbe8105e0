// DataChunkFile: chunks of whole lines read with positioned reads.
#include "engines/common/DataChunkFile.h"

#include "engines/common/EngineTextFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace EngineInputs {

namespace {

constexpr std::size_t kDefaultChunkSize = std::size_t(1) << 19;
constexpr std::size_t kLineTailStep = std::size_t(1) << 16; // read beyond a chunk in these

[[nodiscard]] std::string failure(const char* what, const std::string& path)
{
    return std::string(what) + " " + path + (errno ? std::string(": ") + std::strerror(errno) : "");
}

} // namespace

std::size_t DataChunkFile::defaultChunkSize()
{
    if (const char* forced = std::getenv("VIGITRAX_ENGINE_CHUNK_BYTES")) {
        const long long value = std::strtoll(forced, nullptr, 10);
        if (value > 0)
            return std::size_t(value);
    }
    return kDefaultChunkSize;
}

DataChunkFile::DataChunkFile(const std::string& path, std::size_t chunkSize)
    : m_path(path), m_chunkSize(chunkSize > 0 ? chunkSize : 1)
{
    m_file = openEngineFile(path, EngineFileUse::WorkingInput);
    struct stat status { };
    if (::fstat(m_file, &status) != 0) {
        const std::string message = failure("cannot open", path);
        ::close(m_file);
        throw EngineRunError(message);
    }
    m_size = std::size_t(status.st_size);
}

DataChunkFile::~DataChunkFile()
{
    ::close(m_file);
}

std::size_t DataChunkFile::readAt(
    std::size_t from, std::size_t to, std::string& buffer, std::size_t& used) const
{
    // The buffer only grows, so that a thread's next chunk needs no new room (nor the
    // zeros a string puts in it).
    if (buffer.size() < used + (to - from))
        buffer.resize(used + (to - from));
    std::size_t done = 0;
    while (from + done < to) {
        const ssize_t got
            = ::pread(m_file, buffer.data() + used + done, to - from - done, off_t(from + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            throw EngineRunError(failure("cannot read", m_path));
        if (got == 0)
            break; // the file became shorter: its end
        done += std::size_t(got);
    }
    used += done;
    return done;
}

std::string_view DataChunkFile::chunkText(std::size_t chunk, std::string& buffer) const
{
    const std::size_t low = chunk * m_chunkSize;
    if (low >= m_size)
        return {};
    const std::size_t high = std::min(m_size, low + m_chunkSize);
    // From the byte before the chunk: whether a line begins at its first byte.
    const std::size_t from = low == 0 ? 0 : low - 1;
    // Room for the chunk and a line's tail beyond it, so that the buffer does not grow
    // (a copy into fresh pages) when a line runs past the chunk's end.
    buffer.reserve(high - from + kLineTailStep);
    std::size_t used = 0;
    (void)readAt(from, high, buffer, used); // `used` tells how far it read
    const std::string_view read(buffer.data(), used);
    std::size_t begin = 0;
    if (low > 0) {
        const std::size_t end = read.find('\n');
        if (end == std::string_view::npos)
            return {}; // no line begins here
        begin = end + 1;
    }
    if (begin >= used)
        return {};
    // The last line that begins here runs to the first line end from the chunk's last
    // byte on, or to the end of the file.
    if (high < m_size && buffer[used - 1] != '\n') {
        std::size_t searched = used;
        std::size_t at = high;
        for (;;) {
            const std::size_t got = readAt(at, std::min(m_size, at + kLineTailStep), buffer, used);
            const std::size_t end = std::string_view(buffer.data(), used).find('\n', searched);
            if (end != std::string_view::npos) {
                used = end + 1;
                break;
            }
            if (got == 0)
                break;
            searched = used;
            at += got;
        }
    }
    return std::string_view(buffer.data() + begin, used - begin);
}

} // namespace EngineInputs
