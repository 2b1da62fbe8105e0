// GraphIndex: one pass over a mapped graph file.
#include "GraphIndex.h"

#include "GraphCaptions.h"
#include "GraphFile.h"
#include "GraphFileCursor.h"

namespace {

QString text(std::string_view bytes)
{
    return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
}

bool isLocationLine(std::string_view line)
{
    const std::string_view t = GraphText::trim(line);
    return t.size() == 8
        && QLatin1String(t.data(), 8).compare(QLatin1String("LOCATION"), Qt::CaseInsensitive) == 0;
}

// The sort order in the last two characters of a 9-character stamp.
int stampSortOrder(std::string_view stamp)
{
    const std::string_view t = GraphText::trim(stamp);
    if (t.size() < 9)
        return 0;
    const std::optional<qint32> order = GraphText::integer(t.substr(7, 2));
    return order ? *order : 0;
}

} // namespace

std::optional<GraphFileError> BuildGraphIndex(const QString& path, GraphIndex& index, int& count)
{
    GraphFile file;
    if (std::optional<GraphFileError> error = file.open(path))
        return error;

    GraphFileCursor cursor(file.data(), file.size());
    GraphIndex built;
    // A file that changed while it was read fails as such, whatever its
    // lines looked like.
    auto fail = [&](const char* expected) {
        return file.changed().value_or(
            GraphFileError {path, cursor.failureLine(), QString::fromLatin1(expected)});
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
    if (!stamp)
        return fail("the result-file stamp");
    built.SortOrder = stampSortOrder(*stamp);

    while (!cursor.atEnd()) {
        GraphIndexRow row;
        row.Position = cursor.position();
        const std::optional<qint32> status = GraphText::status(*cursor.next());
        if (!status)
            return fail("a status number");
        row.Status = *status;
        const auto title = cursor.next();
        const auto subtitle = title ? cursor.next() : std::nullopt;
        if (!subtitle)
            return fail("two title lines");
        row.Title = text(GraphText::trim(*title));
        row.Subtitle = text(GraphText::trim(*subtitle));

        const std::optional<qint32> n = countLine(firstTwelve);
        if (!n)
            return fail("a series count in columns 1 to 12");
        bool location = false;
        for (qint32 i = 0; i < *n; ++i) {
            const auto line = cursor.next();
            if (!line)
                return fail("a series line");
            location = location || isLocationLine(*line);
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
        row.LocationCount = location ? *p : 0;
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

        row.MajorCaption = plotbase::GraphCaption(1, row.Title, row.Subtitle, built.SortOrder);
        row.MinorCaption = plotbase::GraphCaption(2, row.Title, row.Subtitle, built.SortOrder);
        built.Rows.append(std::move(row));
    }
    if (std::optional<GraphFileError> error = file.changed())
        return error;
    index = std::move(built);
    count = index.count();
    return std::nullopt;
}
