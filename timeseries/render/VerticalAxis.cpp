// VerticalAxis: axis line, rotated or stacked title, ticks and labels.
#include "timeseries/render/VerticalAxis.h"

#include "app/GraphicsUtils.h"
#include "app/StringUtils.h"
#include "app/Textsize.h"
#include "platform/DrawingSurface.h"
#include "results/graphs/MarkerSymbols.h"
#include "timeseries/model/TimeSeriesBase.h"
#include "timeseries/render/AxisTitle.h"
#include "timeseries/render/RenderRules.h"

#include <cmath>

namespace TimeSeriesBase {

void DrawVerticalAxis(DrawingSurface& target, const PlotAxis& axis, double axisX, int lineStyle,
    const QString& titleText, double direction, double labelFontSize, int lineWidthFactor)
{
    using Surface::ScaleMode;
    // Kept because the stacked title may switch the face to "Small Fonts"; it is restored before
    // the labels are drawn.
    const QString savedName = target.fontName();
    // The user scale is read first, then the surface's extents are read in pixels and in twips,
    // and the user scale is set back afterwards. The pixel extents let ScalePoint turn the title
    // anchor into device pixels.
    const double left = target.scaleLeft(), width = target.scaleWidth();
    const double top = target.scaleTop(), height = target.scaleHeight();
    target.setScaleMode(ScaleMode::Pixels);
    const double pixelLeft = target.scaleLeft(), pixelWidth = target.scaleWidth();
    const double pixelTop = target.scaleTop(), pixelHeight = target.scaleHeight();
    target.setScaleMode(ScaleMode::Twips);
    // Twips give the physical aspect. For example, 1.3 x units over 8000 twips and 1.3 y units
    // over 4000 twips give k = (4000 / 1.3) * (1.3 / 8000) = 0.5. The fabs covers a negative
    // height.
    const double twipsWidth = target.scaleWidth(), twipsHeight = target.scaleHeight();
    target.setScaleLeft(left);
    target.setScaleWidth(width);
    target.setScaleTop(top);
    target.setScaleHeight(height);
    // One y unit measured in x units.
    const double k = std::fabs((twipsHeight / height) * (width / twipsWidth));

    // Any style outside 0..6 draws the axis line as style 0.
    const int style = lineStyle >= 0 && lineStyle <= 6 ? lineStyle : 0;
    target.setDrawStyle(Surface::DrawStyle(style));
    WithWidenedPen(target, lineWidthFactor, [&] { target.line(axisX, 1, axisX, 0); });
    // Set back to solid so that the ticks below are drawn solid.
    target.setDrawStyle(Surface::DrawStyle::Solid);

    const QString item = TextBeforeTab(titleText);
    if (SurfaceFontIsScalable(target)) {
        const QString title = AxisTitle(titleText.isEmpty() ? QString() : item, axis.Units);
        target.setFontSize(Textsize::FitTextToBox(target, title, k, 1.0, false));
        const double x = axisX + direction * 0.18 + target.textHeight(QStringLiteral("X")) * k / 2;
        // The title's width in x units, divided by k, is its length in y units, and the title is
        // centred in the unit height. A width of 0.4 with k 0.5 gives 0.8, so y is 0.1.
        const double y = (1 - std::fabs(target.textWidth(title)) / k) / 2;
        const QPoint anchor = RenderGraph::ScalePoint(
            x, y, left, width, top, height, pixelLeft, pixelWidth, pixelTop, pixelHeight);
        GraphicsUtils::DrawRotatedText(target, title, 90, anchor.x(), anchor.y());
    } else {
        // Stacked a character a line, the brackets left out.
        const QString title = titleText.isEmpty() || axis.Units.trimmed().isEmpty()
            ? AxisTitle(titleText.isEmpty() ? QString() : item, axis.Units)
            : item + " " + axis.Units;
        const int length = int(title.size());
        // Each character gets a box 0.04 wide and 1.2 / length tall; 12 characters give 0.1 each.
        SmallFontsRule(target,
            Textsize::FitTextToBox(
                target, QStringLiteral("W"), 0.04, length > 0 ? 1.2 / length : 1.0, false));
        for (int c = 1; c <= length; ++c) {
            const QString character = title.mid(c - 1, 1);
            // Character c is placed at y = 1 - c / length, so the last one sits at 0.
            target.setCurrentY(1.0 - double(c) / length);
            target.setCurrentX(
                axisX + direction * 0.18 - std::fabs(target.textWidth(character)) / 2);
            target.print(character);
        }
    }

    target.setFontName(savedName);
    target.setFontSize(labelFontSize);
    // This is the same rule as SmallFontsRule, applied after the saved face is back.
    if (labelFontSize < 7 && !target.isPrinter()) {
        target.setFontName(QStringLiteral("Small Fonts"));
        target.setFontSize(labelFontSize);
        target.setFontBold(false);
    }

    // A non-finite tick value counts as 1. Rounding is half to even, so 2.5 gives 2 intervals and
    // n + 1 ticks.
    const double rounded
        = std::isfinite(axis.TicksVal) ? StringUtils::RoundHalfEven(axis.TicksVal) : 1;
    const int n = rounded < 1 ? 1 : int(rounded);
    WithWidenedPen(target, lineWidthFactor, [&] {
        for (int i = 0; i <= n; ++i) {
            const double y = double(i) / n;
            target.line(axisX + direction * 0.01, y, axisX, y);
            // Labels run from the top: the tick at y = i / n shows YLabel(n - i).
            const QString label = StringUtils::ShownNumber(axis.YLabel.value(n - i));
            target.setCurrentY(target.currentY() - target.textHeight(label) / 2);
            double x = axisX + direction * 0.02;
            // On the left axis the label is right-aligned so that it ends 0.02 left of the axis.
            if (direction < 1)
                x -= std::fabs(target.textWidth(label));
            target.setCurrentX(x);
            target.print(label);
        }
    });
}

} // namespace TimeSeriesBase
