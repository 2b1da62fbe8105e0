// GraphIndex: where each graph of a graph file starts and what navigation,
// lists, filters and printing need without reading whole records.
//
// A graph file (intra.plt, inter.plt) is the result-file stamp line followed by
// one record per graph, back to back. BuildGraphIndex walks the records by
// their counts only (status, two titles, series count N and N series lines,
// value-axis title, value-label count K and K labels, tick count P and 2P tick
// lines, point count Q and 2Q point lines, limit count R and 2R limit lines);
// it is the authority on where a record ends, and the reader reads the same
// lines. Rows are numbered from 1 in file order; row 0 exists and is empty.
#pragma once

#include "GraphFileError.h"

#include <QList>
#include <QString>

#include <optional>

struct GraphIndexRow {
    qint64 Position = 0;   // 0-based byte offset of the record's status line
    int Status = 0;        // status value; 1 marks a significant graph
    QString Title;         // first title line, trimmed
    QString Subtitle;      // second title line, trimmed
    int LocationCount = 0; // tick count of a LOCATION record, else 0
    QString MajorCaption;  // list-style captions for the file's sort order,
    QString MinorCaption;  // computed once when the index is built
};

struct GraphIndex {
    QList<GraphIndexRow> Rows {GraphIndexRow()}; // row 0 empty, graph n is row n
    int SortOrder = 0; // sort order of the file's stamp (0 adverse-event major)

    int count() const { return int(Rows.size()) - 1; }
    const GraphIndexRow& row(int graph) const { return Rows.at(graph); }
};

// Indexes the file at path. On success index and count hold the new index and
// the number of graphs; on failure they keep their old contents and the error
// names the file, the line and what was expected there. A stamp line without
// a sort order reads as sort order 0.
std::optional<GraphFileError> BuildGraphIndex(const QString& path, GraphIndex& index, int& count);
