// TimeWindowDrawing: the time-window editor's timeline, year scale, bars and
// swatches on the drawing surface.
#include "analysis/TimeWindowDrawing.h"

#include "platform/DrawingSurface.h"

namespace TimeWindowDrawing {

namespace {

// The system colour of window frames.
constexpr qint32 WindowFrame = qint32(0x80000006);
// Twips between the bottom of the band and the picture's bottom edge.
constexpr double BottomMargin = 100;

// Tick positions divide by the label count less one and by End - Start, so a scale needs at least
// two labels and a positive span before anything is placed on it.
[[nodiscard]] bool HasScale(const TimeScaleTicks& scale)
{
    return scale.Labels.size() >= 2 && scale.End > scale.Start;
}

// A label centred on x, kept between left and right.
[[nodiscard]] double LabelLeft(double x, double width, double left, double right)
{
    // The label is centred first, then clamped: x = 100 with width 300 and left 0 gives -50, moved
    // to 0. The right clamp runs last, so a label wider than left..right ends with its right edge
    // on right.
    double at = x - width / 2;
    if (at < left)
        at = left;
    if (at + width > right)
        at = right - width;
    return at;
}

} // namespace

std::optional<double> TimelineYearAt(double x, double W, const TimeScaleTicks& scale)
{
    // The band covers the middle 95% of the width left beside the button strip. W = 11050 gives
    // usable 10000 and a band from 250 to 9750, so x = 5000 reads (4750 / 9500) = half the span
    // past Start.
    const double usable = W - ButtonStripTwips;
    if (!HasScale(scale) || x < usable * 0.025 || x > usable * 0.975)
        return std::nullopt;
    return (x - usable * 0.025) / (usable * 0.95) * (scale.End - scale.Start) + scale.Start;
}

void DrawTimeline(DrawingSurface& s, const TimelinePicture& p)
{
    s.resetScale();
    const double W = s.width();
    const double H = s.height();
    const double TH = s.textHeight(QStringLiteral("X"));
    // The band starts one and a half text heights down, leaving the strip above it for the tick
    // labels.
    const double h = 1.5 * TH;
    // These are the same margin and length TimelineYearAt uses, so a point clicked on the band
    // maps back to the year drawn there.
    const double m = (W - ButtonStripTwips) * 0.025;
    const double L = (W - ButtonStripTwips) * 0.95;
    const double bottom = H - BottomMargin;
    const TimeScaleTicks& scale = p.Scale;
    const bool scaled = HasScale(scale);
    // This maps a decimal year to twips on the band; it is only called when the scale is valid,
    // because End - Start is zero otherwise.
    auto x = [&](double t) { return m + L * (t - scale.Start) / (scale.End - scale.Start); };

    s.clear();
    s.setFillStyle(Surface::FillStyle::Transparent);
    s.filledBox(m, h, m + L, bottom, LightGrey);
    // The display period is filled from Dates[0] to Dates[1] and the time window from Dates[1] to
    // Dates[2].
    if (p.DatesValid && scaled) {
        s.filledBox(x(p.Dates[0]), h, x(p.Dates[1]), bottom, p.DisplayPeriodColour);
        s.filledBox(x(p.Dates[1]), h, x(p.Dates[2]), bottom, p.TimeWindowColour);
    }
    // The outline is drawn after the fills so that it stays on top of the coloured spans.
    s.box(m, h, m + L, bottom, Black);
    if (!scaled)
        return;
    const qsizetype n = scale.Labels.size();
    for (qsizetype i = 0; i < n; ++i) {
        // Ticks are spaced by label index, not by year; n is at least 2 here, as HasScale checked.
        const double xi = m + L * double(i) / double(n - 1);
        s.line(xi, h - 30, xi, h - 75, s.foreColor());
        const QString& label = scale.Labels.at(i);
        // Labels are held between 0 and W - 1110, clear of the button strip on the right.
        s.setCurrentX(LabelLeft(xi, s.textWidth(label), 0, W - 1110));
        s.setCurrentY(TH * 0.125);
        s.print(label);
    }
    // Each report-date mark runs down from the band's top for a third of the band's height.
    const double markLength = (H - (BottomMargin + h)) / 3;
    for (double t : p.Marks) {
        const double xt = x(t);
        s.line(xt, h, xt, h + markLength, Black);
    }
}

void DrawYearScale(
    DrawingSurface& s, const TimeScaleTicks& scale, double top, double barLeft, double barWidth)
{
    s.resetScale();
    const double W = s.width();
    s.clear();
    s.line(0, 0, W, 0, WindowFrame);
    s.line(0, top - 15, W, top - 15, WindowFrame);
    // Only the label count is checked, because tick positions come from the label index across
    // barWidth, not from Start and End.
    if (scale.Labels.size() < 2)
        return;
    const qsizetype n = scale.Labels.size();
    for (qsizetype i = 0; i < n; ++i) {
        // With three labels over barWidth 3000 from barLeft 500, ticks fall at 500, 2000 and 3500.
        const double xi = barLeft + double(i) / double(n - 1) * barWidth;
        s.line(xi, top + 30, xi, top + 90, s.foreColor());
        const QString& label = scale.Labels.at(i);
        s.setCurrentX(LabelLeft(xi, s.textWidth(label), 0, W));
        s.setCurrentY(top + 90);
        s.print(label);
    }
}

void DrawTimeBar(DrawingSurface& s, const std::array<TimeWindowLists::DateCells, 3>& dates,
    const TimeScaleTicks& scale, qint32 displayPeriodColour, qint32 timeWindowColour, bool hatched)
{
    s.resetScale();
    s.setBackColor(LightGrey);
    s.clear();
    const double SW = s.scaleWidth();
    const double SH = s.scaleHeight();
    // Without a positive span, only the grey background and the outline are drawn.
    if (scale.End > scale.Start) {
        double d[3];
        for (int k = 0; k < 3; ++k)
            d[k] = TimeScale::DateNumberToDecimalYear(TimeWindowLists::DateNumberOf(dates[k]));
        // Positions run across the whole scale width, so a date before Start or after End falls
        // outside the surface.
        auto x = [&](double t) { return (t - scale.Start) / (scale.End - scale.Start) * SW; };
        s.setFillStyle(hatched ? Surface::FillStyle::DiagonalCross : Surface::FillStyle::Solid);
        s.setFillColor(displayPeriodColour);
        s.box(x(d[0]), 0, x(d[1]), SH, displayPeriodColour);
        s.setFillColor(timeWindowColour);
        s.box(x(d[1]), 0, x(d[2]), SH, timeWindowColour);
    }
    s.setFillStyle(Surface::FillStyle::Transparent);
    // The outline is kept three pixels in from the right and one pixel up from the bottom.
    s.box(0, 0, SW - 3 * s.twipsPerPixelX(), SH - s.twipsPerPixelY(), Black);
}

void DrawSwatch(DrawingSurface& s, qint32 colour)
{
    s.resetScale();
    s.clear();
    // The square's half-side is a third of the height. A height of 300 gives 99, so the square
    // spans 15..213 across and 60..258 down.
    const double h = 0.33 * s.height();
    const double cx = h + 15;
    const double cy = h + 60;
    // The draw width is saved here and restored at the end, so the 2-pixel width does not carry
    // over into later drawing on the surface.
    const int width = s.drawWidth();
    s.setDrawWidth(2);
    s.filledBox(cx - h, cy - h, cx + h, cy + h, colour);
    // The fill style is set to transparent so the black outline leaves the fill colour showing.
    s.setFillStyle(Surface::FillStyle::Transparent);
    s.box(cx - h, cy - h, cx + h, cy + h, Black);
    s.setDrawWidth(width);
}

} // namespace TimeWindowDrawing
