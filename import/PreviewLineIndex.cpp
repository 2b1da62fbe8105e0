// PreviewLineIndex: one pass of the reader records the line starts; lines are
// read back on demand.
#include "PreviewLineIndex.h"

void PreviewLineIndex::clear()
{
    reader.close();
    path.clear();
    starts.clear();
    starts.shrink_to_fit();
    size = 0;
}

bool PreviewLineIndex::build(const QString& fileName, QString* error)
{
    clear();
    if (!reader.open(fileName)) {
        if (error)
            *error = reader.errorString();
        return false;
    }
    path = fileName;
    size = reader.size();

    // A guess of 40 bytes a line saves most of the regrowth on typical files;
    // the vector still grows geometrically past it.
    starts.reserve(size_t(qMin<qint64>(size / 40 + 16, 1 << 24)));
    while (!reader.atEnd()) {
        starts.push_back(reader.pos());
        reader.skipLine();
    }
    if (reader.failed()) {
        if (error)
            *error = reader.errorString();
        clear();
        return false;
    }
    if (!starts.empty())
        starts.push_back(reader.pos()); // the end of the last line
    starts.shrink_to_fit();
    return true;
}

QString PreviewLineIndex::line(qint64 i) const
{
    QString text;
    if (i < 0 || i >= lineCount() || !reader.seek(starts[size_t(i)]))
        return {};
    reader.readLine(text);
    return text;
}

QByteArray PreviewLineIndex::lineBytes(qint64 i) const
{
    QString text;
    if (i < 0 || i >= lineCount() || !reader.seek(starts[size_t(i)]) || !reader.readLine(text))
        return {};
    return reader.rawLine();
}
