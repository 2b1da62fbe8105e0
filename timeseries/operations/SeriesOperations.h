// SeriesOperations: the plot document's side of adding, removing, moving and
// deleting series, and the look a new series gets.
//
// A document keeps per side (0 left, 1 right) TimeSeriesCount lines numbered
// from 1; after every routine here the line tables are sized to the larger
// count, each axis' AxisNumber equals its side's count, and a side left
// without lines has its axis units cleared (the next series brings its own).
// A scatter plot's companion lines (ScatterLines) move with their lines. The
// window keeps its legend lists in step with the same rows.
#pragma once

#include "timeseries/model/PlotDocument.h"

#include <QList>

namespace SeriesOperations {

// The colour value of palette number 1 to 13 (dark blue, dark green, dark
// cyan, dark red, dark magenta, dark yellow, light grey, dark grey, blue,
// green, cyan, red, magenta); other numbers wrap into that range.
[[nodiscard]] qint32 PaletteColour(int number);
// The colour of series number n: palette number ((n - 1) mod 13) + 1.
[[nodiscard]] qint32 SeriesColour(int seriesNumber);
// The marker index of series number n: 1 to 6 for the first six, then 8 on:
// index 7 is the outlier marker and never names a series. Past 79 the
// indexes start again at 1 (still skipping 7), so the index never reaches
// the size byte.
[[nodiscard]] int SeriesMarker(int seriesNumber);
// sizeClass * 256 + SeriesMarker(n).
[[nodiscard]] qint16 SeriesSymbol(int sizeClass, int seriesNumber);

// A new line for series number n with its colour and marker, no regression
// (-2), the regression line shown in a scatter plot only.
[[nodiscard]] PlotLine NewLine(const QString& constituent, const QString& well, int seriesNumber,
    int sizeClass, bool scatterGraph);

// The series number a plot read from a file goes on from, so that a series
// added to it looks like none in its legend: one past the highest series
// whose marker a line of either side still shows (the marker tells the number
// within the 78 series before markers repeat, and with it the colour). 1 for
// a plot without lines.
[[nodiscard]] int NextSeriesNumber(const PlotDocument& document);

// Sizes the tables to the larger count and sets both axis numbers.
void Redimension(PlotDocument& document);

// Appends line as the last of side; in a scatter plot its companion starts
// empty with no regression. Answers the new line's number.
int AppendLine(PlotDocument& document, int side, const PlotLine& line);
// Removes line row (1..count) of side, the later lines moving up.
void RemoveLine(PlotDocument& document, int row, int side);
// Makes room for n lines before line p (1..count + 1) of side: the lines from
// p on move down by n; the n lines from p are left as they were copied and
// are the caller's to fill.
void InsertLines(PlotDocument& document, int side, int p, int n);
// Removes the lines of side whose rows (0-based, as in the legend) are given.
void RemoveRows(PlotDocument& document, int side, QList<int> rows);

// The row a move really goes to: toRow beyond the last line + 1 of toSide
// becomes last + 1. Invalid when a row is below 1 or a side not 0 or 1: -1.
[[nodiscard]] int MoveTarget(
    const PlotDocument& document, int fromRow, int fromSide, int toRow, int toSide);
// Moves line fromRow of fromSide so that it stands before the line that stood
// at toRow of toSide (last when toRow is past the end). Answers false (and
// changes nothing) for rows below 1 or sides outside 0 and 1.
[[nodiscard]] bool MoveLine(
    PlotDocument& document, int fromRow, int fromSide, int toRow, int toSide);

// The refresh after a change of series: units of the axes (and the scatter X
// axis), scales, and the regression of the axes of sides (left first).
// Answers the off-scale list's entries.
[[nodiscard]] QStringList RefreshAxes(PlotDocument& document, const QList<int>& sides);

} // namespace SeriesOperations
