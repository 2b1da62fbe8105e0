// EngineTextFile: whole-file reads and buffered CR LF writes.
#include "EngineTextFile.h"

#include <cerrno>
#include <cstring>
#include <fstream>

namespace {

constexpr std::size_t kFlushSize = 1 << 20;

std::string describe(const std::string& what, const std::string& path)
{
    return what + " " + path + (errno ? std::string(": ") + std::strerror(errno) : std::string());
}

} // namespace

EngineTextReader EngineTextReader::openWorking(const std::string& path)
{
    EngineTextReader reader;
    reader.m_path = path;
    std::FILE* f = std::fopen(path.c_str(), "ab"); // creates a missing file, changes nothing else
    if (!f)
        throw EngineRunError(describe("cannot open", path));
    std::fclose(f);
    reader.load();
    return reader;
}

EngineTextReader EngineTextReader::openInstalled(const std::string& path)
{
    EngineTextReader reader;
    reader.m_path = path;
    reader.load();
    return reader;
}

void EngineTextReader::load()
{
    std::ifstream in(m_path, std::ios::binary);
    if (!in)
        throw EngineRunError(describe("cannot open", m_path));
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    in.seekg(0, std::ios::beg);
    if (size > 0) {
        m_content.resize(std::size_t(size));
        in.read(m_content.data(), size);
        m_content.resize(std::size_t(in.gcount()));
    }
    if (in.bad())
        throw EngineRunError(describe("cannot read", m_path));
}

bool EngineTextReader::readLine(std::string_view& line)
{
    if (m_pos >= m_content.size())
        return false;
    const std::size_t begin = m_pos;
    const std::size_t end = m_content.find('\n', begin);
    std::size_t stop = end == std::string::npos ? m_content.size() : end;
    m_pos = end == std::string::npos ? m_content.size() : end + 1;
    if (stop > begin && m_content[stop - 1] == '\r')
        --stop;
    line = std::string_view(m_content).substr(begin, stop - begin);
    return true;
}

std::string_view EngineTextReader::nextLine(const char* what)
{
    std::string_view line;
    if (!readLine(line))
        throw EngineRunError(std::string("end of ") + m_path + " where " + what + " was expected");
    return line;
}

EngineTextWriter::EngineTextWriter(const std::string& path) : m_path(path)
{
    m_file = std::fopen(path.c_str(), "wb");
    if (!m_file)
        throw EngineRunError(describe("cannot create", path));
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
    m_buffer.append("\r\n");
    if (m_buffer.size() >= kFlushSize)
        flush();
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

long long countLines(const std::string& path)
{
    EngineTextReader reader = EngineTextReader::openWorking(path);
    long long count = 0;
    std::string_view line;
    while (reader.readLine(line))
        ++count;
    return count;
}
