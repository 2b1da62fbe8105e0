// GroupRangeScans: the common time range and the common value range of one
// group of graphs (the graphs of one adverse event or drug), read straight
// from the lines of the job's graph file before the group's first graph is
// printed, without building graph records.
//
// Values on point and limit lines are fractions of their graph's top value
// label; the value range comes back in value units. A graph counts when its
// status is 1 (significant) or includeAll is set; the job's selection is not
// consulted. A malformed record throws GraphFileError.
#pragma once

#include "results/graphs/GraphFileError.h"

#include <QDate>
#include <QList>
#include <QString>

class GraphFile;
class GraphFileCursor;
struct GraphIndex;

namespace Plotsprt {

// The time range (decimal years) of the group's graphs: every point's x; a
// graph with a LOCATION series line takes no part. No point at all: the
// numeric time labels (end + 1); none either: around today's year. Never
// empty (xMin <= xMax - 1 when they would cross).
void PrescanTimeRange(const GraphFile& file, const GraphIndex& index, const QList<int>& group,
    bool includeAll, const QDate& today, float& xMin, float& xMax);

// The common value axis of a group.
struct GroupValueRange {
    float YMin = 0;              // smallest positive mean or limit, value units
    float YMax = 1;              // largest mean or limit, value units
    QList<QString> Labels;       // value labels of the graph with the largest top label
    int Count = 0;               // their number
    bool HasNonPositive = false; // a mean of 0 or below, or a zero non-detect level
};
[[nodiscard]] GroupValueRange PrescanValueRange(const GraphFile& file, const GraphIndex& index,
    const QList<int>& group, bool showUserLimit, bool includeAll);

// The largest and smallest value of one graph's points and limit lines as
// fractions of its top label (-1 and 2 when nothing counts). The cursor
// stands after the value labels of the record and ends after its limit block.
struct PrintScale {
    float MaxFactor = -1;
    float MinFactor = 2;
    bool NonPositive = false;
};
[[nodiscard]] PrintScale AdjustPrintScale(GraphFileCursor& cursor, const QString& path,
    bool averaging, bool showUserLimit, const QList<bool>& seriesFlags);

} // namespace Plotsprt
