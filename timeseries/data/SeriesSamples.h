// SeriesSamples (TimeSeriesBase): filling a plotted line with its samples and
// points, pairing a scatter line with its X companion, the regressions of a
// line and of an axis, and the units of an axis.
//
// Lines are addressed as in PlotDocument: side 0 left / 1 right, number from 1;
// points from index 1. Regressions use a local accumulator each.
#pragma once

#include "timeseries/model/PlotDocument.h"

#include <QString>

#include <functional>

class SampleSource;

namespace TimeSeriesBase {

// What the series reader reports: done, or the reader's user-defined error 100
// (the line's samples cannot be plotted; the caller removes the line).
enum class SeriesReadResult { Ok, UserError100 };

// The series reader: rebuilds a line's Points, Units and ContainsData from its
// DBSamples and DateSelections.
using SeriesReader
    = std::function<SeriesReadResult(PlotLine& line, bool scatterGraph, bool manualOutliers)>;

// The outcome of LoadLineSamples.
struct LoadLineResult {
    enum Code {
        Loaded,        // the line (and its companion) hold their new points
        SourceFailed,  // the study answered no rows (message in Error)
        ReaderError100 // the series reader's error 100
    };
    Code Result = Loaded;
    QString Error; // SourceFailed: the source's message
};

// Re-reads line (side, number) of the document. reload true asks the source for
// the line's rows (by its own Well and Constituent), keeps them as DBSamples
// and copies the study's modification time into the document's Site; reload
// false asks nothing and rebuilds the points from the kept rows. In a scatter
// plot the companion ScatterLines(side, number) is named (reload only) from
// constituent and well and the scatter X item, shares the line's date
// selections, is read the same way, and the two are paired. The line's own
// regression is computed last. A failure stops at once: what was read before
// it stays, and nothing after it runs. source may be null when reload is false.
[[nodiscard]] LoadLineResult LoadLineSamples(PlotDocument& document, const QString& constituent,
    const QString& well, int side, int number, bool reload, SampleSource* source,
    const SeriesReader& reader);

// Keeps the points of y and x that fall on the same date (decimal dates less
// than 0.005 apart, about 1.8 days; exactly 0.005 does not pair), in order:
// point k of y pairs with point k of x. X points before, between and after the
// pairs and Y points without a partner are dropped. When either line has no
// data both lose their points and ContainsData; otherwise ContainsData stays,
// even without a pair. Points in date order are paired in one pass.
void PairScatterPoints(PlotLine& y, PlotLine& x);

// The line's own regression over its detected points (status 1; in a scatter
// plot the companion point must be detected too): x is the decimal date, or
// the companion's value in a scatter plot. For a time series pass the line
// twice. Pairs run only up to the shorter of the two lines.
void ComputeLineRegression(bool scatterGraph, PlotLine& y, const PlotLine& x);

// The regression of lines 1..lineCount of a side over their detected points and
// outliers (status not 0). lineCount < 1 leaves the axis' regression as it was.
void ComputeAxisRegression(PlotAxis& axis, int side, int lineCount, bool scatterGraph,
    const PlotLines& timeSeriesLines, const PlotLines& scatterLines);

// Shows the axis when its side has lines and, when it has no units yet, takes
// the untrimmed units of the first line whose trimmed units are not empty;
// failing that " " when a line looked at has data, else "mg/l".
void SetAxisUnits(int lineCount, PlotAxis& axis, int side, const PlotLines& lines);

} // namespace TimeSeriesBase
