// GraphFileWriter: the pieces of a graph block shared by the engines that write graph
// files: the value-axis and date-axis tick labels, the 1-2-5 rounding of the value-axis
// top, and the point and limit-line records.
//
// Label cells are 10 characters; each is written on a free-format line of its own (one
// blank, then the cell). Coordinates are written (2F15.6) with the symbol (2X,I2) after
// a point.
#pragma once

#include "engines/common/EngineTextFile.h"

#include <string>
#include <vector>

namespace GraphFileWriter {

constexpr int kLabelCellWidth = 10;

// Fills `count` cells (resized) with tick labels from `top` down to `bottom`, evenly spaced:
// label i (0 at the top) is bottom + (top - bottom) x (count - 1 - i) / (count - 1), worked
// out for each label, so the first is top and the last bottom exactly, at any size.
// The range top - bottom picks the format: 50 or above (F10.0), 10 to below 50 (F8.1),
// 1 to below 10 (F8.2), below 1 (F8.4); an F8 label is followed by two blanks. A label too
// wide for its field (10^9 and more in F10.0) is written whole, wider than its cell.
void WriteValueAxisLabels(std::vector<std::string>& cells, double top, double bottom, int count,
    int cellWidth = kLabelCellWidth);

// Fills the lower and upper rows of date labels for the years firstYear..lastYear and
// returns their count C; both rows hold C + 1 cells, the last one blank. One year shows
// the twelve months; two to six years show chosen months each year with the year under the
// first month of the year; 7 to 10 years label every year, 11 to 20 every second year,
// more every third year (no cap on the number of cells).
[[nodiscard]] int WriteDateAxisLabels(
    int lastYear, int firstYear, std::vector<std::string>& lower, std::vector<std::string>& upper);

// The top of a value axis: 0.001 for a value of 0.001 or less, else the first of 0.001,
// 0.002, 0.005, 0.01, ..., 2e10, 5e10 that is not below it; a value above 5e10 unchanged.
[[nodiscard]] double ValueAxisTop(double value);

// "(2F15.6,2X,I2)": a data point or a base line.
[[nodiscard]] std::string pointLine(double x, double y, int symbol);
// "(2F15.6)": one end of a limit line.
[[nodiscard]] std::string limitLine(double x, double y);
// The same lines formatted straight into the writer's buffer.
void writePointLine(EngineTextWriter& out, double x, double y, int symbol);
void writeLimitLine(EngineTextWriter& out, double x, double y);

// The value axis of a graph block: the count line, then a line per label of
// WriteValueAxisLabels. The texts of recent axes are kept for the blocks that follow.
void writeValueAxis(EngineTextWriter& out, double top, double bottom, int count);
// The date axis of a graph block: the line of C + 1, then the C + 1 cells of the upper and
// of the lower row of WriteDateAxisLabels, a line each; returns C. The texts of recent axes
// are kept for the blocks that follow.
[[nodiscard]] int writeDateAxis(EngineTextWriter& out, int lastYear, int firstYear);

// The points of a series, the same lines as writePointLine: first (x, y, 1) for every
// point, then its base line (x, 0, 5) for every point; each x is formatted once.
void writeSeriesLines(
    EngineTextWriter& out, const std::vector<double>& xs, const std::vector<double>& ys);

// Writes the count line and then one free-format line per cell.
void writeCells(EngineTextWriter& out, const std::vector<std::string>& cells);
// Writes only the first `count` cells, one free-format line each.
void writeCellLines(EngineTextWriter& out, const std::vector<std::string>& cells, int count);

} // namespace GraphFileWriter
