// PowerCurves: the power chart's axes, curve, captions and ticks.
#include "results/graphs/PowerCurves.h"

#include "app/StringUtils.h"
#include "app/Textsize.h"
#include "platform/DrawingSurface.h"
#include "results/graphs/PowerBase.h"

#include <algorithm>
#include <cmath>

namespace PowerBase {

namespace {

constexpr qint32 Black = 0;

// The curve from point 1 to point 6 as the chart shows it.
void DrawCurve(DrawingSurface& s, PowerChartRecord& r, qint32 colour)
{
    // A reference into record, so the flattening below changes the caller's curve points, point 0
    // included.
    std::array<PowerPoint, 8>& c = r.Curve;
    // The direction comes from comparing point 6 with point 1 only; equal values count as falling.
    const bool rising = c[6].Y > c[1].Y;
    float maxY = c[1].Y, minY = c[1].Y;
    for (int k = 2; k <= 6; ++k) {
        maxY = std::max(maxY, c[size_t(k)].Y);
        minY = std::min(minY, c[size_t(k)].Y);
    }
    // The extremes are taken over points 1 to 6 and then kept within 0..1, the plot box's height.
    maxY = std::min(maxY, 1.0f);
    minY = std::max(minY, 0.0f);

    // A curve that first runs the wrong way starts flat at its extreme value.
    for (int k = 0; k <= 6; ++k) {
        float& y = c[size_t(k)].Y;
        // Example for a rising curve with points 0 to 2 at 0.3, 0.2, 0.1 and a minimum of 0.1:
        // points 0 and 1 become 0.1, and the loop stops at point 2.
        if (rising ? y > minY : y < maxY)
            y = rising ? minY : maxY;
        else
            break;
    }

    // Beyond the threshold the curve approaches the extreme value instead of
    // following the spline, and it never turns back.
    const double threshold = rising ? 0.9 : 0.1;
    // How far the extreme lies past the threshold, e.g. rising with maxY 0.98 gives 0.08; zero or
    // less when the curve never passes it.
    const double D = rising ? maxY - threshold : threshold - minY;
    // py keeps the raw spline value for the crossing test, and ph keeps the height actually drawn;
    // they differ once the curve is beyond the threshold.
    double px = c[1].X, py = c[1].Y, ph = c[1].Y;
    bool crossed = false; // a crossing step has set slope and xc
    double slope = 0, xc = 0;
    bool firstStep = true;
    for (int k = 2; k <= 6; ++k) {
        // The segment from point k-1 to point k uses its neighbours as controls, so derived points
        // 0 and 7 shape only the first and last segments.
        const PowerPoint& P0 = c[size_t(k - 2)];
        const PowerPoint& P1 = c[size_t(k - 1)];
        const PowerPoint& P2 = c[size_t(k)];
        const PowerPoint& P3 = c[size_t(k + 1)];
        auto spline = [](double t, double p0, double p1, double p2, double p3) {
            // Catmull-Rom form: t = 0 gives p1 and t = 1 gives p2, so the pieces meet at the data
            // points.
            return p1 + t * (0.5 * p2 - 0.5 * p0) + t * t * (p0 - 2.5 * p1 + 2 * p2 - 0.5 * p3)
                + t * t * t * (1.5 * p1 - 0.5 * p0 - 1.5 * p2 + 0.5 * p3);
        };
        // t is summed in single precision: 50 steps, the last just below 1.
        for (float t = 0.02f; t <= 1; t += 0.02f) {
            const double x = spline(t, P0.X, P1.X, P2.X, P3.X);
            const double y = spline(t, P0.Y, P1.Y, P2.Y, P3.Y);
            double h;
            const bool beyond = rising ? y > threshold : y < threshold;
            if (!beyond) {
                h = y;
            } else {
                const bool crossing = firstStep || (rising ? py < threshold : py > threshold);
                if (crossing) {
                    // Two equal abscissas or ordinates give no slope: the curve
                    // then stays level.
                    if (x != px && y != py) {
                        slope = (y - py) / (x - px);
                        // The chord's crossing of the threshold: at x = xc the exponential below
                        // gives exactly the threshold, with slope as its gradient, so the curve
                        // leaves the spline without a corner.
                        xc = px + (threshold - py) / (y - py) * (x - px);
                    } else {
                        slope = 0;
                    }
                    crossed = true;
                }
                if (D <= 0)
                    h = rising ? maxY : minY; // no room to approach: at the extreme
                else if (!crossed || slope == 0 || !std::isfinite(slope))
                    h = ph;
                else if (rising)
                    h = maxY - D * std::exp(-slope * (x - xc) / D);
                else
                    h = minY + D * std::exp(slope * (x - xc) / D);
            }
            // Holding the previous drawn height stops the curve from turning back, e.g. a rising
            // spline dipping from 0.7 to 0.68 stays drawn at 0.7.
            h = rising ? std::max(h, ph) : std::min(h, ph);
            h = std::clamp(h, 0.0, 1.0);
            // Drawn from the previous drawn point, not the raw spline point, so the pieces stay
            // joined.
            s.line(px, ph, x, h, colour);
            px = x;
            py = y;
            ph = h;
            firstStep = false;
        }
    }
}

// "Above" on the surface: towards its top edge.
[[nodiscard]] bool IsAbove(const DrawingSurface& s, double y, double than)
{
    // A negative scale height means y grows upwards, as in the scale the caller sets, so a larger
    // y is nearer the top.
    return s.scaleHeight() < 0 ? y > than : y < than;
}

} // namespace

void DrawPowerCurves(DrawingSurface& s, PowerChartRecord& record, const PowerColourTable& colours,
    qint16& lineWidth, bool showGrid)
{
    // An index of 0 is taken as 1 (pen 1), 12 as 9 (pen 100), and 4 gives pen 10; the pen width
    // goes back through lineWidth.
    lineWidth = qint16(LineWidths[std::clamp<int>(lineWidth, 1, 9) - 1]);
    // Kept so that it can be restored before the tick labels and again on return.
    const QString fontName = s.fontName();

    s.line(0, 1, 0, 0, Black);
    s.line(0, 0, 1, 0, Black);
    // Taken before DrawCurve flattens any points; the horizontal ticks depend on it.
    const bool rising = record.Curve[6].Y > record.Curve[1].Y;
    const bool hasData = PowerChartHasData(record);

    if (hasData) {
        if (showGrid) {
            s.setDrawStyle(Surface::DrawStyle::Dot);
            for (double x : {0.6, 0.8})
                s.line(x, 1, x, 0, Black);
            for (double y : {0.05, 0.55, 0.8})
                s.line(0, y, 1, y, Black);
            s.setDrawStyle(Surface::DrawStyle::Solid);
        }
        s.setDrawWidth(lineWidth);
        DrawCurve(s, record, colours[PowerColourTable::Curve]);
    }

    s.setDrawWidth(1);
    // With the caller's scale this is the smaller of the surface's width and height in its own
    // units; abs is needed because the scale height is negative.
    const double S = std::min(
        std::abs(s.width() * 1.32 / s.scaleWidth()), std::abs(s.height() * 1.72 / s.scaleHeight()));

    s.setFontSize(S / 350);
    s.setFontBold(true);
    Textsize::FitTextToBox(s, record.Title, 1.254, 1.0, true);
    // Centred across the whole scale width (-0.22 .. 1.1): a title 0.6 wide starts at x 0.14.
    s.setCurrentX(-0.22 + (1.32 - s.textWidth(record.Title)) / 2);
    s.setCurrentY(1.4 - 1.72 / 30);
    s.print(record.Title);

    // This size is reused for the value-axis caption and the horizontal caption.
    const double subtitleSize = Textsize::FitTextToBox(s, record.Subtitle, 1.188, 1.0, true);
    s.setCurrentY(1.4 - 1.72 / 10);
    s.setCurrentX(-0.22 + (1.32 - s.textWidth(record.Subtitle)) / 2);
    s.print(record.Subtitle);

    if (!hasData) {
        const QString message = QStringLiteral("Statistical power could not be computed");
        const double afterSubtitle = s.currentY();
        Textsize::FitTextToBox(s, message, 0.9, 1.0, true);
        double y = 0.5 - s.textHeight(message);
        // The message never rises above the point where the subtitle finished.
        if (IsAbove(s, y, afterSubtitle))
            y = afterSubtitle;
        s.setCurrentY(y);
        s.setCurrentX((1 - s.textWidth(message)) / 2);
        s.print(message);
        s.setFontSize(subtitleSize);
    }

    // The value-axis caption, one character a line.
    s.setFontSize(subtitleSize);
    // The characters are stacked, so the start is offset from 0.583 by half of their count times
    // one character's height.
    s.setCurrentY(0.583 - record.YCaption.size() * s.textHeight(QStringLiteral("U")) / 2);
    for (const QChar c : std::as_const(record.YCaption)) {
        // Each character is centred on x = 1.32 / 17 - 0.22, about -0.142, left of the value axis.
        s.setCurrentX(1.32 / 17 - 0.22 - s.textWidth(QString(c)) / 2);
        s.print(QString(c));
    }

    s.setFontName(fontName);
    s.setFontBold(false);
    s.setFontSize(S / 550);
    Textsize::FitTextToBox(s, record.XCaption, 1.0, 0.07, true);
    // Label 0 (the top one) sits at y 1 and label 10 at y 0; each is right-aligned 0.02 left of
    // the axis and centred on its tick.
    for (int i = 0; i <= 10; ++i) {
        const double y = (10 - i) / 10.0;
        const QString& label = record.YLabels[size_t(i)];
        s.line(-0.01, y, 0, y, Black);
        s.setCurrentY(y - s.textHeight(label) / 2);
        s.setCurrentX(-0.02 - s.textWidth(label));
        s.print(label);
    }

    Textsize::FitTextToBox(s, record.XCaption, 1.0, 0.07, true);
    // Only a Kind 2 record fills Header3, so other charts print nothing here.
    if (!record.Header3.trimmed().isEmpty()) {
        s.setCurrentX((1 - s.textWidth(record.Header3)) / 2);
        s.setCurrentY(-0.23);
        s.print(record.Header3);
    }

    // The horizontal caption.
    s.setFontSize(subtitleSize);
    s.setFontName(fontName);
    s.setFontBold(true);
    s.setCurrentX((1 - s.textWidth(record.XCaption)) / 2);
    s.setCurrentY(-0.16);
    s.print(record.XCaption);
    s.setFontBold(false);

    // A rising concentration chart gets 12 divisions (13 ticks), every other chart 10 (11 ticks).
    const bool wide = record.Kind == 2 && rising;
    const QString sample = QStringLiteral("0.00X");
    // The sample is fitted to two divisions (2/12 or 2/10), because Kind 2 labels only every
    // second tick.
    Textsize::FitTextToBox(s, sample, wide ? 0.16666 : 0.2, 0.07, true);
    const int N = wide ? 12 : 10;
    for (int i = 0; i <= N; ++i) {
        const double x = double(i) / N;
        s.line(x, 0, x, -0.02, Black);
        s.setCurrentY(-0.02);
        if (record.Kind != 2) {
            const QString& label = record.XLabels[size_t(std::min(i, 10))];
            s.setCurrentX(x - s.textWidth(label) / 2);
            s.print(label);
            continue;
        }
        if (i % 2 != 0)
            continue;
        s.setCurrentX(x - s.textWidth(sample) / 2);
        // Example: i = 6 of 12 with MaxX 40 gives 20; with StandardX 10 the upper label shows 2 in
        // the "0.00X" pattern and the lower one 20.
        const double concentration = double(i) / N * record.MaxX;
        // Without a standard there is no ratio to divide by, so only the raw concentration is
        // printed.
        if (record.StandardX == 0) {
            s.print(StringUtils::Format(concentration, sample));
            continue;
        }
        s.print(StringUtils::Format(concentration / record.StandardX, sample));
        s.setCurrentY(-0.09);
        s.setCurrentX(x - s.textWidth(QStringLiteral("0.00")) / 2);
        s.print(StringUtils::Format(concentration, QStringLiteral("0.00")));
    }
    s.setFontName(fontName);
}

} // namespace PowerBase
