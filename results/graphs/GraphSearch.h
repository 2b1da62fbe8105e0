// GraphSearch: every step from graph to graph in the graph viewer: one graph
// or one group forward or back, or the nearest graph, among all graphs or the
// significant ones (status 1) only. A group is a run of graphs whose major
// captions are equal without regard to case. Graph numbers run from 1 to the
// index's count; 0 means none.
#pragma once

#include <QString>

struct GraphIndex;

namespace MainPlot {

enum SearchDirection { NextGraph = 1, PreviousGraph = 2, NearestGraph = 3 };
enum SearchLevel { GroupLevel = 1, ItemLevel = 2 };

// The graph a step from current leads to, or 0 (an empty index, an unknown
// direction or level, or no graph that qualifies). current may be 0 to count.
//   All graphs, item: next stays at the last graph, previous at the first.
//   All graphs, group: next gives the first graph of the following group (the
//   last graph when there is none); previous the first of the current group,
//   or of the group before from a group's first graph.
//   Significant only: the next or previous significant graph (current itself
//   when it is significant and none lies beyond); nearest the closer of the
//   two, ties to the previous; group steps land on significant graphs of
//   another group.
[[nodiscard]] int FindGraph(
    int direction, int level, bool failuresOnly, int current, const GraphIndex& index);

// "major / minor" with every "&" doubled so that it shows literally.
[[nodiscard]] QString PositionText(const QString& major, const QString& minor);

} // namespace MainPlot
