// GraphDrawing: frame, titles and axes of a result graph, then its layers.
#include "results/graphs/GraphDrawing.h"

#include "app/StringUtils.h"
#include "app/Textsize.h"
#include "platform/DrawingSurface.h"
#include "results/graphs/AxisScaling.h"
#include "results/graphs/GraphColours.h"
#include "results/graphs/GraphLayers.h"
#include "results/graphs/GraphRecord.h"
#include "results/graphs/MarkerSymbols.h"

#include <algorithm>
#include <cmath>

namespace RenderGraph {

namespace {

[[nodiscard]] double th(const DrawingSurface& t, const QString& s)
{
    // The standard scale runs y downwards in value (top 1.45, height negative), so text extents
    // can come out negative; every measure uses their size.
    return std::fabs(t.textHeight(s));
}

[[nodiscard]] double tw(const DrawingSurface& t, const QString& s)
{
    return std::fabs(t.textWidth(s));
}

[[nodiscard]] bool blank(const QString& s)
{
    return s.trimmed().isEmpty();
}

[[nodiscard]] QString at(const QList<QString>& list, int i)
{
    // An index past the end gives an empty label, so a short label list draws blanks instead of
    // failing.
    return i >= 0 && i < list.size() ? list[i] : QString();
}

// Text with its top edge at y, centred on x.
void printCentred(DrawingSurface& t, const QString& s, double x, double y)
{
    t.setCurrentX(x - tw(t, s) / 2);
    t.setCurrentY(y);
    t.print(s);
}

[[nodiscard]] float logPosition(const GraphRecord& g, int k)
{
    return plotbase::LogTickPosition(g.LogScale, k, g.LowDecade, g.HighDecade, g.ZeroPresent);
}

void drawTitles(DrawingSurface& t, const GraphRecord& g, const GraphArea& a, double fontBase,
    const QString& fontName)
{
    // With the standard scale the height is negative, so the title bands are sized from its
    // magnitude.
    const double h = std::fabs(a.Height);
    auto centredAt = [&](const QString& s, double y) {
        t.setCurrentX(a.Left + (a.Width - tw(t, s)) / 2);
        t.setCurrentY(y);
        t.print(s);
    };
    // Every font size comes from fontBase: the first title line uses fontBase / 375 and all other
    // text fontBase / 500.
    t.setFontSize(fontBase / 375);
    t.setFontBold(true);
    // Caption1 is fitted into the band from 1/50 to 1/12 of the height and printed at the band's
    // top.
    Textsize::FitTextToBox(t, g.Caption1, a.Width, (1.0 / 12 - 1.0 / 50) * h, true);
    centredAt(g.Caption1, a.Top + a.Height / 50);
    // The font name is reset to the one at entry before the two lower title lines are fitted.
    t.setFontName(fontName);

    // Caption2 and the status line are each fitted to the band from 1/12 to 1/6.875 of the height,
    // the band between successive title lines.
    const double lowerBox = (1 / 6.875 - 1.0 / 12) * h;
    t.setFontSize(fontBase / 500);
    t.setFontSize(Textsize::FitTextToBox(t, g.Caption2, a.Width, lowerBox, false));
    t.setFontUnderline(true);
    centredAt(g.Caption2, a.Top + a.Height / 12);
    t.setFontUnderline(false);

    t.setFontSize(Textsize::FitTextToBox(t, g.StatusText, a.Width, lowerBox, false));
    centredAt(g.StatusText, a.Top + a.Height / 6.875);
    t.setFontBold(false);
}

void drawValueTitle(DrawingSurface& t, const GraphRecord& g, const GraphArea& a)
{
    const QString& title = g.ValueAxisTitle;
    const double x = a.Left + a.Width / 22;
    // The title is stacked one character per line, starting half the column's height above 0.525
    // of the area. The loop sets only x, so each character goes where the previous print left the
    // current y.
    t.setCurrentY(a.Top + 0.525 * a.Height + title.size() * th(t, QStringLiteral("U")) / 2);
    for (const QChar c : title) {
        const QString s(c);
        t.setCurrentX(x - tw(t, s) / 2);
        t.print(s);
    }
}

void drawLimitLegend(DrawingSurface& t, const GraphRecord& g, const GraphArea& a, double captionTop,
    double captionEnd)
{
    // Both limit values negative means there is no limit line to label, so the legend is skipped.
    if (g.NDValue < 0 && g.NDValue2 < 0)
        return;
    const Surface::Font saved = t.font();
    const double bottom = a.Top + a.Height;
    t.setFontSize(t.fontSize() * 0.8);
    const QString& longer = g.NDLabel.size() >= g.NDLabel2.size() ? g.NDLabel : g.NDLabel2;
    // The longer label is fitted into the width left between the time-axis caption's end and the
    // right edge, minus three X widths reserved for the marker.
    Textsize::FitTextToBox(t, longer, 1 - tw(t, QStringLiteral("XXX")) - captionEnd, 1, true);
    const double x = th(t, QStringLiteral("X"));
    const double halfX = tw(t, QStringLiteral("X")) / 2;
    // The midpoint lies between the area's bottom and one X height below the caption top. The
    // second label sits one X height above it and the first two X heights above it, each with its
    // marker half a line lower.
    const double mid = (captionTop - x + bottom) / 2;
    auto entry = [&](const QString& label, int code, double top, double markerY) {
        if (blank(label))
            return;
        // Each label is right-aligned so that three X widths remain before x = 1; the marker is
        // centred half an X width from that edge.
        t.setCurrentX(1 - tw(t, label + QStringLiteral("XXX")));
        t.setCurrentY(top);
        t.print(label);
        DrawSymbol(t, 1 - halfX, markerY, code, t.foreColor(), float(halfX));
    };
    entry(g.NDLabel2, g.NDSymbol2, mid + x, mid + x / 2);
    entry(g.NDLabel, g.NDSymbol, mid + 2 * x, mid + 1.5 * x);
    // Name and size are restored from the font saved at entry, undoing the 0.8 scaling and the
    // fitting.
    t.setFontName(saved.name);
    t.setFontSize(saved.size);
}

void drawValueLabels(DrawingSurface& t, const GraphRecord& g, const GraphArea& a, double fontBase)
{
    t.setFontSize(fontBase / 500);
    QList<QString> labels;
    int n = 0;
    // A floating axis computes its labels from the display range in DivisionCount steps. Otherwise
    // the stored labels are used, with n one less than their count. For example, 5 labels give n =
    // 4 and ticks at 0, 0.25, 0.5, 0.75 and 1.
    if (g.FloatingAxis) {
        n = g.DivisionCount;
        plotbase::MakeLinearTickLabels(g.DisplayMin, g.DisplayMax, n, labels);
    } else {
        n = g.ValueLabelCount - 1;
        labels = g.ValueLabels;
    }
    // This guard keeps both the division by n and labels[n] in range.
    if (n < 1 || labels.size() < n + 1)
        return; // no axis to divide
    // The labels keep the C form the graph files hold; they show the user's.
    for (QString& label : labels)
        label = StringUtils::ShownNumber(label);
    const QString wider = tw(t, labels[0]) > tw(t, labels[n]) ? labels[0] : labels[n];
    Textsize::FitTextToBox(t, wider + QStringLiteral(" "),
        -0.02 - (a.Left + a.Width / 22 + tw(t, QStringLiteral("X"))), 1, true);
    for (int i = 0; i <= n; ++i) {
        // Labels run from the top down, so i = 0 (y = 0) prints labels[n] and i = n prints
        // labels[0].
        const int k = n - i;
        const double y = g.LogScale ? logPosition(g, k) : double(i) / n;
        t.line(-0.01, y, 0, y);
        const QString& s = labels[k];
        t.setCurrentX(-0.02 - tw(t, s));
        // A bottom label lifted off the time axis is printed slightly higher (top at y + th / 1.5
        // instead of th / 2), which leaves room for the "0" drawn at the origin below it.
        t.setCurrentY(i == 0 && y != 0 ? y + th(t, s) / 1.5 : y + th(t, s) / 2);
        t.print(s);
    }
    if (g.LogScale && logPosition(g, g.ValueLabelCount - 1) != 0) {
        // A logarithmic axis lifted above the time axis leaves the origin to
        // the zero counts, which are drawn on the time axis: mark it "0", with
        // the decimals of the bottom label, so they are not read as below it.
        const QString bottomLabel = at(g.ValueLabels, n);
        QString zero = QStringLiteral("0");
        const qsizetype dot = bottomLabel.indexOf(QLatin1Char('.'));
        // The zero takes as many decimals as the bottom label. For example, "0.25" has its dot at
        // index 1 of 4 characters, giving "0.00".
        if (dot >= 0)
            zero = QStringLiteral("0.") + QString(bottomLabel.size() - dot - 1, QLatin1Char('0'));
        zero = StringUtils::ShownNumber(zero);
        t.setCurrentX(-0.02 - tw(t, zero));
        t.setCurrentY(th(t, zero) / 3);
        t.print(zero);
    }
}

void drawTimeLabels(DrawingSurface& t, const GraphRecord& g, bool hasSecondRow)
{
    const int p = g.TickCount;
    if (p < 1)
        return;
    // With p slots there are p - 1 divisions. A single slot is centred at x = 0.5 and may use the
    // whole width.
    const int n = p - 1;
    QString widest;
    for (int i = 0; i < p; ++i)
        if (tw(t, at(g.TickLabels, i)) > tw(t, widest))
            widest = at(g.TickLabels, i);
    // The widest label is fitted to one slot's width, so neighbouring labels cannot overlap.
    Textsize::FitTextToBox(t, widest, p == 1 ? 1.0 : 1.0 / n, 1, true);
    if (t.isPrinter())
        t.setFontTransparent(true); // the labels must not blank out the band
    for (int i = 0; i < p; ++i) {
        const double x = p == 1 ? 0.5 : double(i) / n;
        const QString first = at(g.TickLabels, i);
        const QString second = at(g.TickSubLabels, i);
        // A slot gets the longer tick when its first label is set and either its second label is
        // also set or the graph has no second row at all.
        const bool longTick = !blank(first) && (!blank(second) || !hasSecondRow);
        t.line(x, 0, x, longTick ? -0.03 : -0.02);
        printCentred(t, first, x, -0.025);
        // The second row is printed below the first, one first-label height lower.
        printCentred(t, second, x, -0.037 - th(t, first));
    }
}

void drawLayers(DrawingSurface& t, const GraphRecord& g, const GraphColourTable& colours,
    int layerOrder, bool showUserLimit, float valueScale, int symbolSize, int lineThickness)
{
    auto limits = [&] {
        DrawLimitLines(g, t, colours, showUserLimit, valueScale, symbolSize, lineThickness);
    };
    auto data = [&] { DrawDataSeries(g, t, colours, valueScale, symbolSize, lineThickness); };
    auto second = [&] { DrawSecondSeries(g, t, colours, valueScale, symbolSize, lineThickness); };
    // Each later call draws over the earlier ones, so the last layer listed ends up on top.
    switch (layerOrder) {
    case 1:
        limits(), second(), data();
        break;
    case 2:
        second(), limits(), data();
        break;
    case 3:
        second(), data(), limits();
        break;
    case 4:
        data(), second(), limits();
        break;
    case 5:
        data(), limits(), second();
        break;
    default:
        limits(), data(), second();
        break;
    }
}

} // namespace

void DrawGraph(DrawingSurface& target, const GraphRecord& graph, const GraphColourTable& colours,
    int layerOrder, bool showUserLimit, GraphArea& area, float valueScale, int symbolSize,
    int lineThickness)
{
    DrawingSurface& t = target;

    const bool standard = area.Width == 0 || area.Height == 0;
    if (standard) {
        // The area becomes the whole surface in the standard scale. It is written back through the
        // reference, so later clicks and redraws find the same scale.
        t.scale(-0.25, 1.45, 1.05, -0.4);
        area = {float(t.scaleLeft()), float(t.scaleTop()), float(t.scaleWidth()),
            float(t.scaleHeight())};
    }

    // Any nonzero status draws the graph on the significant-graph background.
    const qint32 background = colours[graph.Status != 0 ? GraphColourTable::SignificantBackground
                                                        : GraphColourTable::GraphBackground];
    // On screen, a standard graph clears the whole surface and a cell fills its own box. A printed
    // cell gets only a frame, and a printed standard graph draws no background.
    if (standard && !t.isPrinter()) {
        t.setBackColor(background);
        t.clear();
    } else if (!standard && !t.isPrinter()) {
        t.setFillColor(background);
        t.setFillStyle(Surface::FillStyle::Solid);
        t.box(area.Left, area.Top, area.Left + area.Width, area.Top + area.Height);
        t.setFillStyle(Surface::FillStyle::Transparent);
    } else if (!standard) {
        t.box(area.Left, area.Top, area.Left + area.Width, area.Top + area.Height);
    }

    bool hasSecondRow = false;
    for (int i = 0; i < graph.TickCount && !hasSecondRow; ++i)
        hasSecondRow = !blank(at(graph.TickSubLabels, i));
    // fontBase is the smaller of the area's width and height converted to device units, so text
    // scales with the graph's size on this surface.
    const double fontBase = std::min(std::fabs(area.Width * t.width() / t.scaleWidth()),
        std::fabs(area.Height * t.height() / t.scaleHeight()));
    const QString fontName = t.fontName();

    drawTitles(t, graph, area, fontBase, fontName);
    t.setFontSize(fontBase / 500);
    drawValueTitle(t, graph, area);
    const double sizeS = t.fontSize();

    const QString firstLabel = at(graph.TickLabels, 0);
    const double firstHeight = th(t, firstLabel);
    // A second label row pushes the time-axis caption and the band's bottom lower, making room for
    // both rows.
    const double captionTop = hasSecondRow ? -0.255 : -0.21;
    const double bandBottom = hasSecondRow ? -0.035 - 2 * firstHeight : -0.02 - firstHeight;

    const GraphLimitLine& band = graph.BackgroundLine;
    // The band is drawn only when Y1 or Y2 is nonzero. With a single time slot it reaches to x =
    // 1.
    if (band.Y1 != 0 || band.Y2 != 0) {
        t.filledBox(band.X1, 0, graph.TickCount == 1 ? 1.0f : band.X2, bandBottom,
            colours[GraphColourTable::BackgroundTime]);
    }

    // A logarithmic axis line runs only between its lowest and highest tick positions, which may
    // not start at the origin.
    if (graph.LogScale)
        t.line(0, logPosition(graph, 0), 0, logPosition(graph, graph.ValueLabelCount - 1));
    else
        t.line(0, 1, 0, 0);
    t.line(0, 0, 1, 0);

    t.setFontSize(sizeS);
    const QString caption = hasSecondRow ? QStringLiteral("Month / Year") : QStringLiteral("Year");
    t.setCurrentX(0.5 - tw(t, caption) / 2);
    t.setCurrentY(captionTop);
    t.print(caption, true);
    // The current x after printing is the caption's right end. It bounds the limit legend's width
    // to its right.
    const double captionEnd = t.currentX();

    drawLimitLegend(t, graph, area, captionTop, captionEnd);
    drawValueLabels(t, graph, area, fontBase);
    // The font name is reset because fitting the value labels may have changed it; the time labels
    // are fitted next from this state.
    t.setFontName(fontName);
    drawTimeLabels(t, graph, hasSecondRow);

    t.setFontName(fontName);
    // The layers are drawn last, over the background, axes and labels.
    drawLayers(t, graph, colours, layerOrder, showUserLimit, valueScale, symbolSize, lineThickness);
}

} // namespace RenderGraph
