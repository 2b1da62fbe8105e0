// ScreenShows: what a widget shows on the screen against what it paints.
//
// A view that moves its contents (a scroll, a header's new offset) without
// asking for the part that changed to be drawn again keeps showing the old
// pixels: its model, its indexes and a fresh paint (QWidget::grab) are all
// right while the screen is not. The screen here is the window's backing
// store as last flushed, which the offscreen platform hands back through
// QScreen::grabWindow, so a test reads back what the user sees.
#pragma once

#include <QString>

class QWidget;

namespace ScreenShows {

// Compares the widget's part of the screen with a fresh paint of the widget,
// letting the window's pending paints happen meanwhile, until they agree or
// settleMs have passed: "" when they came to be the same pixels, else where
// they still differ (in the widget's coordinates) and, when `saveAs` is
// given, both pictures saved as <saveAs>-screen.png and
// <saveAs>-painted.png for a look.
QString differenceFromPaint(
    QWidget* widget, const QString& saveAs = QString(), int settleMs = 1000);

} // namespace ScreenShows
