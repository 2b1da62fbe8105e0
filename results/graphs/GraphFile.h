// GraphFile: a graph file opened for reading records by position. The file is
// mapped, not read, so opening it costs nothing per graph and a caller that
// reads many graphs (printing) keeps one open.
#pragma once

#include "GraphFileError.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <optional>

class GraphFile {
public:
    GraphFile() = default;
    GraphFile(const GraphFile&) = delete;
    GraphFile& operator=(const GraphFile&) = delete;

    // Opens and maps the file; the error names it when it cannot be opened.
    std::optional<GraphFileError> open(const QString& path);
    void close();

    QString path() const { return m_file.fileName(); }
    const char* data() const { return m_data; }
    qint64 size() const { return m_size; }

private:
    QFile m_file;
    QByteArray m_copy; // the contents when the file cannot be mapped
    const char* m_data = "";
    qint64 m_size = 0;
};
