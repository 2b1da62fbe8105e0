// StudySeriesReader: the program's series reader (TravenorDB's
// LoadSeriesFromRecordset) as the reader a plot line is loaded with.
#pragma once

#include "timeseries/data/SeriesSamples.h"

namespace TimeSeriesBase {

// Reads a line's points from its kept sample rows and date selections. The
// reader's error 100 (number -2147221404) comes back as UserError100; any
// other failure the reader has already told the user of, and the line keeps
// what was read.
[[nodiscard]] SeriesReader StudySeriesReader();

} // namespace TimeSeriesBase
