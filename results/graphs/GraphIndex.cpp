// GraphIndex: one pass over a mapped graph file.
#include "results/graphs/GraphIndex.h"

#include "app/File.h"
#include "results/graphs/GraphCaptions.h"
#include "results/graphs/GraphFile.h"
#include "results/graphs/GraphFileCursor.h"

#include <cstring>
#include <string>
#include <unordered_map>

namespace {

// The sort order of the stamp line, read as the graph window reads it (an
// older stamp without signature included); 0 for a line that is no stamp.
[[nodiscard]] int stampSortOrder(std::string_view stamp)
{
    const std::optional<File::StampRead> read
        = File::ReadStamp(QString::fromUtf8(stamp.data(), qsizetype(stamp.size())));
    return read ? read->sortOrder : 0;
}

// Hashes text bytes, so a title line is looked up without making a string of it.
struct BytesHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view bytes) const
    {
        return std::hash<std::string_view>()(bytes);
    }
};

} // namespace

GraphIndexRow GraphIndex::row(int graph) const
{
    const CompactRow& r = at(graph);
    return {r.position, r.status, text(r.title), text(r.subtitle), r.locationCount, text(r.major),
        text(r.minor)};
}

std::vector<GraphIndex::CompactRow>& GraphIndex::rowsToChange()
{
    if (m_rows.use_count() > 1)
        m_rows = std::make_shared<std::vector<CompactRow>>(*m_rows);
    return *m_rows;
}

std::vector<QString>& GraphIndex::textsToChange()
{
    if (m_texts.use_count() > 1)
        m_texts = std::make_shared<std::vector<QString>>(*m_texts);
    return *m_texts;
}

void GraphIndex::append(const GraphIndexRow& row)
{
    std::vector<QString>& texts = textsToChange();
    if (!m_numbers || m_numbers.use_count() > 1) {
        auto numbers = std::make_shared<QHash<QString, qint32>>();
        for (std::size_t i = 0; i < texts.size(); ++i)
            numbers->insert(texts[i], qint32(i));
        m_numbers = std::move(numbers);
    }
    const auto number = [&](const QString& t) {
        const auto found = m_numbers->constFind(t);
        if (found != m_numbers->constEnd())
            return found.value();
        texts.push_back(t);
        m_numbers->insert(t, qint32(texts.size() - 1));
        return qint32(texts.size() - 1);
    };
    CompactRow r;
    r.position = row.Position;
    r.status = row.Status;
    r.locationCount = row.LocationCount;
    r.title = number(row.Title);
    r.subtitle = number(row.Subtitle);
    r.major = number(row.MajorCaption);
    r.minor = number(row.MinorCaption);
    rowsToChange().push_back(r);
}

bool GraphIndex::assign(std::vector<CompactRow> rows, std::vector<QString> texts, int sortOrder)
{
    if (rows.empty() || texts.empty() || !texts.front().isEmpty())
        return false;
    const auto known = [&](qint32 n) { return n >= 0 && std::size_t(n) < texts.size(); };
    for (const CompactRow& r : rows)
        if (!known(r.title) || !known(r.subtitle) || !known(r.major) || !known(r.minor))
            return false;
    m_rows = std::make_shared<std::vector<CompactRow>>(std::move(rows));
    m_texts = std::make_shared<std::vector<QString>>(std::move(texts));
    m_numbers.reset();
    SortOrder = sortOrder;
    return true;
}

// Gives each distinct title line its number in the index's texts, and each title the
// numbers of its captions: a list caption is made from one title line alone (the first
// or the second, by part and sort order), so it is made once for each distinct line.
class GraphIndexBuilder {
public:
    GraphIndexBuilder(GraphIndex& index, int sortOrder) : m_index(index), m_sortOrder(sortOrder)
    {
        m_index.SortOrder = sortOrder;
    }

    qint32 textOf(std::string_view line)
    {
        const auto found = m_lines.find(line);
        if (found != m_lines.end())
            return found->second;
        const qint32 number = add(QString::fromUtf8(line.data(), qsizetype(line.size())));
        m_lines.emplace(std::string(line), number);
        return number;
    }

    // The caption of `part` for a row of these title numbers.
    qint32 caption(int part, qint32 title, qint32 subtitle)
    {
        const bool fromTitle = (part == 1) == (m_sortOrder == 0);
        std::vector<qint32>& made = fromTitle ? m_fromTitle : m_fromSubtitle;
        const qint32 key = fromTitle ? title : subtitle;
        if (std::size_t(key) >= made.size())
            made.resize(std::size_t(key) + 1, -1);
        if (made[std::size_t(key)] < 0) {
            const std::vector<QString>& texts = *m_index.m_texts;
            made[std::size_t(key)] = number(plotbase::GraphCaption(
                part, texts[std::size_t(title)], texts[std::size_t(subtitle)], m_sortOrder));
        }
        return made[std::size_t(key)];
    }

    void add(const GraphIndex::CompactRow& row) { m_index.m_rows->push_back(row); }

private:
    qint32 add(const QString& text)
    {
        m_index.m_texts->push_back(text);
        return qint32(m_index.m_texts->size() - 1);
    }
    // A caption's number: the number of an equal title line when there is one.
    qint32 number(const QString& text)
    {
        const QByteArray bytes = text.toUtf8();
        const std::string_view key(bytes.constData(), std::size_t(bytes.size()));
        const auto found = m_lines.find(key);
        if (found != m_lines.end())
            return found->second;
        const qint32 n = add(text);
        m_lines.emplace(std::string(key), n);
        return n;
    }

    GraphIndex& m_index;
    int m_sortOrder;
    std::unordered_map<std::string, qint32, BytesHash, std::equal_to<>> m_lines {{"", 0}};
    std::vector<qint32> m_fromTitle;    // caption number by title number, -1 not yet made
    std::vector<qint32> m_fromSubtitle; // the same by subtitle number
};

GraphIndexRecorder::GraphIndexRecorder(std::string_view stampLine)
    : m_builder(std::make_unique<GraphIndexBuilder>(m_index, stampSortOrder(stampLine)))
{
}

GraphIndexRecorder::~GraphIndexRecorder() = default;

void GraphIndexRecorder::add(qint64 position, qint32 status, std::string_view titleLine,
    std::string_view subtitleLine, qint32 locationCount)
{
    GraphIndex::CompactRow row;
    row.position = position;
    row.status = status;
    row.locationCount = locationCount;
    row.title = textOf(GraphText::trim(titleLine), m_lastTitle, m_lastTitleNumber);
    row.subtitle = textOf(GraphText::trim(subtitleLine), m_lastSubtitle, m_lastSubtitleNumber);
    row.major = m_builder->caption(1, row.title, row.subtitle);
    row.minor = m_builder->caption(2, row.title, row.subtitle);
    m_builder->add(row);
}

qint32 GraphIndexRecorder::textOf(std::string_view line, std::string& last, qint32& lastNumber)
{
    if (lastNumber >= 0 && line == last)
        return lastNumber;
    last.assign(line);
    lastNumber = m_builder->textOf(line);
    return lastNumber;
}

GraphIndex GraphIndexRecorder::take()
{
    m_builder.reset();
    return std::move(m_index);
}

bool GraphIndexRecorder::IsLocationLine(std::string_view line)
{
    const std::string_view t = GraphText::trim(line);
    return t.size() == 8
        && QLatin1String(t.data(), 8).compare(QLatin1String("LOCATION"), Qt::CaseInsensitive) == 0;
}

std::optional<GraphFileError> BuildGraphIndex(const QString& path, GraphIndex& index, int& count)
{
    return BuildGraphIndex(path, index, count, {});
}

std::optional<GraphFileError> BuildGraphIndex(
    const QString& path, GraphIndex& index, int& count, const GraphWalkStep& walked)
{
    GraphFile file;
    if (std::optional<GraphFileError> error = file.open(path))
        return error;
    GraphIndex built;
    int builtCount = 0;
    const std::optional<GraphFileError> error
        = BuildGraphIndex(path, file.data(), file.size(), built, builtCount, walked);
    // A file that changed while it was read fails as such, whatever its lines
    // looked like.
    if (std::optional<GraphFileError> changed = file.changed())
        return changed;
    if (error)
        return error;
    index = std::move(built);
    count = builtCount;
    return std::nullopt;
}

std::optional<GraphFileError> BuildGraphIndex(const QString& path, const char* data, qint64 size,
    GraphIndex& index, int& count, const GraphWalkStep& walked)
{
    // A file cut inside its last line is cut, not a file with fewer records.
    GraphFileCursor cursor(data, size, 0, GraphFileCursor::LastLine::Cut);
    int records = 0; // the records read whole
    auto fail = [&](const char* expected) {
        // A line the file ends before (or inside) is cut off: the records before it are
        // whole. A whole last line that is not as expected is a fault like any other.
        return GraphFileError {path, cursor.failureLine(), QString::fromLatin1(expected),
            cursor.endMet(), cursor.pastEnd() ? records : -1};
    };
    // Reads a count line: a whole number of 0 or more.
    auto countLine = [&](std::string_view (*field)(std::string_view)) -> std::optional<qint32> {
        const auto line = cursor.next();
        if (!line)
            return std::nullopt;
        const std::optional<qint32> n = GraphText::integer(field(*line));
        return n && *n >= 0 ? n : std::nullopt;
    };
    auto whole = [](std::string_view line) { return line; };
    auto firstTwelve = [](std::string_view line) { return GraphText::mid(line, 1, 12); };

    const auto stamp = cursor.next();
    if (!stamp && size > 0 && !std::memchr(data, '\n', size_t(size))
        && !std::memchr(data, '\r', size_t(size)))
        return GraphFileError {path, 0, File::StampCutShort, true};
    if (!stamp)
        return fail("the result-file stamp");
    GraphIndexRecorder recorder(*stamp);

    while (!cursor.atEnd()) {
        const qint64 position = cursor.position();
        const auto statusLine = cursor.next();
        const std::optional<qint32> status
            = statusLine ? GraphText::status(*statusLine) : std::nullopt;
        if (!status)
            return fail("a status number");
        const auto title = cursor.next();
        const auto subtitle = title ? cursor.next() : std::nullopt;
        if (!subtitle)
            return fail("two title lines");

        const std::optional<qint32> n = countLine(firstTwelve);
        if (!n)
            return fail("a series count in columns 1 to 12");
        bool location = false;
        for (qint32 i = 0; i < *n; ++i) {
            const auto line = cursor.next();
            if (!line)
                return fail("a series line");
            location = location || GraphIndexRecorder::IsLocationLine(*line);
        }
        if (!cursor.skip(1))
            return fail("the value-axis title");
        const std::optional<qint32> k = countLine(whole);
        if (!k)
            return fail("a value-label count");
        if (!cursor.skip(*k))
            return fail("a value label");
        const std::optional<qint32> p = countLine(whole);
        if (!p)
            return fail("a tick count");
        const qint32 locationCount = location ? *p : 0;
        if (!cursor.skip(2 * qint64(*p)))
            return fail("a tick label");
        const std::optional<qint32> q = countLine(whole);
        if (!q)
            return fail("a point count");
        if (!cursor.skip(2 * qint64(*q)))
            return fail("a point line");
        const std::optional<qint32> r = countLine(whole);
        if (!r)
            return fail("a limit-line count");
        if (!cursor.skip(2 * qint64(*r)))
            return fail("a limit line");

        recorder.add(position, *status, *title, *subtitle, locationCount);
        ++records;
        if (walked && !walked(cursor.position(), *status))
            break;
    }
    index = recorder.take();
    count = index.count();
    return std::nullopt;
}
