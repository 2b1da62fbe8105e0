// GraphRecord: kinds and small helpers of the in-memory graph.
#include "results/graphs/GraphRecord.h"

#include "app/StringUtils.h"
#include "engines/common/EngineOutputs.h"

// Assigning a default-constructed line resets the label to empty and all four ends to 0 in one
// step, through the struct's member initialisers.
void ClearLimitLine(GraphLimitLine& line)
{
    line = GraphLimitLine();
}

// Scans the table in order and returns the kind of the first name equal to plotFile without regard
// to case, so "PLOT3.PLT" gives Plot3, while "plot3" without the extension, or any unlisted name,
// gives Other.
GraphKind GraphKindOf(const QString& plotFile)
{
    // The table is built once, on the first call, and is shared by every later call.
    static const struct {
        const char* name;
        GraphKind kind;
    } kinds[] = {
        {EngineOutputs::kIntraGraphFile, GraphKind::Intra},
        {EngineOutputs::kInterGraphFile, GraphKind::Inter},
        {"plot1.plt", GraphKind::Plot1},
        {"plot2.plt", GraphKind::Plot2},
        {"lplot1.plt", GraphKind::LPlot1},
        {"lplot2.plt", GraphKind::LPlot2},
        {"plot3.plt", GraphKind::Plot3},
        {"cplot3.plt", GraphKind::CPlot3},
        {"plot4.plt", GraphKind::Plot4},
        {"cplot4.plt", GraphKind::CPlot4},
        {"plot5.plt", GraphKind::Plot5},
        {"plot6.plt", GraphKind::Plot6},
        {"cplot6.plt", GraphKind::CPlot6},
        {"plot7.plt", GraphKind::Plot7},
        {"cplot7.plt", GraphKind::CPlot7},
        {"lplot7.plt", GraphKind::LPlot7},
        {"plot14.plt", GraphKind::Plot14},
        {"plot15.plt", GraphKind::Plot15},
        {"lplot15.plt", GraphKind::LPlot15},
    };
    for (const auto& k : kinds)
        if (plotFile.compare(QLatin1String(k.name), Qt::CaseInsensitive) == 0)
            return k.kind;
    return GraphKind::Other;
}

// True for exactly Plot1, Plot2, LPlot1 and LPlot2; every other kind, including Other, gives
// false.
bool IsControlChartKind(GraphKind kind)
{
    return kind == GraphKind::Plot1 || kind == GraphKind::Plot2 || kind == GraphKind::LPlot1
        || kind == GraphKind::LPlot2;
}

double GraphRecord::TopLabelValue() const
{
    if (ValueLabels.isEmpty())
        return 0;
    return StringUtils::ToDouble(StringUtils::Trim(ValueLabels.first()));
}
