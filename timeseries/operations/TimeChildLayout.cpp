// TimeChildLayout: the layout pass of a time-series window.
#include "timeseries/operations/TimeChildLayout.h"

#include <algorithm>
#include <cmath>

namespace TimeChildLayout {

namespace {

// Whole twips, halves to the even neighbour (the default rounding mode).
[[nodiscard]] double whole(double v)
{
    return std::nearbyint(v);
}

[[nodiscard]] double atLeastZero(double v)
{
    return std::max(0.0, v);
}

} // namespace

// The title's left margin is taken from both sides plus 280 twips; with the design left of 120, an
// outer width of 7000 gives 7000 - 240 - 280 = 6480.
double UserTextWidth(const Controls& controls, double width)
{
    return atLeastZero(width - 2 * controls.txtTitle.Left - 280);
}

double TypedUserTextHeight(int lines, double lineHeight)
{
    // The absolute value keeps the height positive for a negative line height; 3 lines of 195 give
    // 585, 8 lines give 0.
    return lines < 8 ? std::abs(lines * lineHeight) : 0;
}

Result Pass(Controls& c, const Input& in)
{
    Result result;
    double width = in.Width;
    double height = in.Height;
    const bool normal = !in.Minimised && !in.Maximised;
    if (normal) {
        width = std::max(width, MinimumWidth);
        height = std::max(height, MinimumHeight);
    }
    result.Width = width;
    result.Height = height;
    // A maximised child below the minimum asks the main window for a set size instead of being
    // enlarged itself.
    if (!in.MainMinimised && in.Maximised) {
        if (width < MinimumWidth)
            result.MainWidth = 5400;
        if (height < MinimumHeight)
            result.MainHeight = 4100;
    }
    if (in.MainMinimised || in.Minimised) {
        result.Stopped = true;
        return result;
    }
    // In the normal state the client area follows the clamped outer size less the frame; otherwise
    // the reported client size is used.
    const double innerWidth = normal ? width - in.FrameWidth : in.InnerWidth;
    const double innerHeight = normal ? height - in.FrameHeight : in.InnerHeight;

    c.picView.Width = atLeastZero(width - 510 + c.scrVert.Width);
    c.picMem.Width = c.picView.Width;
    c.txtTitle.Width = UserTextWidth(c, width);
    c.txtTitle.Left = c.picView.Left;
    c.txtUserText.Width = c.txtTitle.Width;

    // At least one line is reserved, so an empty user text still keeps a line's height.
    const double wanted = whole(std::abs(std::max(in.UserTextLines, 1) * in.UserTextLineHeight));
    // Differences of up to 2 twips leave the box alone, so rounding of the line height does not
    // move the controls on every pass.
    if (std::abs(wanted - c.txtUserText.Height) > 2)
        c.txtUserText.Height = wanted;

    c.picView.Top = c.txtUserText.Top + c.txtUserText.Height + 30;
    c.scrVert.Top = c.picView.Top;
    const double legendHeight = std::max(c.lstLegend0.Height, c.lstLegend1.Height);

    // The plot fills its frame, so neither scroll bar is ever needed after a
    // pass: both are hidden and the picture sits at the frame's top left.
    c.picMem.Left = 0;
    c.picMem.Top = 0;
    c.picView.Height = atLeastZero(innerHeight - c.picScroll.Height - c.cboOffScale.Height
        - legendHeight - 180 - c.picView.Top);
    c.picMem.Height = c.picView.Height;
    c.scrHor.Width = c.picView.Width;
    c.scrVert.Left = c.picView.Left + c.picView.Width - 12;

    // The bottom band stacks upward: scroll band, off-scale list 60 above it, then the legends 60
    // above that.
    c.cboOffScale.Top = innerHeight - c.picScroll.Height - c.cboOffScale.Height - 60;
    c.lblOffScale.Top = c.cboOffScale.Top + 60;
    c.lstLegend0.Top = c.cboOffScale.Top - legendHeight - 60;
    c.lstLegend1.Top = c.lstLegend0.Top;
    c.picLegend0.Top = c.lstLegend0.Top + 30;
    c.picLegend1.Top = c.picLegend0.Top;

    c.cboOffScale.Width = atLeastZero(innerWidth - c.cboOffScale.Left - 60);
    // The two legends split the width less 180 of margins and gap: 6975 gives 6795 / 2 = 3397.5,
    // rounded to the even 3398.
    c.lstLegend0.Width = atLeastZero(whole((innerWidth - 180) / 2));
    c.lstLegend1.Width = c.lstLegend0.Width;
    c.lstLegend1.Left = c.lstLegend0.Left + c.lstLegend0.Width + 60;
    c.picLegend1.Left = c.lstLegend1.Left + 30;

    // These final widths follow the plot's width and replace those set from UserTextWidth above.
    c.txtTitle.Width = c.picView.Width;
    c.txtUserText.Width = c.txtTitle.Width;
    c.txtTitle.Left = c.picView.Left;
    c.picScroll.Top = innerHeight - c.picScroll.Height;
    c.picScroll.Width = innerWidth;
    return result;
}

} // namespace TimeChildLayout
