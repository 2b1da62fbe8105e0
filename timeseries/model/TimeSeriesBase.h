// TimeSeriesBase (model): the axis defaults of a new plot, read from the
// settings section TimeSeries, and the item-name helper the window uses.
//
// Settings are read as written by the program: numbers with "." whatever the
// user's locale. Nothing here writes the section.
#pragma once

#include "timeseries/model/PlotInfo.h"

#include <QString>

namespace TimeSeriesBase {

// Fills the axis defaults of info: LeftAxis ("Left..."), RightAxis
// ("Right..."), ScatterXAxis ("ScatterX..."), then the time axis, in that
// order. An empty file name reads the program's settings store, otherwise that
// INI file. Only the user's values and modes are set; current limits, labels
// and regressions stay as they are.
void LoadDefaultAxesFromIni(PlotInfo& info, const QString& fileName, const QString& section);
// One value axis: <prefix>Min, MinVal, Max, MaxVal, Ticks, TicksVal.
void LoadYAxisDefaultsFromIni(
    PlotAxis& axis, const QString& prefix, const QString& section, const QString& fileName);
// A mode word ("Zero" 0, "Fixed" 1, "Fit Data" 2, "Manual" 3, compared without
// regard to case and untrimmed); any other text gives 0.
[[nodiscard]] qint32 ReadAxisLimitMode(const QString& section, const QString& key,
    const QString& defaultText, const QString& fileName);

// The part of text before its first tab, or the whole text.
[[nodiscard]] QString TextBeforeTab(const QString& text);

} // namespace TimeSeriesBase
