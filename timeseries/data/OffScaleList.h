// OffScaleList (TimeSeriesBase): the texts of the off-scale list under a plot:
// one entry per point outside the drawn scale, or one entry saying that all
// values fit. Computed after the rescaling, from the current limits.
#pragma once

#include "timeseries/model/PlotDocument.h"

#include <QStringList>

namespace TimeSeriesBase {

// The entry shown when no point is off scale.
[[nodiscard]] QString AllValuesFitText();

// The entries in order: left-axis lines before right-axis lines, lines in
// their order, points in date order. A time-series point is listed when its
// value lies outside its axis' limits (a value on a limit is on scale) and its
// date inside the time range; a scatter point when either value lies outside
// its axis. The window shows them and selects the first.
[[nodiscard]] QStringList OffScaleEntries(const PlotDocument& document);

} // namespace TimeSeriesBase
