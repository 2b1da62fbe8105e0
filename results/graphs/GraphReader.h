// GraphReader: one record of a graph file into a GraphRecord.
//
// ReadGraph jumps to a record's position (from the GraphIndex), parses the
// record line by line (series lines with their keyword table, value labels,
// ticks, the two point layers, the limit block), works out the non-detect
// levels, the status text and the number of legend rows, and has the axes
// prepared (GraphAxisPreparation). It keeps no state between calls.
//
// Failures: the file cannot be opened; the file changed while it was read
// (GraphFile::changed); the position is not the start of a
// record of this file (for example after the file was rewritten without the
// index being rebuilt); the record is shorter than its counts; a status, count
// or coordinate that is not a number; a value-label count below 1; a stored
// series line or a point whose series number lies outside 0 to the highest
// series number; a point line without its series number; more than four
// unlabelled limit lines; a limit count below 1 (the block would lack its
// background line). A failure names the file, the line and what was expected,
// and whether it lies where the file ends (fileEnded: a record beyond the end,
// or one that ends in the file's last line or before it); the record is then
// partly filled and must not be drawn.
#pragma once

#include "results/graphs/GraphFileError.h"
#include "results/graphs/GraphRecord.h"

#include <QDate>
#include <QList>

#include <optional>

class GraphFile;

struct ReadGraphOptions {
    // sortOrder is the order of the graph file's result stamp: 0 adverse-event
    // major, anything else drug major. It words Caption1 and Caption2.
    explicit ReadGraphOptions(int sortOrder) : sortOrder(sortOrder) { }

    float xMinForced = 0;          // > 0 replaces the date-axis start
    float xMaxForced = 0;          // > 0 replaces the date-axis end
    bool prepareValueAxis = true;  // range, log/linear, floating, relabelling
    bool allowAutoLog = false;     // with yScalingMode 2 the reader chooses LogScale
    bool includeUserLimit = false; // the user limit counts for the range
    int yScalingMode = 0;          // 0 linear, 1 logarithmic, 2 automatic
    int yOffsetMode = 0;           // 0 fixed, 1 floating, 2 automatic
    bool showThirdLimit = false;   // copied into ShowThirdLimit
    bool headerOnly = false;       // stop after the series lines
    int sortOrder = 0;
    QDate today; // the date axis of a record without dates; invalid: today
};

// Reads the record at position of file into record; plotFile is the graph
// file's name, its kind key ("intra.plt", "inter.plt"). legendRows receives
// the number of legend rows the graph needs (13 for a header-only read).
[[nodiscard]] std::optional<GraphFileError> ReadGraph(GraphRecord& record, int& legendRows,
    const GraphFile& file, qint64 position, const QString& plotFile,
    const ReadGraphOptions& options);
// The same, opening the file at path for this one read; the kind key is the
// path's file name.
[[nodiscard]] std::optional<GraphFileError> ReadGraph(GraphRecord& record, int& legendRows,
    const QString& path, qint64 position, const ReadGraphOptions& options);

// The median y of one series' points within [xFrom, xTo] (every x when the two
// are equal): the lower middle value for an even count; -1 when none.
[[nodiscard]] float SeriesMedian(
    int series, const QList<GraphPoint>& points, float xFrom, float xTo);
