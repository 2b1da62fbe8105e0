// PlotLegendLines: the lines of the legend window, which lists the time-axis
// labels of one graph as a numbered legend.
#pragma once

#include <QStringList>

struct GraphRecord;

namespace PlotLegend {

// One line per time-axis label, in axis order: its number from 1, ".", a tab
// and the label as read ("1.\tjan").
[[nodiscard]] QStringList Lines(const GraphRecord& graph);

} // namespace PlotLegend
