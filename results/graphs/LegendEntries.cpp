// LegendEntries: legend rows and data-value markers.
#include "results/graphs/LegendEntries.h"

#include "app/StringUtils.h"
#include "platform/DrawingSurface.h"
#include "results/graphs/AxisScaling.h"
#include "results/graphs/GraphRecord.h"
#include "results/graphs/MarkerSymbols.h"

#include <algorithm>

namespace RenderGraph {

namespace {

// Height of the surface's scale over its width, in the surface's proportions.
[[nodiscard]] float verticalRatio(const DrawingSurface& t)
{
    // The denominator is the scale width times the pixel height; 0 gives 1 so nothing divides by
    // zero. A 100 by 100 scale on a 200 by 100 pixel surface gives (100 x 200) / (100 x 100) = 2.
    const double d = t.scaleWidth() * t.height();
    return d == 0 ? 1.0f : float((t.scaleHeight() * t.width()) / d);
}

} // namespace

void DrawLegendEntry(DrawingSurface& target, const LegendRect& rect, bool alignRight,
    bool captionFirst, const QString& caption, const QString& caption2, qint32 colour, int code,
    int style, bool swatch)
{
    // In twips one unit is the same length across and down, so r is 1; otherwise r converts a
    // vertical length into horizontal units, and u, the marker unit, is a third of the row height
    // in those units.
    const float r = target.scaleMode() == Surface::ScaleMode::Twips ? 1.0f : verticalRatio(target);
    if (swatch) {
        style = MarkerSample;
        code = 100;
    }
    const float u = rect.Height / (3 * r);
    // y0 centres one line of text vertically in the row.
    const double y0 = rect.Top + (rect.Height - target.textHeight(QStringLiteral("X"))) / 2;
    target.setCurrentY(y0);
    double savedX = 0, savedY = 0;

    if (!captionFirst) {
        // The marker's centre is half a row height, in horizontal units, in from the left edge and
        // halfway down the row.
        DrawSymbol(
            target, rect.Left + rect.Height / (2 * r), rect.Top + rect.Height / 2, code, colour, u);
        // Y goes back to the centred text line before the caption is placed.
        target.setCurrentY(y0);
        target.setCurrentX(
            alignRight ? rect.Left + rect.Width - target.textWidth(caption) : rect.Left + 3 * u);
        // The caption's start is saved so that caption2 can be printed under it.
        savedX = target.currentX();
        savedY = target.currentY();
        target.print(caption, true);
    } else {
        target.setCurrentX(rect.Left);
        savedX = target.currentX();
        savedY = target.currentY();
        target.print(caption, true);
        // cx and cy are where the caption ended; m is half a text height below cy, the line that
        // samples are drawn along.
        const double cx = target.currentX(), cy = target.currentY();
        const double m = cy + target.textHeight(QStringLiteral("B")) / 2;
        const double right = rect.Left + rect.Width;
        // The first marker sits 1.5 units past the caption's end, the second one unit in from the
        // right edge, and connecting lines run between them.
        auto twoMarkers = [&] {
            DrawSymbol(target, cx + 1.5 * u, m, code, colour, u);
            DrawSymbol(target, right - u, m, code, colour, u);
        };
        switch (style) {
        case MarkerSample:
            if (alignRight)
                DrawSymbol(
                    target, right - rect.Height / (2 * r), cy + rect.Height / 2, code, colour, u);
            else
                DrawSymbol(target, rect.Left + target.textWidth(caption + QStringLiteral("  ")),
                    cy + rect.Height / 2, code, colour, u);
            break;
        case MarkerLineMarker:
            twoMarkers();
            target.line(cx + u + 0.01, m, right - u, m, colour);
            break;
        case LineSample:
            target.line(cx + u / 2, m, right, m, colour);
            break;
        case DottedLine:
            // The solid style is set back at once, so later drawing on the target is not dotted.
            target.setDrawStyle(Surface::DrawStyle::Dot);
            target.line(cx + u / 2, m, right, m, colour);
            target.setDrawStyle(Surface::DrawStyle::Solid);
            break;
        case MarkerDottedMarker:
            twoMarkers();
            target.setDrawStyle(Surface::DrawStyle::Dot);
            target.line(cx + u + 0.01, m, right - u, m, colour);
            target.setDrawStyle(Surface::DrawStyle::Solid);
            break;
        // The box spans rr x u above and below m; when the surface is not in twips, rr equals r,
        // so the box is 2/3 of the row high.
        case BandSample: {
            const double rr = verticalRatio(target);
            target.box(cx + u / 2, m + rr * u, right, m - rr * u, colour);
            break;
        }
        case BoxSample:
            target.box(cx + u / 2, cy + rect.Height, right, cy, colour);
            break;
        default:
            break;
        }
    }

    // Printing an empty string moves down one text line; X then returns to the caption's start, so
    // caption2 sits under it.
    if (!caption2.isEmpty()) {
        target.setCurrentY(savedY);
        target.print(QString());
        target.setCurrentX(savedX);
        target.print(caption2 + QStringLiteral("  "));
    }
}

// With start 0, extent 10 and n 5: i 1 gives 1, i 2 gives 3, and i 5 gives 9.
float SlotCenter(float start, float extent, float i, float n)
{
    return start + extent * (i - 0.5f) / n;
}

QString LongestLegendCaption(
    const DrawingSurface& target, GraphRecord& record, bool includeUserLimit)
{
    // Slots 1 to 6 hold the captions; slot 0 is never set and stays empty.
    QString c[7];
    const GraphKind kind = GraphKindOf(record.PlotFile);
    auto isAny = [kind](std::initializer_list<GraphKind> kinds) {
        return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
    };
    const QString background = record.BackgroundLine.Label;
    const QString confidenceLimit = record.ConfidenceText + QStringLiteral("Limit");
    // The kinds are tested in order, so HasNDLimit outranks every kind after the background-line
    // kinds.
    if (isAny({GraphKind::Plot3, GraphKind::CPlot3})) {
        c[1] = record.DataLegendName;
        // The background caption counts only when the background period has non-zero length (X1
        // differs from X2).
        if (record.BackgroundLine.X1 != record.BackgroundLine.X2)
            c[2] = background;
    } else if (record.HasNDLimit) {
        c[1] = background;
        c[2] = record.DataLegendName;
        // "Onsite median" is used only for CPlot6 with bit value 4 set in ResultBits; every other
        // case gives "Onsite mean".
        c[3] = kind == GraphKind::CPlot6 && (record.ResultBits & 4)
            ? QStringLiteral("Onsite median")
            : QStringLiteral("Onsite mean");
        c[4] = confidenceLimit;
    } else if (isAny({GraphKind::Intra, GraphKind::Plot4, GraphKind::CPlot4, GraphKind::Plot5,
                   GraphKind::Plot6, GraphKind::CPlot6})) {
        c[1] = background;
        c[2] = record.DataLegendName;
        c[3] = confidenceLimit;
    } else if (kind == GraphKind::Inter) {
        c[1] = background;
        c[2] = record.DataLegendName;
        c[3] = record.BandLabel;
        c[4] = confidenceLimit;
    } else if (isAny({GraphKind::Plot7, GraphKind::CPlot7, GraphKind::LPlot7})) {
        // This changes the record itself, so callers see the new BandLabel after the call.
        if (!record.LimitTypeText.isEmpty())
            record.BandLabel = record.ConfidenceText + record.LimitTypeText;
        c[1] = background;
        c[2] = record.DataLegendName;
        c[3] = record.BandLabel;
        c[4] = record.PercentileText;
        c[5] = QStringLiteral("Standard");
    } else if (kind == GraphKind::LPlot15) {
        c[1] = background;
        c[2] = QStringLiteral("Outside");
    } else if (kind == GraphKind::Plot14) {
        c[1] = background;
        c[2] = QStringLiteral("Downstream");
    } else if (kind == GraphKind::Plot15) {
        c[1] = background;
        c[2] = QStringLiteral("Downwind");
    } else {
        c[1] = background;
        c[2] = record.DataLegendName;
        c[3] = QStringLiteral("CUSUM");
        c[4] = confidenceLimit;
    }
    if (includeUserLimit)
        c[6] = record.UserLimitLine.Label;

    QString widest;
    double widestWidth = 0;
    for (const QString& caption : c) {
        const double w = target.textWidth(caption);
        // The strict comparison keeps the first of equal widths, and a caption with width 0 is
        // never chosen, so all-empty captions give an empty result.
        if (w > widestWidth) {
            widest = caption;
            widestWidth = w;
        }
    }
    return widest;
}

int SymbolForLabel(const GraphRecord& record, const QString& name, int fallback)
{
    const QString wanted = StringUtils::Trim(name);
    if (wanted.isEmpty())
        return fallback;
    // Series 0 is skipped. The first matching label decides the result: when its number has no
    // entry in row 1 of the symbol table, fallback is returned without trying later series.
    for (int i = 1; i < record.SeriesLabels.size(); ++i)
        if (StringUtils::Trim(record.SeriesLabels[i]).compare(wanted, Qt::CaseInsensitive) == 0)
            return i < record.SymbolTable[1].size() ? record.SymbolTable[1][i] : fallback;
    return fallback;
}

void DrawValueMarker(const GraphRecord& record, int code, DrawingSurface& target, float x,
    float sum, int count, float value, qint32 colour, float multiplier, int sizeIndex)
{
    // sizeIndex is clamped to 1..9 before indexing: 5 gives factor 1 and a marker unit of 0.01, 0
    // gives 0.333, and 12 gives 3.
    static constexpr float factors[9] = {0.333f, 0.5f, 0.667f, 0.8f, 1, 1.25f, 1.5f, 2, 3};
    const double savedX = target.currentX(), savedY = target.currentY();
    const float factor = factors[std::clamp(sizeIndex, 1, 9) - 1];
    // A count of 0 or below uses value directly, so a zero count never divides.
    const float v = count >= 1 ? sum / float(count) : value;
    // The y position comes from the record's axis fields (LogTop, decades, display range,
    // divisions), so the axis preparation must have filled them first.
    const float y = plotbase::ValuePosition(record.ZeroPresent, float(record.LogTop),
        record.LowDecade, record.HighDecade, record.LogScale, record.DisplayMin, record.DisplayMax,
        float(record.TopLabelValue()), record.DivisionCount, v, multiplier);
    DrawSymbol(target, x, y, code, colour, factor * 0.01f);
    // The saved text position is restored, because drawing the marker may leave it elsewhere.
    target.setCurrentX(savedX);
    target.setCurrentY(savedY);
}

} // namespace RenderGraph
