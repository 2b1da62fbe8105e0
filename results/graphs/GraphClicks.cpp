// GraphClicks: what a mouse press on a graph window's pictures means.
#include "results/graphs/GraphClicks.h"

#include "results/graphs/GraphColours.h"

namespace GraphClicks {

PressRegion RegionOf(double x, double y)
{
    // Both tests are strict, so a press on either axis line with y >= 0 belongs to the value-axis
    // strip. For example, (0.5, 0) fails y > 0 and is not below the axis, so it lands in the
    // strip.
    if (x > 0 && y > 0)
        return PressRegion::GraphArea;
    if (y < 0)
        return PressRegion::BelowTimeAxis;
    return PressRegion::ValueAxisStrip;
}

ValueAxis NextValueAxis(ValueAxis axis)
{
    // The log flag wins over any stage, so {log, stage 3} also goes on to floating, stage 2.
    if (axis.stage == 1 || axis.log)
        return {false, true, 2};
    // Stage 1 was taken above, so this catches stage 2 and a floating axis at stage 0 or above 3.
    // Each of these goes to fixed, stage 3.
    if (axis.stage == 2 || (axis.stage != 3 && axis.floating))
        return {false, false, 3};
    // The floating flag is carried over unchanged when the axis goes back to logarithmic.
    if (axis.stage == 3 || axis.stage == 0)
        return {true, axis.floating, 1};
    // Reached only for a stage outside 0 to 3 with neither flag set.
    return axis;
}

int LayerOrderAfter(int current, LayerColumn column)
{
    // Index 0 holds the default row. For example, with current 3 a Rates click gives rates[3] = 2
    // and a Limit click gives limit[3] = 3.
    static const int rates[] = {1, 1, 2, 2, 2, 1}; // current 1 to 5, then the default
    static const int limit[] = {4, 3, 3, 3, 4, 4};
    const int at = current >= 1 && current <= 5 ? current : 0;
    switch (column) {
    case LayerColumn::Rates:
        return rates[at];
    case LayerColumn::Limit:
        return limit[at];
    default:
        return current;
    }
}

std::optional<LegendHit> LegendEntryAt(const LegendLayout& legend, double y)
{
    struct Row {
        double row;
        int lines;
        LegendHit hit;
    };
    const double n = legend.rows;
    QList<Row> rows;
    if (legend.kind == GraphKind::Intra) {
        rows = {{n - 3, 1, {GraphColourTable::BackgroundTime, LayerColumn::None}},
            {n - 2, 1, {GraphColourTable::Rates, LayerColumn::Rates}},
            {n - 1, 1, {GraphColourTable::Limit, LayerColumn::Limit}}};
    } else if (legend.kind == GraphKind::Inter) {
        // The inter-drug entries sit in the rows above the last five. When the overall-rate entry
        // takes a second line, they are pushed up by the overflow. For example, n = 8 without
        // percentile gives r = 3, so the entries fall in rows 4, 5, 6 and 7.
        const double r = n - 5 - (legend.percentile ? legend.rowOverflow : 0);
        rows = {{r + 1, 1, {GraphColourTable::BackgroundTime, LayerColumn::None}},
            {r + 2, 1, {GraphColourTable::Rates, LayerColumn::Rates}},
            {r + 3, legend.percentile ? 2 : 1, {GraphColourTable::OverallRate, LayerColumn::Limit}},
            {n - 1, 1, {GraphColourTable::Limit, LayerColumn::Limit}}};
    }
    // Without a layout function no row can be placed, so nothing is hit.
    if (!legend.centreOf)
        return std::nullopt;
    for (const Row& row : rows) {
        const double centre = legend.centreOf(row.row);
        // Both bounds are strict. A two-line entry spans 2 × textHeight above its centre.
        if (y > centre && y < centre + row.lines * legend.textHeight)
            return row.hit;
    }
    return std::nullopt;
}

} // namespace GraphClicks
