// GraphFile: a mapped graph file.
#include "GraphFile.h"

std::optional<GraphFileError> GraphFile::open(const QString& path)
{
    close();
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::ReadOnly))
        return GraphFileError {path, 0, QStringLiteral("a graph file that can be opened")};
    m_size = m_file.size();
    if (m_size > 0) {
        if (uchar* mapped = m_file.map(0, m_size)) {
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
    if (m_file.isOpen())
        m_file.close(); // unmaps as well
    m_copy.clear();
    m_data = "";
    m_size = 0;
}
