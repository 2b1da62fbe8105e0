// TimeChildLayout: where the controls of a time-series window go, in twips,
// for a window size: title and user text on top, the plot below them, the
// off-scale list and the two legend lists at the bottom, above a reserved
// band. The window measures its texts and applies the result; this does the
// arithmetic only.
//
// Sizes that would come out negative (a long user text in a small window)
// are held at 0.
#pragma once

namespace TimeChildLayout {

struct Box {
    double Left = 0, Top = 0, Width = 0, Height = 0;
};

// The design layout (client area 6975 x 6795).
struct Controls {
    Box txtTitle {120, 60, 6675, 230};
    Box txtUserText {120, 360, 6675, 230};
    Box picView {75, 615, 6555, 4275};
    Box picMem {0, 0, 5355, 3270};
    Box scrHor {75, 4875, 6555, 255};
    Box scrVert {6615, 615, 255, 4275};
    Box lstLegend0 {90, 5190, 2565, 840};
    Box lstLegend1 {2730, 5220, 2565, 840};
    Box picLegend0 {135, 5250, 255, 720};
    Box picLegend1 {2790, 5250, 255, 720};
    Box lblOffScale {90, 6180, 795, 195};
    Box cboOffScale {1020, 6120, 4275, 315};
    Box picScroll {0, 6540, 6975, 255};
};

// What the layout pass needs to know of the window and its texts.
struct Input {
    double Width = 0, Height = 0;           // the window's outer size
    double InnerWidth = 0, InnerHeight = 0; // its client area
    double FrameWidth = 0, FrameHeight = 0; // outer minus inner size
    bool Minimised = false, Maximised = false;
    bool MainMinimised = false;
    int UserTextLines = 1;         // wrapped lines of the user text at its width
    double UserTextLineHeight = 0; // the box's height for its lines, a line's share
};

// What the pass decided besides the controls.
struct Result {
    bool Stopped = false;         // a window was minimised: nothing placed
    double Width = 0, Height = 0; // the window's outer size after the minimum
    double MainWidth = 0;         // not 0: the main window's new width
    double MainHeight = 0;        // not 0: the main window's new height
};

// Minimum outer size of a window in its normal state.
inline constexpr double MinimumWidth = 4900;
inline constexpr double MinimumHeight = 3100;

// The layout pass. The widths of the user text box depend on the window's
// width only, so the caller counts UserTextLines at width
// UserTextWidth(Width) (after the minimum) before calling.
[[nodiscard]] Result Pass(Controls& controls, const Input& input);
// The width the title and user text boxes get for an outer width.
[[nodiscard]] double UserTextWidth(const Controls& controls, double width);

// Height of the user text box for n lines while the user types: 0 ("leave it")
// from 8 lines on, else n line heights.
[[nodiscard]] double TypedUserTextHeight(int lines, double lineHeight);

} // namespace TimeChildLayout
