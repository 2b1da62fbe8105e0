// PlotPrinting: the printed page of a plot.
#include "timeseries/render/PlotPrinting.h"

#include "platform/DrawingSurface.h"
#include "platform/PrintDevice.h"
#include "printing/PageText.h"
#include "timeseries/render/PlotRendering.h"

namespace PlotPrinting {
namespace {

constexpr double Gap = 240; // twips between the text block and the plot

// Scales the surface so that the plot's frame fills the rectangle (twips of
// the surface's own system).
void scaleInto(DrawingSurface& target, const PlotInfo& info, double left, double top, double right,
    double bottom)
{
    target.resetScale();
    const double width = target.scaleWidth(), height = target.scaleHeight();
    const TimeSeriesBase::PlotFrame frame = TimeSeriesBase::GetPlotFrame(info);
    const double perX = (frame.Right - frame.Left) / (right - left);
    const double perY = (frame.Bottom - frame.Top) / (bottom - top);
    const double x1 = frame.Left - left * perX;
    const double y1 = frame.Top - top * perY;
    target.scale(x1, y1, x1 + width * perX, y1 + height * perY);
}

} // namespace

bool PrintPlot(
    const PlotDocument& document, PrintDevice& printer, const PageMargins& margins, QString* error)
{
    if (!printer.begin(error))
        return false;
    DrawingSurface& target = printer.surface();
    double offsetX = 0, offsetY = 0;
    const PageArea area = Print::PageAreaInTwips(printer, margins, offsetX, offsetY);
    target.resetScale();
    const double width = area.right - area.left;
    target.setForeColor(0);
    target.setFontName(QStringLiteral("Arial"));

    target.setFontBold(false);
    target.setFontSize(10);
    double y = area.top;
    target.setCurrentX(area.left);
    target.setCurrentY(y);
    target.print(document.Site.Name.trimmed());
    y += target.textHeight(QStringLiteral("Xy"));

    const QString title = document.UserTitle.trimmed();
    if (!title.isEmpty()) {
        target.setFontBold(true);
        target.setFontSize(14);
        const int lines
            = PageText::PrintWrappedLines(target, title, area.left, y, width, true, true);
        y += lines * target.textHeight(QStringLiteral("Xy"));
        target.setFontBold(false);
    }
    const QString text = document.UserText.trimmed();
    if (!text.isEmpty()) {
        target.setFontSize(10);
        const int lines
            = PageText::PrintWrappedLines(target, text, area.left, y, width, false, true);
        y += lines * target.textHeight(QStringLiteral("Xy"));
    }
    y += Gap;

    // What is left of the page holds the plot; a text block that filled the
    // page still leaves a third of it.
    const double plotTop = std::min(y, area.bottom - (area.bottom - area.top) / 3);
    scaleInto(target, document.PlotInfo, area.left, plotTop, area.right, area.bottom);
    TimeSeriesBase::DrawPlot(target, document, false, 0, 1);
    target.resetScale();
    return printer.end(error);
}

} // namespace PlotPrinting
