// PlotRendering: frame, axes, captions, labels, series and key.
#include "timeseries/render/PlotRendering.h"

#include "app/StringUtils.h"
#include "app/Textsize.h"
#include "platform/DrawingSurface.h"
#include "results/graphs/MarkerSymbols.h"
#include "timeseries/render/AxisTitle.h"
#include "timeseries/render/RenderRules.h"
#include "timeseries/render/SeriesDrawing.h"
#include "timeseries/render/VerticalAxis.h"

#include <algorithm>
#include <cmath>

namespace TimeSeriesBase {

namespace {

constexpr qint32 kWindowText = qint32(0x80000008); // the system's window-text colour

[[nodiscard]] int tickCount(double ticks)
{
    // Non-finite tick values count as one tick; 2.5 rounds to 2 and anything rounding below 1 is
    // held at 1, so callers can divide by the result.
    const double n = std::isfinite(ticks) ? StringUtils::RoundHalfEven(ticks) : 1;
    return n < 1 ? 1 : int(n);
}

// The label with the largest width in the current font; the first on a tie.
[[nodiscard]] QString widest(const DrawingSurface& target, const QStringList& labels, int last)
{
    QString best;
    double bestWidth = -1;
    // Labels 0 to last are measured, which for a tick count n is the n + 1 labels of its ticks,
    // fewer if the list is shorter.
    for (int i = 0; i <= last && i < labels.size(); ++i) {
        const QString shown = StringUtils::ShownNumber(labels[i]);
        const double w = std::fabs(target.textWidth(shown));
        if (w > bestWidth) {
            bestWidth = w;
            best = shown;
        }
    }
    return best;
}

// The size at which an axis' widest label fits its share of the axis; 12 for
// a hidden axis.
[[nodiscard]] double labelSize(DrawingSurface& target, const PlotAxis& axis)
{
    if (!axis.ShowAxis)
        return 12;
    const int n = tickCount(axis.TicksVal);
    // Each label gets 0.9 / n of the axis, 0.225 for four ticks, against a fixed 0.1.
    return Textsize::FitTextToBox(target, widest(target, axis.YLabel, n), 0.1, 0.9 / n, false);
}

void resetFont(DrawingSurface& target, const QString& name)
{
    target.setFontSize(12);
    target.setFontBold(false);
    target.setFontName(name);
}

// Only indexes present in both label lists are checked; any non-empty second-row label makes two
// rows.
[[nodiscard]] bool hasSecondRow(const TimeAxis& axis)
{
    for (int i = 0; i < axis.XLabel1.size() && i < axis.XLabel2.size(); ++i)
        if (!axis.XLabel2[i].isEmpty())
            return true;
    return false;
}

void printCentred(DrawingSurface& target, const QString& text, double x, double y)
{
    target.setCurrentY(y);
    // The absolute width is used so the text is centred on x whatever sign the surface's scale
    // gives widths.
    target.setCurrentX(x - std::fabs(target.textWidth(text)) / 2);
    target.print(text);
}

void drawScatterAxis(DrawingSurface& target, const PlotDocument& document, const QString& savedName,
    int lineWidthFactor)
{
    const PlotInfo& info = document.PlotInfo;
    const QString units = info.ScatterXAxis.Units;
    QString item;
    // A constituent X axis gets " at " and the major item after it unless ConGraph is set; a well
    // X axis gets the major item and " at " before it only when ConGraph is set.
    if (info.ScatterConGraph)
        item = document.ConGraph ? info.ScatterAxisCon
                                 : info.ScatterAxisCon + " at " + document.MajorItem;
    else
        item = document.ConGraph ? document.MajorItem + " at " + info.ScatterAxisWell
                                 : info.ScatterAxisWell;
    const QString title = AxisTitle(item, units);
    SmallFontsRule(target, Textsize::FitTextToBox(target, title, 1.0, 0.1, false));
    printCentred(target, title, 0.5, -0.09);

    const PlotAxis& axis = info.ScatterXAxis;
    const int n = tickCount(axis.TicksVal);
    const QString label = widest(target, axis.YLabel, n);
    target.setFontName(savedName);
    double boxWidth = 1.0 / n;
    // Without a right axis each label's box is at least 0.07 wide, so 20 ticks get 0.07 rather
    // than 0.05.
    if (!info.RightAxis.ShowAxis)
        boxWidth = std::max(boxWidth, 0.07);
    SmallFontsRule(target, Textsize::FitTextToBox(target, label, boxWidth, 0.06, false));
    WithWidenedPen(target, lineWidthFactor, [&] {
        for (int i = 0; i <= n; ++i) {
            const double x = double(i) / n;
            target.line(x, 0, x, -0.03);
            // Labels run in reverse along the axis: the tick at x = i / n shows label n - i, and a
            // missing label prints empty.
            printCentred(target, StringUtils::ShownNumber(axis.YLabel.value(n - i)), x, -0.03);
        }
    });
}

// Returns the x at which the caption ends.
[[nodiscard]] double drawTimeAxis(DrawingSurface& target, const TimeAxis& axis, bool twoRows,
    const QString& savedName, int lineWidthFactor)
{
    const QString caption = twoRows ? QStringLiteral("Month / Year") : QStringLiteral("Year");
    target.setCurrentY(twoRows ? -0.16 : -0.1);
    SmallFontsRule(target, Textsize::FitTextToBox(target, caption, 1.0, 0.11, false));
    target.setCurrentX(0.5 - std::fabs(target.textWidth(caption)) / 2);
    target.print(caption, true);
    // Where the caption's printing leaves the pen; drawKey fits its text between here and the
    // key's right end.
    const double captionEnd = target.currentX();

    const int m = tickCount(axis.TimeTicksVal);
    WithWidenedPen(target, lineWidthFactor, [&] {
        for (int i = 0; i <= m; ++i)
            target.line(double(i) / m, 0, double(i) / m, -0.03);
    });

    // n counts label intervals, independent of the m tick intervals drawn above.
    const int n = int(axis.XLabel1.size()) - 1;
    if (n < 0)
        return captionEnd;
    const QString label = widest(target, axis.XLabel1, n);
    target.setFontName(savedName);
    SmallFontsRule(target, Textsize::FitTextToBox(target, label, 1.0 / m, 0.07, false));
    for (int i = 0; i <= n; ++i) {
        // A single label stands at the axis start.
        const double x = n > 0 ? double(i) / n : 0.0;
        printCentred(target, TimeLabelText(axis.XLabel1[i]), x, -0.03);
        printCentred(target, TimeLabelText(axis.XLabel2.value(i)), x, -0.1);
    }
    return captionEnd;
}

void drawKey(DrawingSurface& target, const PlotInfo& info, bool twoRows, double captionEnd,
    const QString& savedName, bool monochrome)
{
    resetFont(target, savedName);
    // With a right axis the key's right end moves from 1.0 to 1.2.
    const double xRight = info.RightAxis.ShowAxis ? 1.2 : 1.0;
    SmallFontsRule(target,
        Textsize::FitTextToBox(
            target, QStringLiteral("X Nondetect"), xRight - captionEnd, 0.08, false));
    const double y = twoRows ? -0.21 : -0.15;
    const qint32 colour = monochrome ? 0 : kWindowText;
    const double xWidth = std::fabs(target.textWidth(QStringLiteral("X")));
    const auto entry = [&](const QString& text, double x, int code) {
        target.setCurrentX(x);
        target.setCurrentY(y);
        target.print(text, true);
        // The marker sits two X-widths left of its text, at the text's mid-height, half an X-width
        // in size.
        RenderGraph::DrawSymbol(target, x - 2 * xWidth, y + target.textHeight(text) / 2, code,
            colour, float(xWidth / 2));
    };
    const QString nondetect = QStringLiteral("Nondetect");
    // Nondetect is right-aligned 0.01 inside xRight and drawn with marker code 0.
    entry(nondetect, xRight - std::fabs(target.textWidth(nondetect)) - 0.01, 0);
    if (info.ManualOutliers)
        entry(QStringLiteral("Outlier"), info.LeftAxis.ShowAxis ? -0.19 + 2 * xWidth : 0.01, 7);
}

} // namespace

PlotFrame GetPlotFrame(const PlotInfo& info)
{
    PlotFrame frame;
    if (!info.ScatterGraph) {
        // A time plot lowers its bottom 0.06 for one row of time labels and another 0.06 for a
        // second row, which also needs ticks.
        frame.Bottom -= 0.06f;
        if (info.TimeAxis.TimeTicksVal > 0 && hasSecondRow(info.TimeAxis))
            frame.Bottom -= 0.06f;
    }
    // Each shown side axis widens the frame by 0.17 on its side.
    if (info.LeftAxis.ShowAxis)
        frame.Left -= 0.17f;
    if (info.RightAxis.ShowAxis)
        frame.Right += 0.17f;
    return frame;
}

void SetPlotScale(DrawingSurface& target, const PlotInfo& info)
{
    const PlotFrame frame = GetPlotFrame(info);
    target.scale(frame.Left, frame.Top, frame.Right, frame.Bottom);
}

QString TimeLabelText(const QString& label)
{
    // Numeric labels keep their last two characters: "1998" shows as "98".
    return StringUtils::IsNumeric(label) ? label.right(2) : label;
}

void DrawPlot(DrawingSurface& target, const PlotDocument& document, bool monochrome,
    int symbolSizeOverride, int lineWidthFactor)
{
    const PlotInfo& info = document.PlotInfo;
    const bool left = info.LeftAxis.ShowAxis, right = info.RightAxis.ShowAxis;
    // The pen width and font name are kept here and restored at the end, as the steps below change
    // them.
    const int keptWidth = target.drawWidth();
    target.setFontSize(12);
    target.setFontBold(false);
    const QString savedName = target.fontName();

    // Both axes use the smaller of their fitting sizes, so their labels match.
    const double size
        = std::min(labelSize(target, info.LeftAxis), labelSize(target, info.RightAxis));
    // Only scatter plots and plots by constituent pass the major item as axis title.
    const QString title = info.ScatterGraph || document.ConGraph ? document.MajorItem : QString();
    if (left) {
        // With both axes shown, a side whose regression line shows passes style 2 (left) or 1
        // (right) and a width factor of 1 instead of lineWidthFactor.
        const bool dotted = info.LeftAxis.ShowRegressionLine && right;
        DrawVerticalAxis(target, info.LeftAxis, 0, dotted ? 2 : 0, title, -1, size,
            dotted ? 1 : lineWidthFactor);
    }
    if (right) {
        const bool dashed = info.RightAxis.ShowRegressionLine && left;
        DrawVerticalAxis(target, info.RightAxis, 1, dashed ? 1 : 0, title, 1, size,
            dashed ? 1 : lineWidthFactor);
    }
    resetFont(target, savedName);

    // With neither axis shown no baseline, labels, series or key are drawn.
    if (left || right) {
        WithWidenedPen(target, lineWidthFactor, [&] { target.line(0, 0, 1, 0); });
        const bool twoRows = hasSecondRow(info.TimeAxis);
        double captionEnd = 0;
        if (info.ScatterGraph)
            drawScatterAxis(target, document, savedName, lineWidthFactor);
        else
            captionEnd = drawTimeAxis(target, info.TimeAxis, twoRows, savedName, lineWidthFactor);
        DrawSeriesSide(target, document.TimeSeriesLines, document.ScatterLines, info, info.LeftAxis,
            0, monochrome, symbolSizeOverride, lineWidthFactor);
        DrawSeriesSide(target, document.TimeSeriesLines, document.ScatterLines, info,
            info.RightAxis, 1, monochrome, symbolSizeOverride, lineWidthFactor);
        // The key of nondetect and outlier markers belongs to time plots only.
        if (!info.ScatterGraph)
            drawKey(target, info, twoRows, captionEnd, savedName, monochrome);
    }
    target.setFontName(savedName);
    target.setDrawWidth(keptWidth);
}

} // namespace TimeSeriesBase
