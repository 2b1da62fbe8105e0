// GraphLists: the graphs of a graph file grouped by their major item (the
// adverse event or the drug that leads the titles under the file's sort order)
// for graph printing: one line per group with its number of graphs and of
// significant graphs (status 1), and the per-page count array printing uses.
#pragma once

#include <QList>
#include <QString>

struct GraphIndex;

namespace plotbase {

struct GraphGroupLine {
    QString Caption;     // the major item
    int Graphs = 0;      // graphs of the group
    int Significant = 0; // of which status 1
};

// One line per group in the order the groups first end. Captions are matched
// to existing lines without regard to case: a group whose caption differs from
// an earlier line's only in case lands on that line and its counts replace
// the line's. An index without graphs gives no lines.
[[nodiscard]] QList<GraphGroupLine> FillGraphList(const GraphIndex& index);

// Counts of one list line on one page.
struct GraphGroupCounts {
    int Graphs = 0;
    int Significant = 0;
};
// Writes the counts of every line under page (groups grows to hold page and
// every line, keeping what it held).
void BuildPrintGraphList(
    const QList<GraphGroupLine>& lines, QList<QList<GraphGroupCounts>>& groups, int page);

} // namespace plotbase
