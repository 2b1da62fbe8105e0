// GraphFile: a mapped graph file.
#include "results/graphs/GraphFile.h"

#include "platform/FileErrors.h"
#include "platform/RegularFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::optional<GraphFileError> GraphFile::open(const QString& path)
{
    close();
    m_path = path;
    // Opened without waiting and looked at as opened: a FIFO or a device put in the graph
    // file's place would hold the window, or never end. A graph file is one of the
    // program's names, never read through a link.
    int error = 0;
    const int fd = RegularFile::Open(path, O_RDONLY, &error, nullptr, NamedBy::Program);
    if (fd < 0 && error < 0)
        return GraphFileError {path, 0, FileErrors::Text(error)};
    if (fd < 0 || !m_file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        if (fd >= 0)
            ::close(fd);
        // The system's reason, in the words the program tells every file failure in
        // ("Path not found" for a file that is gone).
        return GraphFileError {path, 0,
            QStringLiteral("the file cannot be opened (%1)")
                .arg(error != 0 ? FileErrors::Text(error) : m_file.errorString())};
    }
    m_size = m_file.size();
    if (m_size > 0) {
        uchar* mapped = m_file.map(0, m_size);
        if (mapped != nullptr) {
            if (!m_watch.watch(mapped, size_t(m_size))) {
                m_file.unmap(mapped);
                mapped = nullptr;
            }
        }
        if (mapped != nullptr) {
            m_data = reinterpret_cast<const char*>(mapped);
        } else {
            m_copy = m_file.readAll();
            m_data = m_copy.constData();
            m_size = m_copy.size();
        }
    }
    return std::nullopt;
}

void GraphFile::close()
{
    m_watch.release(); // before the mapping goes
    if (m_file.isOpen())
        m_file.close(); // unmaps as well
    m_copy.clear();
    m_data = "";
    m_size = 0;
}

std::optional<GraphFileError> GraphFile::changed() const
{
    if (!m_file.isOpen())
        return std::nullopt;
    struct stat now { };
    const bool sameLength = ::fstat(m_file.handle(), &now) == 0 && now.st_size == m_size;
    if (sameLength && !m_watch.faulted())
        return std::nullopt;
    return GraphFileError {m_path, 0, QStringLiteral("the file changed while it was read")};
}
