// TimeWindowDrawing: what the time-window editor draws, on the program's
// drawing surface in twips: the timeline over the report dates with the
// display period and the time window of the date boxes, the year scale under
// the grid's time-bar column, one drug's time bar, and a colour swatch.
//
// Every date is placed by its decimal year of 365 days (TimeScale). Colours are
// 0x00BBGGRR values. Nothing here pumps events or touches a widget.
#pragma once

#include "analysis/TimeScale.h"
#include "analysis/TimeWindowLists.h"

#include <QList>

#include <array>
#include <optional>

class DrawingSurface;

namespace TimeWindowDrawing {

// Fixed colours of the drawings.
constexpr qint32 LightGrey = 12632256; // red, green and blue 192
constexpr qint32 Black = 0;
// The timeline's right end kept free for the update button, in twips.
constexpr double ButtonStripTwips = 1050;

// What the timeline shows.
struct TimelinePicture {
    TimeScaleTicks Scale;           // built from the report dates and the boxes
    bool DatesValid = false;        // all three boxes hold dates
    std::array<double, 3> Dates {}; // the boxes' decimal years (display start, window start, end)
    QList<double> Marks;            // the report dates' decimal years
    qint32 DisplayPeriodColour = 16776960;
    qint32 TimeWindowColour = 65535;
};

// The decimal year under a point of the timeline's band, x in twips on a
// picture W twips wide; no value off the band (left of it, or over the strip
// kept for the button) or when the scale is empty.
[[nodiscard]] std::optional<double> TimelineYearAt(double x, double W, const TimeScaleTicks& scale);

// The timeline on the whole surface (cleared first, in its back colour): a
// strip of tick labels at the top, then the grey band with the two coloured
// spans, its black outline, a tick per label, and a short black mark per
// report date.
void DrawTimeline(DrawingSurface& s, const TimelinePicture& picture);

// The year scale of the time bars: a line in the window-frame colour at the
// top, and a tick with its label per label of the scale across barWidth twips
// from barLeft; labels are kept inside the surface.
void DrawYearScale(
    DrawingSurface& s, const TimeScaleTicks& scale, double top, double barLeft, double barWidth);

// One drug's bar on the whole surface (cleared in light grey): the display
// period and the time window in their colours on the bar scale, diagonally
// cross-hatched when hatched, and a black outline. No spans on an empty scale.
void DrawTimeBar(DrawingSurface& s, const std::array<TimeWindowLists::DateCells, 3>& dates,
    const TimeScaleTicks& scale, qint32 displayPeriodColour, qint32 timeWindowColour, bool hatched);

// A colour swatch: a square in the colour with a black outline, sized by the
// surface's height, at its left.
void DrawSwatch(DrawingSurface& s, qint32 colour);

} // namespace TimeWindowDrawing
