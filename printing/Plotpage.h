// Plotpage: how many sheets a graph print job takes, for the page total of the
// print dialog. Groups (one per adverse event or drug) carry their number of
// graphs and of significant graphs; a page holds graphsPerPage graphs, or
// across × down with the custom layout (graphsPerPage 0).
//
// The pages of a group legend, which only a standards mode of the earlier
// product printed, are not counted: that mode is never on here.
#pragma once

#include "results/graphs/GraphLists.h"

#include <QList>
#include <QString>

namespace Plotpage {

// The graphs to print: of every group with allGraphs, else of the selected
// ones (selected[i] for group i; missing marks count as not selected); the
// significant ones only with failuresOnly.
[[nodiscard]] int CountSelectedGraphs(bool allGraphs, bool failuresOnly,
    const QList<bool>& selected, const QList<plotbase::GraphGroupCounts>& groups);

// copies × the pages, as text: the graphs divided by the graphs a page,
// rounded up; with isolate each group's pages are rounded up apart.
[[nodiscard]] QString CountSelectionPages(bool allGraphs, bool failuresOnly, int copies,
    const QList<bool>& selected, const QList<plotbase::GraphGroupCounts>& groups, bool isolate,
    int graphsPerPage, int across, int down);

} // namespace Plotpage
