// MainPlot: the values that the result windows share. The table and graph
// windows set the sort order of the active result window when they load,
// refresh or become active; captions, graph lists and graph printing read it.
// The earlier product's standards and water-level modes are never switched on
// in this program: they stay constant 0, and the branches that test them are
// kept only where a graph file of the earlier product would reach them.
#pragma once

namespace MainPlot {

// Sort order of the active result window as its result-file stamp gives it:
// 0 adverse-event major (grouped by adverse event), anything else drug major.
int ActiveSortOrder();
void SetActiveSortOrder(int sortOrder);

// Comparison-to-standards mode of the earlier product: always 0.
inline constexpr int StandardsMode = 0;
// Water-level mode of the earlier product: always 0.
inline constexpr int WaterLevelMode = 0;

} // namespace MainPlot
