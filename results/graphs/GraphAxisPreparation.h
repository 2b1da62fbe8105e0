// GraphAxisPreparation: turns a parsed record's file values into what the
// renderer draws against. The date axis: its range in whole years (or
// locations), its tick labels, and every x of the points and the converted
// lines as a fraction of the axis. The value axis, when asked: the data range,
// logarithmic or linear, floating or from zero, new labels when the data reach
// beyond the written ones, and the logarithmic decades. Runs inside ReadGraph.
#pragma once

#include "results/graphs/GraphRecord.h"

#include <QDate>

struct ReadGraphOptions;

namespace GraphAxisPreparation {

// What the reader hands over besides the record.
struct Inputs {
    double dateStart = 10000; // smallest x of the points (10000: no points)
    double dateEnd = -10000;  // largest x of the points
    int limitCount = 0;       // R of the limit block
    QString distribution;     // "Poisson" or "Gamma Limit" from the method line
};

// Prepares both axes (the value axis when the options ask) and sets the kind's
// status text, the background line's label and DataLegendName. The reader has
// checked every point's series number against the symbol table.
void Prepare(
    GraphRecord& record, const Inputs& inputs, const ReadGraphOptions& options, const QDate& today);

// X extent of a line as fractions of the axis: X2 raised to start, both
// converted, each above 1 lowered to 1 (X1 is not raised to 0).
void ScaleRangePair(GraphLimitLine& line, float start, float span);
// Start moved down and end up to multiples of step (whole numbers rounded a
// half to even); span recomputed.
void AlignRangeToStep(float& start, float& span, float step);
// The data range of a record in fractions of its top value (both untouched
// when nothing counts) and whether a value of 0 occurs, over the values drawn:
// the main points, the second layer's from its first point above 0
// (FirstPositiveIndex) on, and the limit lines.
void ComputeValueRange(const GraphRecord& record, double& minValue, double& maxValue,
    bool& zeroFound, bool includeUserLimit);

} // namespace GraphAxisPreparation
