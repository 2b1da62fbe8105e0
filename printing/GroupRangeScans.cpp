// GroupRangeScans: time and value ranges of a group of graphs.
#include "printing/GroupRangeScans.h"

#include "results/graphs/AxisScaling.h"
#include "results/graphs/GraphFile.h"
#include "results/graphs/GraphFileCursor.h"
#include "results/graphs/GraphIndex.h"

#include <algorithm>
#include <string_view>

namespace Plotsprt {

namespace {

using GraphText::mid;
using GraphText::trim;

// Reads lines of one record and names the line of a failure.
class Lines {
public:
    // Owns a cursor from the record's start and keeps data and start, so fail can report a line
    // number in the whole file.
    Lines(const GraphFile& file, qint64 position)
        : cursor(file.data(), file.size(), position),
          path(file.path()),
          start(position),
          data(file.data())
    {
    }
    // Works on a copy of a caller's cursor; with no data kept, fail counts lines from 1.
    Lines(GraphFileCursor& shared, const QString& path)
        : cursor(shared), path(path), borrowed(&shared)
    {
    }
    // Writes the copy's position back even while a failure unwinds, so the caller goes on from the
    // first unread line.
    ~Lines()
    {
        if (borrowed)
            *borrowed = cursor;
    }

    std::string_view next(const char* what)
    {
        const std::optional<std::string_view> line = cursor.next();
        if (!line)
            fail(what);
        return *line;
    }
    int count(const char* what)
    {
        // A count sits in columns 1 to 12 of its own line; an unreadable or negative count fails
        // instead of becoming a loop bound.
        const std::optional<qint32> n = GraphText::integer(mid(next(what), 1, 12));
        if (!n || *n < 0)
            fail(what);
        return *n;
    }
    double number(std::string_view text, const char* what)
    {
        const std::optional<double> v = GraphText::number(text);
        if (!v)
            fail(what);
        return *v;
    }
    void skip(qint64 n, const char* what)
    {
        if (!cursor.skip(n))
            fail(what);
    }
    [[noreturn]] void fail(const char* what)
    {
        const qint64 first = data ? GraphFileCursor::lineNumberAt(data, start) : 1;
        throw GraphFileError {path, first + cursor.failureLine() - 1, QString::fromLatin1(what)};
    }

private:
    GraphFileCursor cursor;
    QString path;
    qint64 start = 0;
    const char* data = nullptr;
    GraphFileCursor* borrowed = nullptr;
};

[[nodiscard]] bool same(std::string_view text, const char* word)
{
    return QString::fromUtf8(trim(text)).compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

[[nodiscard]] bool counts(const GraphIndex& index, int graph, bool includeAll)
{
    return includeAll || index.row(graph).Status == 1;
}

} // namespace

void PrescanTimeRange(const GraphFile& file, const GraphIndex& index, const QList<int>& group,
    bool includeAll, const QDate& today, float& xMin, float& xMax)
{
    // Any real x replaces these sentinels; if both are unchanged afterwards, no point was read
    // from any counted graph.
    xMin = 10000;
    xMax = -10000;
    float labelMin = 10000, labelMax = -10000;
    for (int g : group) {
        if (!counts(index, g, includeAll))
            continue;
        Lines lines(file, index.row(g).Position);
        lines.skip(3, "the status and title lines");
        const int n = lines.count("a series count line");
        // A graph with any LOCATION series adds neither labels nor points, though all its series
        // lines are read first.
        bool location = false;
        for (int i = 0; i < n; ++i)
            location = same(lines.next("a series line"), "LOCATION") || location;
        if (location)
            continue;
        lines.skip(1, "the value-axis title");
        lines.skip(lines.count("a value-label count"), "the value labels");
        const int p = lines.count("a time-label count");
        // Time labels take 2 × p lines; lines that are not numbers are passed over rather than
        // failing.
        for (int i = 0; i < 2 * p; ++i) {
            const std::optional<double> label = GraphText::number(lines.next("a time label"));
            if (label) {
                labelMin = std::min(labelMin, float(*label));
                labelMax = std::max(labelMax, float(*label));
            }
        }
        const int q = lines.count("a point count");
        // Every point line must hold a number in columns 1 to 15, or the scan fails.
        for (int i = 0; i < 2 * q; ++i) {
            const float x = float(lines.number(
                mid(lines.next("a point line"), 1, 15), "a point line with x in columns 1 to 15"));
            xMin = std::min(xMin, x);
            xMax = std::max(xMax, x);
        }
    }
    // With no points, the labels give the range plus one at the top: labels 1990 to 2000 give 1990
    // to 2001.
    if (xMin == 10000 && xMax == -10000) {
        xMin = labelMin;
        xMax = labelMax + 1;
    }
    // A negative top, including the -9999 left when nothing was found, becomes the year after
    // today's.
    if (xMax < 0)
        xMax = float(today.year() + 1);
    // After that fallback, with Y as today's year, the xMin of 10000 against a top of Y + 1
    // becomes Y.
    if (xMin > xMax)
        xMin = xMax - 1;
}

GroupValueRange PrescanValueRange(const GraphFile& file, const GraphIndex& index,
    const QList<int>& group, bool showUserLimit, bool includeAll)
{
    GroupValueRange range;
    // The first factor-times-top readings replace these starting values; found records whether any
    // did.
    range.YMin = 1.0e9f;
    range.YMax = 0;
    bool found = false;
    double bestTop = 0;
    // These flags are shared by the whole group, so an entry set by one graph stays set unless a
    // later graph's series line of that number rewrites it.
    QList<bool> seriesFlags(10, false);
    for (int g : group) {
        if (!counts(index, g, includeAll))
            continue;
        GraphFileCursor cursor(file.data(), file.size(), index.row(g).Position);
        bool averaging = false;
        int k = 0;
        QList<QString> labels;
        {
            // When this block ends, the reader writes its position back, so AdjustPrintScale
            // starts on the time-label count line.
            Lines lines(cursor, file.path());
            lines.skip(3, "the status and title lines");
            const int n = lines.count("a series count line");
            for (int i = 0; i < n; ++i) {
                const std::string_view line = lines.next("a series line");
                if (same(line, "AVERAGE")) {
                    averaging = true;
                    continue;
                }
                // Series number in columns 17 to 20, flag in 25 to 28; an unreadable or negative
                // number sets nothing, and the list grows to fit large numbers.
                const std::optional<qint32> s = GraphText::integer(trim(mid(line, 17, 4)));
                if (!s || *s < 0)
                    continue;
                if (*s >= seriesFlags.size())
                    seriesFlags.resize(*s + 1, false);
                const std::optional<double> flag = GraphText::number(trim(mid(line, 25, 4)));
                seriesFlags[*s] = flag && *flag != 0;
            }
            lines.skip(1, "the value-axis title");
            k = lines.count("a value-label count");
            for (int i = 0; i < k; ++i)
                labels << QString::fromUtf8(trim(lines.next("a value label")));
        }
        const PrintScale scale
            = AdjustPrintScale(cursor, file.path(), averaging, showUserLimit, seriesFlags);
        // Taken before rescaling; a top of 50 with MaxFactor 1.2 gives YMax 60.
        const float top = labels.isEmpty() ? 0.0f : labels.first().toFloat();
        if (scale.MaxFactor > 1 || averaging)
            plotbase::RescaleValueLabels(k, labels, scale.MaxFactor);
        // A MaxFactor of -1 or a MinFactor of 2 is passed over as giving no range.
        if (scale.MaxFactor != -1 && scale.MaxFactor * top > range.YMax) {
            range.YMax = scale.MaxFactor * top;
            found = true;
        }
        if (scale.MinFactor != 2 && scale.MinFactor * top < range.YMin) {
            range.YMin = scale.MinFactor * top;
            found = true;
        }
        range.HasNonPositive = range.HasNonPositive || scale.NonPositive;
        // Read after the rescale call; the graph with the largest first label supplies the kept
        // labels and count.
        const double newTop = labels.isEmpty() ? 0 : labels.first().toDouble();
        if (newTop > bestTop) {
            bestTop = newTop;
            range.Count = k;
            range.Labels = labels.mid(0, k);
        }
    }
    if (!found) {
        range.YMin = 0;
        range.YMax = 1;
    }
    return range;
}

PrintScale AdjustPrintScale(GraphFileCursor& cursor, const QString& path, bool averaging,
    bool showUserLimit, const QList<bool>& seriesFlags)
{
    Lines lines(cursor, path);
    PrintScale scale;
    // Time labels take two lines each and are only skipped; the cursor must stand on their count
    // line.
    lines.skip(2 * qint64(lines.count("a time-label count")), "the time labels");
    const int q = lines.count("a point count");
    bool codeTwo = false;
    bool secondPositive = false, secondNonPositive = false;
    // The point lines form two blocks of q lines, one block read per pass.
    for (int pass = 1; pass <= 2; ++pass) {
        double previousX = -1;
        double sum = 0;
        int counted = 0;
        // Closes a group: its mean raises MaxFactor and, if positive, lowers MinFactor; a group
        // with nothing counted is dropped.
        const auto close = [&] {
            if (counted == 0)
                return;
            const float mean = float(sum / counted);
            scale.MaxFactor = std::max(scale.MaxFactor, mean);
            if (mean > 0) {
                scale.MinFactor = std::min(scale.MinFactor, mean);
                if (pass == 2)
                    secondPositive = true;
            } else if (pass == 1) {
                scale.NonPositive = true;
            } else {
                secondNonPositive = true;
            }
            sum = 0;
            counted = 0;
        };
        for (int i = 0; i < q; ++i) {
            const std::string_view line = lines.next("a point line");
            const double x
                = lines.number(mid(line, 1, 15), "a point line with x in columns 1 to 15");
            const double y
                = lines.number(mid(line, 16, 15), "a point line with y in columns 16 to 30");
            const std::optional<qint32> code = GraphText::integer(trim(mid(line, 31)));
            if (!code)
                lines.fail("a point line with its series number from column 31");
            codeTwo = codeTwo || *code == 2;
            // Without averaging, each point is its own group; with averaging, consecutive points
            // sharing x form one group, so y 2 and 4 at x 5 give a mean of 3.
            if (!averaging || x != previousX)
                close();
            previousX = x;
            // Points of flagged series are left out of averaged means; codes outside the flag list
            // count as unflagged.
            const bool flagged
                = averaging && *code >= 0 && *code < seriesFlags.size() && seriesFlags.at(*code);
            if (!flagged) {
                sum += y;
                ++counted;
            }
        }
        close();
    }
    // Pass 1 marks NonPositive on any non-positive mean, but pass 2 marks it only when it also had
    // a positive mean.
    if (secondPositive && secondNonPositive)
        scale.NonPositive = true;

    // The limit block: unlabelled lines fill slots 1 to 4, a non-detect marker
    // goes to the non-detect line, any other labelled line is the user limit.
    struct Pair {
        float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    };
    Pair limit[5], user, nonDetect;
    const auto pair = [&lines](QString& label) {
        Pair p;
        const std::string_view a = lines.next("a limit line");
        p.x1 = float(lines.number(mid(a, 1, 15), "a limit line with x in columns 1 to 15"));
        p.y1 = float(lines.number(mid(a, 16, 15), "a limit line with y in columns 16 to 30"));
        const QString first = QString::fromUtf8(trim(mid(a, 31)));
        const std::string_view b = lines.next("the second end of a limit line");
        p.x2 = float(lines.number(mid(b, 1, 15), "a limit line with x in columns 1 to 15"));
        p.y2 = float(lines.number(mid(b, 16, 15), "a limit line with y in columns 16 to 30"));
        label = (first + QLatin1Char(' ') + QString::fromUtf8(trim(mid(b, 31)))).trimmed();
        return p;
    };
    // The last of the r pairs is the background period, so r must be at least 1 and only r - 1
    // pairs are sorted.
    const int r = lines.count("a limit-line count");
    if (r < 1)
        lines.fail("a limit-line count of 1 or more");
    int slot = 1;
    // Slot 0 is never filled, and unlabelled pairs after the fourth are dropped; a later
    // non-detect or user pair replaces an earlier one.
    for (int i = 0; i < r - 1; ++i) {
        QString label;
        const Pair p = pair(label);
        if (label.isEmpty()) {
            if (slot <= 4)
                limit[slot++] = p;
        } else if (label.startsWith(QLatin1String("~~medND~~"))
            || label.startsWith(QLatin1String("~~manND~~"))) {
            nonDetect = p;
        } else {
            user = p;
        }
    }
    QString ignored;
    pair(ignored); // the background period

    for (float v : {limit[1].y1, limit[1].y2})
        scale.MaxFactor = std::max(scale.MaxFactor, v);
    // Slot 2 raises the top only when its ends differ in x, but its positive y values still lower
    // MinFactor below.
    if (limit[2].x1 != limit[2].x2)
        for (float v : {limit[2].y1, limit[2].y2})
            scale.MaxFactor = std::max(scale.MaxFactor, v);
    if (showUserLimit)
        for (float v : {user.y1, user.y2})
            scale.MaxFactor = std::max(scale.MaxFactor, v);
    // The non-detect line counts only when its second x is above 0 and some point had code 2; a y
    // of 0 marks NonPositive, and a negative y is ignored.
    if (nonDetect.x2 > 0 && codeTwo) {
        for (float v : {nonDetect.y1, nonDetect.y2}) {
            if (v > 0) {
                scale.MaxFactor = std::max(scale.MaxFactor, v);
                scale.MinFactor = std::min(scale.MinFactor, v);
            } else if (v == 0) {
                scale.NonPositive = true;
            }
        }
    }
    QList<float> lows {limit[1].y1, limit[1].y2, limit[2].y1, limit[2].y2};
    if (showUserLimit)
        lows << user.y1 << user.y2;
    for (float v : lows)
        if (v > 0)
            scale.MinFactor = std::min(scale.MinFactor, v);
    return scale;
}

} // namespace Plotsprt
