// GraphFile: a graph file opened for reading records by position. The file is
// mapped, not read, so opening it costs nothing per graph and a caller that
// reads many graphs (printing) keeps one open.
//
// The file may change while it is open (another run rewriting it in place, a
// network share): a read of the part a shrunken file lost sees zeros instead
// of ending the program (MappedFileGuard), and changed() tells the reader
// afterwards that what it read is not the file it opened.
#pragma once

#include "platform/MappedFileGuard.h"
#include "results/graphs/GraphFileError.h"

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
    [[nodiscard]] std::optional<GraphFileError> open(const QString& path);
    void close();

    [[nodiscard]] QString path() const { return m_path; }
    [[nodiscard]] const char* data() const { return m_data; }
    [[nodiscard]] qint64 size() const { return m_size; }

    // The failure to report instead of what was read, when the file's length
    // is no longer the one it had when opened or a read went past its end.
    [[nodiscard]] std::optional<GraphFileError> changed() const;

private:
    QFile m_file;
    QString m_path;                 // as opened
    QByteArray m_copy;              // the contents when the file cannot be mapped
    MappedFileGuard::Watch m_watch; // over the mapping, while there is one
    const char* m_data = "";
    qint64 m_size = 0;
};
