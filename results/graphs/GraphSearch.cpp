// GraphSearch: stepping between the graphs of an index.
#include "results/graphs/GraphSearch.h"

#include "app/StringUtils.h"
#include "results/graphs/GraphIndex.h"

#include <cstdlib>

namespace MainPlot {

namespace {

// Built afresh for each FindGraph call, so the count captured at construction matches the index
// for the whole search; the index must outlive the object.
class Search {
public:
    explicit Search(const GraphIndex& index) : m_index(index), m_n(index.count()) { }

    // The level is checked here; an unknown direction falls through to the helpers' default cases
    // and also gives 0.
    int find(int direction, int level, bool failuresOnly, int current) const
    {
        if (m_n == 0)
            return 0;
        if (level != ItemLevel && level != GroupLevel)
            return 0;
        if (failuresOnly)
            return level == ItemLevel ? significantItem(direction, current)
                                      : significantGroup(direction, current);
        return level == ItemLevel ? item(direction, current) : group(direction, current);
    }

private:
    // The range check comes before the status read, so a number outside 1..count never reaches the
    // index.
    bool significant(int i) const { return i >= 1 && i <= m_n && m_index.status(i) == 1; }
    // Captions such as "Site A" and "site a" put two graphs in the same group.
    bool sameGroup(int a, int b) const
    {
        return m_index.majorCaption(a).compare(m_index.majorCaption(b), Qt::CaseInsensitive) == 0;
    }

    // With a count of 5: next from 3 gives 4, from 5 stays 5, from 0 gives 1 and from 6 gives 0;
    // previous from 1 stays 1, from 0 gives 0 and from 6 gives 5.
    int item(int direction, int c) const
    {
        switch (direction) {
        case NextGraph:
            return c > m_n ? 0 : c == m_n ? m_n : c < 1 ? 1 : c + 1;
        case PreviousGraph:
            return c > m_n ? m_n : c < 1 ? 0 : c == 1 ? 1 : c - 1;
        case NearestGraph:
            return c > m_n ? m_n : c < 1 ? 1 : c;
        default:
            return 0;
        }
    }

    // With major captions A A B B: next from 1 gives 3; next from 3 finds no later group and gives
    // the last graph, 4.
    int group(int direction, int c) const
    {
        switch (direction) {
        case NextGraph:
            if (c > m_n)
                return 0;
            if (c < 1)
                return 1;
            for (int i = c + 1; i <= m_n; ++i)
                if (!sameGroup(i, c))
                    return i;
            return m_n;
        case PreviousGraph: {
            if (c > m_n)
                return m_n;
            if (c < 1)
                return 0;
            if (c == 1)
                return 1;
            if (!sameGroup(c - 1, c))
                --c; // from a group's first graph to the group before
            // Scans back to the first graph whose caption differs from graph c and returns the
            // graph after it. With A A B B, previous from 4 gives 3, and from 3 c moves to 2, so
            // the result is 1.
            for (int i = c; i >= 1; --i)
                if (!sameGroup(i, c))
                    return i + 1;
            return 1;
        }
        case NearestGraph:
            return item(NearestGraph, c);
        default:
            return 0;
        }
    }

    // fallback keeps c itself when it is significant and nothing lies beyond it. A c of 0 or below
    // starts the scan at 1; a c above the count gives 0.
    int significantItem(int direction, int c) const
    {
        switch (direction) {
        case NextGraph: {
            int start = c, fallback = 0;
            if (c < 0)
                start = 0;
            else if (c > m_n)
                return 0;
            else
                fallback = significant(c) ? c : 0;
            for (int i = start + 1; i <= m_n; ++i)
                if (significant(i))
                    return i;
            return fallback;
        }
        case PreviousGraph: {
            int start = c, fallback = 0;
            // A c above the count starts the backward scan at the last graph.
            if (c > m_n)
                start = m_n + 1;
            else if (c < 1)
                return 0;
            else
                fallback = significant(c) ? c : 0;
            for (int i = start - 1; i >= 1; --i)
                if (significant(i))
                    return i;
            return fallback;
        }
        // With significant graphs 2 and 6: from 4 the distances tie at 2, so 2 is returned; from
        // 5, graph 6 is 1 away against 3, so 6 is returned.
        case NearestGraph: {
            if (c >= 1 && c <= m_n && significant(c))
                return c;
            const int next = significantItem(NextGraph, c);
            const int previous = significantItem(PreviousGraph, c);
            if (next == 0)
                return previous;
            if (previous == 0)
                return next;
            return std::abs(c - next) < std::abs(c - previous) ? next : previous;
        }
        default:
            return 0;
        }
    }

    // Takes the next significant graph; when it still lies in c's group, the result jumps to g,
    // the first graph of the following group. g is returned when its status is non-zero; otherwise
    // the first significant graph after g is returned, or else the last one before it.
    int significantGroup(int direction, int c) const
    {
        switch (direction) {
        case NextGraph: {
            const int next = significantItem(NextGraph, c);
            if (next == 0 || next == c)
                return next;
            const int g = group(NextGraph, c);
            if (g == 0)
                return 0;
            if (next >= g)
                return next;
            if (m_index.status(g) != 0)
                return g;
            const int r = significantItem(NextGraph, g);
            return r != 0 ? r : significantItem(PreviousGraph, g);
        }
        case PreviousGraph: {
            const int previous = significantItem(PreviousGraph, c);
            if (previous == 0 || previous == c)
                return previous;
            int g = group(PreviousGraph, c);
            if (g == 0)
                return 0;
            // When the previous significant graph lies before g, g becomes the first graph of that
            // graph's group; the result is then the first significant graph at or after g.
            if (previous < g)
                g = group(PreviousGraph, previous + 1);
            if (g == previous)
                return previous;
            return significantItem(NextGraph, g - 1);
        }
        // A forward group step is tried first; the backward step is used only when it gives 0.
        case NearestGraph: {
            const int next = significantGroup(NextGraph, c);
            return next != 0 ? next : significantGroup(PreviousGraph, c);
        }
        default:
            return 0;
        }
    }

    const GraphIndex& m_index;
    int m_n;
};

} // namespace

// A new Search is built for every call, so nothing carries over between calls.
int FindGraph(int direction, int level, bool failuresOnly, int current, const GraphIndex& index)
{
    return Search(index).find(direction, level, failuresOnly, current);
}

// "R&D" and "Q1" give "R&&D / Q1".
QString PositionText(const QString& major, const QString& minor)
{
    return StringUtils::EscapeAmpersands(major) + QStringLiteral(" / ")
        + StringUtils::EscapeAmpersands(minor);
}

} // namespace MainPlot
