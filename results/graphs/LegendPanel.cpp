// LegendPanel: the legend panel of a result graph.
#include "results/graphs/LegendPanel.h"

#include "app/Textsize.h"
#include "platform/DrawingSurface.h"
#include "results/graphs/GraphColours.h"
#include "results/graphs/GraphRecord.h"
#include "results/graphs/LegendEntries.h"

#include <cmath>

namespace RenderGraph {

namespace {

// row is a slot number and may be fractional; slot indexes the colour table; code and style choose
// the sample drawn after the caption.
struct Entry {
    float row;
    QString caption;
    QString second;
    int slot;
    int code;
    int style;
};

} // namespace

// slot is the panel height over rows and two is two text lines. The result is the part of a slot
// that two lines exceed, and 0 when they fit: a height of 1000 with 10 rows gives slots of 100,
// and lines totalling 130 give 0.3.
float LegendRowHeight(const DrawingSurface& target, float rows)
{
    const float slot = float(target.height() * (1 / rows));
    const float two = float(2 * target.textHeight(QStringLiteral("X")));
    return two > slot ? (two - slot) / slot : 0;
}

void DrawLegend(DrawingSurface& target, GraphRecord& graph, const GraphColourTable& colours,
    int legendRows, bool showUserLimit, GraphArea& area, bool colourKey)
{
    DrawingSurface& t = target;
    int rows = legendRows;
    // Printed legends with more than 13 rows and no user-limit row lose one row.
    if (t.isPrinter() && rows > 13 && !showUserLimit)
        --rows;

    // A given area is framed. An empty area is replaced by the whole scale area and written back
    // to the caller; the screen, but never a printer, is cleared first.
    if (area.Width != 0 && area.Height != 0) {
        t.box(area.Left, area.Top, area.Left + area.Width, area.Top + area.Height);
    } else {
        area = {float(t.scaleLeft()), float(t.scaleTop()), float(t.scaleWidth()),
            float(t.scaleHeight())};
        if (!t.isPrinter())
            t.clear();
    }

    // The starting font size is the smaller of the area's pixel width and pixel height, divided by
    // 150.
    t.setFontSize(std::min(std::fabs(area.Width * t.width() / t.scaleWidth()),
                      std::fabs(area.Height * t.height() / t.scaleHeight()))
        / 150);
    const float x = area.Left + 0.05f * area.Width;
    const float w = 0.9f * area.Width;
    // This is 90% of the distance between two neighbouring slot centres, that is 0.9 x Height /
    // rows.
    const float heightLimit = std::fabs(0.9f
        * (SlotCenter(area.Top, area.Height, 2, float(rows))
            - SlotCenter(area.Top, area.Height, 1, float(rows))));
    double aspect = 1;
    if (t.scaleMode() != Surface::ScaleMode::Twips) {
        const double d = t.height() * t.scaleWidth();
        aspect = d == 0 ? 1 : (t.width() * t.scaleHeight()) / d;
    }
    // The font name is saved so that it can be restored after fitting, if it changed.
    const QString fontName = t.fontName();

    QString widest;
    for (int i = 1; i <= graph.MaxSeries(); ++i)
        if (std::fabs(t.textWidth(graph.SeriesLabels[i])) > std::fabs(t.textWidth(widest)))
            widest = graph.SeriesLabels[i];
    // This call may rewrite graph.BandLabel for the standards kinds.
    const QString caption = LongestLegendCaption(t, graph, showUserLimit);
    if (std::fabs(t.textWidth(caption)) > std::fabs(t.textWidth(widest)))
        widest = caption;
    // One text height, converted to horizontal units, is kept free beside the widest text.
    const double widthLimit
        = std::fabs(0.9 * area.Width) - std::fabs(t.textHeight(QStringLiteral("B")) / aspect);
    Textsize::FitTextToBox(t, widest, widthLimit, heightLimit, true);
    const float h = float(t.textHeight(QStringLiteral("B")));

    const int n = rows;
    // The data rows use the marker of the series labelled "Detect", and 17 when there is none.
    const int dataCode = SymbolForLabel(graph, QStringLiteral("Detect"), 17);
    const int dataStyle = graph.Location ? MarkerSample : MarkerLineMarker;
    QList<Entry> entries;
    // Only Intra and Inter get rows; every other kind is left with just the frame and the font.
    switch (GraphKindOf(graph.PlotFile)) {
    case GraphKind::Intra:
        if (showUserLimit)
            entries.append({float(n - 4), graph.UserLimitLine.Label, {},
                GraphColourTable::UserLimit, 100, DottedLine});
        entries.append({float(n - 3), graph.BackgroundLine.Label, {},
            GraphColourTable::BackgroundTime, 100, BoxSample});
        entries.append(
            {float(n - 2), graph.DataLegendName, {}, GraphColourTable::Rates, dataCode, dataStyle});
        entries.append({float(n - 1), graph.ConfidenceText + QStringLiteral("Limit"), {},
            GraphColourTable::Limit, 100, LineSample});
        break;
    case GraphKind::Inter: {
        // With n = 10 the rows are 5, 6, 7 and 8, with Limit at 9. A percentile text moves the
        // first four up by the excess LegendRowHeight gives, so that the Overall Rate row has room
        // for its second line.
        float r = float(n - 5);
        if (!graph.PercentileText.isEmpty())
            r -= LegendRowHeight(t, float(n));
        if (showUserLimit)
            entries.append(
                {r, graph.UserLimitLine.Label, {}, GraphColourTable::UserLimit, 100, DottedLine});
        entries.append({r + 1, graph.BackgroundLine.Label, {}, GraphColourTable::BackgroundTime,
            100, BoxSample});
        entries.append(
            {r + 2, graph.DataLegendName, {}, GraphColourTable::Rates, dataCode, dataStyle});
        entries.append({r + 3, QStringLiteral("Overall Rate"), graph.PercentileText,
            GraphColourTable::OverallRate, 100, BandSample});
        entries.append(
            {float(n - 1), QStringLiteral("Limit"), {}, GraphColourTable::Limit, 100, LineSample});
        break;
    }
    default:
        break;
    }
    for (const Entry& e : entries) {
        const LegendRect box {x, SlotCenter(area.Top, area.Height, e.row, float(rows)), w, h};
        // Every row is drawn caption first and right-aligned; colourKey turns every sample into a
        // colour box.
        DrawLegendEntry(
            t, box, true, true, e.caption, e.second, colours[e.slot], e.code, e.style, colourKey);
    }
    if (t.fontName() != fontName)
        t.setFontName(fontName);
}

} // namespace RenderGraph
