// GraphClicks: what a mouse press on a graph window's pictures means. A press
// on the graph is placed by its region in the graph's own coordinates (the
// plot area is the unit square, y upwards); a press in the value-axis strip
// moves the graph's value axis on through logarithmic, floating and fixed. A
// left click on the legend finds the entry under it, whose colour slot the
// user may change and whose layer the window then draws on top.
#pragma once

#include "results/graphs/GraphRecord.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace GraphClicks {

enum class PressRegion {
    GraphArea,      // x > 0 and y > 0: the plot, the titles above it, the margin right of it
    BelowTimeAxis,  // y < 0: the time-axis labels and caption
    ValueAxisStrip, // the rest: x <= 0 with y >= 0, and the time axis itself (y = 0)
};
[[nodiscard]] PressRegion RegionOf(double x, double y);

// The value axis of the graph on display: the logarithmic and floating flags
// and the per-graph stage (0 none, 1 logarithmic, 2 floating, 3 fixed).
struct ValueAxis {
    bool log = false;
    bool floating = false;
    int stage = 0;
    bool operator==(const ValueAxis&) const = default;
};
// The next state for a press in the value-axis strip: a logarithmic axis goes
// to floating, a floating one to fixed, a fixed linear one (or a graph with no
// stage yet) to logarithmic; any other stage stays as it is.
[[nodiscard]] ValueAxis NextValueAxis(ValueAxis axis);

// The column of the layer-order table that a legend entry selects.
enum class LayerColumn {
    None,  // the entry leaves the order alone (background time)
    Rates, // the data series on top (orders 1 and 2)
    Limit, // the limit lines on top (orders 3 and 4)
};
// The layer order after a click on an entry of the column, from the current
// order (one outside 1 to 5 takes the default).
[[nodiscard]] int LayerOrderAfter(int current, LayerColumn column);

// The legend entry a click hits.
struct LegendHit {
    int slot;           // the colour slot of the entry
    LayerColumn column; // which layer goes on top
};

// The legend as the last drawing laid it out, in the legend picture's scale.
struct LegendLayout {
    GraphKind kind = GraphKind::Other;      // the graph file's kind (GraphKindOf)
    int rows = 0;                           // the graph's legend rows, n
    double textHeight = 0;                  // height of "B" in the fitted font, t
    double rowOverflow = 0;                 // how far two text lines overflow a row
    bool percentile = false;                // the overall-rate entry has a second line
    std::function<double(double)> centreOf; // the centre of row i (from 1)
};

// The entry whose caption line holds y (centre and centre + t excluded), the
// inter-drug "Overall Rate" entry two lines high when it has a second line;
// nothing for another graph kind or a y between entries.
[[nodiscard]] std::optional<LegendHit> LegendEntryAt(const LegendLayout& legend, double y);

} // namespace GraphClicks
