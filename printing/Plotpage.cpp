// Plotpage: graph page counts.
#include "printing/Plotpage.h"

#include <cmath>

namespace Plotpage {

namespace {

[[nodiscard]] int countOf(const plotbase::GraphGroupCounts& group, bool failuresOnly)
{
    // failuresOnly counts only the group's significant graphs.
    return failuresOnly ? group.Significant : group.Graphs;
}

[[nodiscard]] bool takes(bool allGraphs, const QList<bool>& selected, qsizetype i)
{
    // A group with no mark in selected counts as not chosen.
    return allGraphs || (i < selected.size() && selected.at(i));
}

} // namespace

int CountSelectedGraphs(bool allGraphs, bool failuresOnly, const QList<bool>& selected,
    const QList<plotbase::GraphGroupCounts>& groups)
{
    int total = 0;
    for (qsizetype i = 0; i < groups.size(); ++i)
        if (takes(allGraphs, selected, i))
            total += countOf(groups.at(i), failuresOnly);
    return total;
}

QString CountSelectionPages(bool allGraphs, bool failuresOnly, int copies,
    const QList<bool>& selected, const QList<plotbase::GraphGroupCounts>& groups, bool isolate,
    int graphsPerPage, int across, int down)
{
    // The product is a double, so the division below is not integer division. For example, 7
    // graphs at 4 a page gives ceil(1.75) = 2.
    const double perPage = graphsPerPage != 0 ? graphsPerPage : double(across) * down;
    long long pages = 0;
    // A page size of 0 or less gives 0 pages.
    if (perPage > 0) {
        if (!isolate) {
            pages = (long long)std::ceil(
                CountSelectedGraphs(allGraphs, failuresOnly, selected, groups) / perPage);
        } else {
            // Each group is rounded up on its own. For example, groups of 5 and 1 at 4 a page give
            // 2 + 1 = 3 pages, where 6 together would give 2.
            for (qsizetype i = 0; i < groups.size(); ++i)
                if (takes(allGraphs, selected, i))
                    pages += (long long)std::ceil(countOf(groups.at(i), failuresOnly) / perPage);
        }
    }
    // The page count is multiplied by the number of copies.
    return QString::number(copies * pages);
}

} // namespace Plotpage
