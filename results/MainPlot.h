// MainPlot: the modes the result windows share. The sort order of the active
// result window is kept in the program state (ProgramState). The earlier
// product's standards and water-level modes are never switched on
// in this program: they stay constant 0, and the branches that test them are
// kept only where a graph file of the earlier product would reach them.
#pragma once

namespace MainPlot {

// Comparison-to-standards mode of the earlier product: always 0.
inline constexpr int StandardsMode = 0;
// Water-level mode of the earlier product: always 0.
inline constexpr int WaterLevelMode = 0;

} // namespace MainPlot
