// PlotEnums: the codes of the time-series plot model. The numbers are stored in
// plot documents and read from the settings, so they never change.
#pragma once

#include "analysis/plotline/PlotLineSeries.h" // PointStatus and PlotPoint, shared with the series reader

#include <QtGlobal>

// How an axis limit (or the time range) is chosen; the settings words are
// "Zero", "Fixed", "Fit Data" and "Manual".
enum AxisLimitMode : qint32 {
    LimitZero = 0,    // the minimum is 0, the maximum the user's
    LimitFixed = 1,   // the current limits as they stand
    LimitFitData = 2, // the data's extent
    LimitManual = 3,  // the user's limits
};

// How the tick count of an axis is chosen ("Auto", "Manual").
enum TickMode : qint32 {
    TicksAuto = 0,
    TicksManual = 1,
};

// The vertical axis a line is plotted against; also the first index of the
// line tables.
enum AxisSide : int {
    SideLeft = 0,
    SideRight = 1,
};
