// PlotLegendLines: the lines of the legend window.
#include "results/graphs/PlotLegendLines.h"

#include "results/graphs/GraphRecord.h"

namespace PlotLegend {

QStringList Lines(const GraphRecord& graph)
{
    QStringList lines;
    for (int i = 0; i < graph.TickCount; ++i)
        lines << QString::number(i + 1) + QStringLiteral(".\t") + graph.TickLabels.value(i);
    return lines;
}

} // namespace PlotLegend
