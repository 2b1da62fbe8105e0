// MainPlot: the modes the result windows share. Each result window keeps the
// sort order of its own result stamp. The earlier product's standards and
// water-level modes are never switched on in this program: they stay constant
// 0, and the branches that test them are kept only where a graph file of the
// earlier product would reach them.
#pragma once

namespace MainPlot {

// Comparison-to-standards mode of the earlier product: always 0.
inline constexpr int StandardsMode = 0;
// Water-level mode of the earlier product: always 0.
inline constexpr int WaterLevelMode = 0;

} // namespace MainPlot
