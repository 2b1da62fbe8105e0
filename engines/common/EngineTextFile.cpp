// EngineTextFile: whole-file reads and buffered CR LF writes.
#include "engines/common/EngineTextFile.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::size_t kFlushSize = 1 << 20;
constexpr std::size_t kDirectWriteSize = 1 << 16;

[[nodiscard]] std::string describe(const std::string& what, const std::string& path)
{
    return what + " " + path + (errno ? std::string(": ") + std::strerror(errno) : std::string());
}

// Why the name cannot be opened: what is there is a link or no regular file ("" when it is a
// regular file or nothing). The errno of a refused open says it less plainly (ELOOP for a
// link, ENXIO for a FIFO without a reader, EISDIR for a folder).
[[nodiscard]] std::string notAFile(const std::string& path)
{
    struct stat there { };
    if (::lstat(path.c_str(), &there) != 0 || S_ISREG(there.st_mode))
        return {};
    return S_ISLNK(there.st_mode) ? "it is a symbolic link" : "it is not a regular file";
}

// The start of a failure's reason: "cannot create" for an output, else "cannot open".
[[nodiscard]] std::string failureVerb(EngineFileUse use)
{
    return use == EngineFileUse::Output ? "cannot create" : "cannot open";
}

// Closes a descriptor that cannot serve and throws the reason errno gives.
[[noreturn]] void closeAndFail(int fd, EngineFileUse use, const std::string& path)
{
    const int error = errno;
    ::close(fd);
    errno = error;
    throw EngineRunError(describe(failureVerb(use), path));
}

[[nodiscard]] int openFlags(EngineFileUse use)
{
    switch (use) {
    case EngineFileUse::Output:
        // Emptied once the file opened is known to be no file the guard keeps.
        return O_WRONLY | O_CREAT;
    case EngineFileUse::WorkingInput:
    case EngineFileUse::OptionalInput:
    case EngineFileUse::InstalledInput:
        break;
    }
    return O_RDONLY;
}

std::atomic<EngineWriteGuard> writeGuard {nullptr};

} // namespace

void engineSetWriteGuard(EngineWriteGuard guard)
{
    writeGuard = guard;
}

int openEngineFile(const std::string& path, EngineFileUse use)
{
    const std::string verb = failureVerb(use);
    const int fd = ::open(path.c_str(), openFlags(use) | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT && use == EngineFileUse::OptionalInput)
            return -1;
        const std::string refusal = notAFile(path);
        if (!refusal.empty())
            throw EngineRunError(verb + " " + path + ": " + refusal);
        errno = error;
        throw EngineRunError(describe(verb, path));
    }
    // A FIFO opened to read, or with a reader, and a device open: what was opened is looked
    // at, not the name.
    struct stat info { };
    if (::fstat(fd, &info) != 0)
        closeAndFail(fd, use, path);
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        throw EngineRunError(verb + " " + path + ": it is not a regular file");
    }
    if (use == EngineFileUse::Output) {
        // What was opened is what is looked at and emptied: no name is looked up twice.
        if (const EngineWriteGuard guard = writeGuard.load()) {
            const char* study
                = guard((unsigned long long)info.st_dev, (unsigned long long)info.st_ino);
            if (study && *study) {
                ::close(fd);
                throw EngineRunError(
                    verb + " " + path + ": it is the open study's file " + std::string(study));
            }
        }
        if (::ftruncate(fd, 0) != 0)
            closeAndFail(fd, use, path);
    }
    // Reads and writes from here on wait for the disk as any other.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

namespace {

[[nodiscard]] std::FILE* openStream(const std::string& path, EngineFileUse use)
{
    const int fd = openEngineFile(path, use);
    if (fd < 0)
        return nullptr; // a missing optional input
    std::FILE* file = ::fdopen(fd, use == EngineFileUse::Output ? "wb" : "rb");
    if (!file)
        closeAndFail(fd, use, path);
    return file;
}

} // namespace

constexpr std::size_t kReadChunk = 1 << 20;

EngineTextReader::EngineTextReader(const std::string& path, EngineFileUse use)
    : m_path(path), m_file(openStream(path, use)), m_atEnd(m_file == nullptr)
{
}

EngineTextReader::EngineTextReader(EngineTextReader&& other) noexcept
    : m_path(std::move(other.m_path)),
      m_file(other.m_file),
      m_buffer(std::move(other.m_buffer)),
      m_begin(other.m_begin),
      m_end(other.m_end),
      m_atEnd(other.m_atEnd)
{
    other.m_file = nullptr;
}

EngineTextReader::~EngineTextReader()
{
    if (m_file)
        std::fclose(m_file);
}

EngineTextReader EngineTextReader::openWorking(const std::string& path)
{
    return EngineTextReader(path, EngineFileUse::WorkingInput);
}

EngineTextReader EngineTextReader::openOptional(const std::string& path)
{
    return EngineTextReader(path, EngineFileUse::OptionalInput);
}

EngineTextReader EngineTextReader::openInstalled(const std::string& path)
{
    return EngineTextReader(path, EngineFileUse::InstalledInput);
}

bool EngineTextReader::fill()
{
    if (m_atEnd)
        return false;
    // Keep the unread rest at the front; grow when a single line fills the buffer.
    const std::size_t rest = m_end - m_begin;
    if (m_begin > 0 && rest > 0)
        std::memmove(m_buffer.data(), m_buffer.data() + m_begin, rest);
    m_begin = 0;
    m_end = rest;
    if (m_buffer.size() < rest + kReadChunk)
        m_buffer.resize(rest + kReadChunk);
    const std::size_t got = std::fread(m_buffer.data() + m_end, 1, m_buffer.size() - m_end, m_file);
    if (std::ferror(m_file))
        throw EngineRunError(describe("cannot read", m_path));
    m_end += got;
    if (got == 0)
        m_atEnd = true;
    return got > 0;
}

bool EngineTextReader::readLine(std::string_view& line)
{
    for (;;) {
        const char* const base = m_buffer.data();
        if (m_begin < m_end) {
            const void* found = std::memchr(base + m_begin, '\n', m_end - m_begin);
            if (found || m_atEnd) {
                const std::size_t stop
                    = found ? std::size_t(static_cast<const char*>(found) - base) : m_end;
                std::size_t last = stop;
                if (last > m_begin && base[last - 1] == '\r')
                    --last;
                line = std::string_view(base + m_begin, last - m_begin);
                m_begin = found ? stop + 1 : m_end;
                return true;
            }
        } else if (m_atEnd) {
            return false;
        }
        (void)fill(); // m_atEnd, tested above, tells the end
    }
}

std::string_view EngineTextReader::nextLine(const char* what)
{
    std::string_view line;
    if (!readLine(line))
        throw EngineRunError(std::string("end of ") + m_path + " where " + what + " was expected");
    return line;
}

EngineTextWriter::EngineTextWriter(const std::string& path)
    : m_path(path), m_file(openStream(path, EngineFileUse::Output))
{
}

EngineTextWriter::EngineTextWriter() : m_memory(true)
{
}

EngineTextWriter::~EngineTextWriter()
{
    if (m_file) {
        if (!m_buffer.empty())
            std::fwrite(m_buffer.data(), 1, m_buffer.size(), m_file);
        std::fclose(m_file);
    }
}

void EngineTextWriter::writeLine(std::string_view line)
{
    m_buffer.append(line);
    endLine();
}

void EngineTextWriter::endLine()
{
    m_buffer.append("\r\n", 2);
    if (!m_memory && m_buffer.size() >= kFlushSize)
        flush();
}

void EngineTextWriter::writeText(std::string_view text)
{
    // A large text goes to the file as it stands, without a copy into the buffer.
    if (!m_memory && text.size() >= kDirectWriteSize) {
        flush();
        if (std::fwrite(text.data(), 1, text.size(), m_file) != text.size())
            throw EngineRunError(describe("cannot write", m_path));
        return;
    }
    m_buffer.append(text);
    if (!m_memory && m_buffer.size() >= kFlushSize)
        flush();
}

std::string EngineTextWriter::take()
{
    std::string text;
    text.swap(m_buffer);
    return text;
}

void EngineTextWriter::flush()
{
    if (!m_file)
        throw EngineRunError("write to a closed file " + m_path);
    if (!m_buffer.empty()
        && std::fwrite(m_buffer.data(), 1, m_buffer.size(), m_file) != m_buffer.size())
        throw EngineRunError(describe("cannot write", m_path));
    m_buffer.clear();
}

void EngineTextWriter::close()
{
    flush();
    const int result = std::fclose(m_file);
    m_file = nullptr;
    if (result != 0)
        throw EngineRunError(describe("cannot write", m_path));
}

long long countLines(const std::string& path, EngineFileUse use)
{
    EngineTextReader reader = use == EngineFileUse::OptionalInput
        ? EngineTextReader::openOptional(path)
        : EngineTextReader::openWorking(path);
    long long count = 0;
    std::string_view line;
    while (reader.readLine(line))
        ++count;
    return count;
}
