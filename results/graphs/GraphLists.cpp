// GraphLists: group lines of a graph index.
#include "results/graphs/GraphLists.h"

#include "results/graphs/GraphIndex.h"

namespace plotbase {

// The index is read from 1 to count(). A group is a run of consecutive captions that are exactly
// equal, and store then merges the runs into lines without regard to case. For example, the
// captions A, A, B, a give A with 2 graphs and then B with 1. The final run a then overwrites A's
// counts with 1.
QList<GraphGroupLine> FillGraphList(const GraphIndex& index)
{
    QList<GraphGroupLine> lines;
    if (index.count() < 1)
        return lines;
    auto store = [&lines](const QString& caption, const GraphGroupCounts& counts) {
        for (GraphGroupLine& line : lines)
            if (line.Caption.compare(caption, Qt::CaseInsensitive) == 0) {
                line.Graphs = counts.Graphs;
                line.Significant = counts.Significant;
                return;
            }
        lines.append({caption, counts.Graphs, counts.Significant});
    };
    // Starting from the first caption means the first step finds no change and stores no empty
    // group.
    QString previous = index.majorCaption(1);
    GraphGroupCounts counter;
    for (int i = 1; i <= index.count(); ++i) {
        const QString& caption = index.majorCaption(i);
        if (caption != previous) {
            store(previous, counter);
            previous = caption;
            counter = GraphGroupCounts();
        }
        ++counter.Graphs;
        if (index.status(i) == 1)
            ++counter.Significant;
    }
    // The last run is followed by no change, so it is stored here.
    store(previous, counter);
    return lines;
}

void BuildPrintGraphList(
    const QList<GraphGroupLine>& lines, QList<QList<GraphGroupCounts>>& groups, int page)
{
    if (lines.isEmpty())
        return;
    if (groups.size() <= page)
        groups.resize(page + 1);
    QList<GraphGroupCounts>& counts = groups[page];
    if (counts.size() < lines.size())
        counts.resize(lines.size());
    // Entries of counts past the lines' number keep their earlier values, because counts never
    // shrinks.
    for (qsizetype i = 0; i < lines.size(); ++i)
        counts[i] = {lines[i].Graphs, lines[i].Significant};
}

} // namespace plotbase
