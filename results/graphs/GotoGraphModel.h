// GotoGraphModel: the go-to dialog's list of a graph window's graphs, one row
// per listed graph in graph-number order, with three columns: the marker ("*"
// for a status other than 0, else one blank), the major caption and the minor
// caption. With significant graphs only, the graphs of status 0 are left out
// (so a graph of status 2 is listed, although the graph search counts only
// status 1 as significant).
//
// The model keeps a copy of the window's index and, per row, only the graph
// number: captions come from the index's rows when asked for, so a file of
// 100,000 graphs lists at once. Rows are found by graph number (a binary
// search), never by their captions, so two graphs whose captions begin alike
// are never taken for one another.
#pragma once

#include "results/graphs/GraphIndex.h"

#include <QAbstractTableModel>

#include <functional>
#include <vector>

class GotoGraphModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { MarkerColumn, MajorColumn, MinorColumn, ColumnCount };
    // The graph number of a row, under Qt::UserRole.
    static constexpr int GraphRole = Qt::UserRole;

    explicit GotoGraphModel(QObject* parent = nullptr);

    // Takes a copy of index and lists its graphs (all, or with failuresOnly
    // those of a status other than 0).
    void setIndex(const GraphIndex& index, bool failuresOnly);
    // Lists the graphs again from the same index.
    void fill(bool failuresOnly);
    [[nodiscard]] const GraphIndex& graphIndex() const { return m_index; }

    [[nodiscard]] int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    [[nodiscard]] int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    [[nodiscard]] QVariant data(
        const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // The graph number of a row; 0 for a row outside the list.
    [[nodiscard]] int graphAt(int row) const;
    // The row of a graph number; -1 when the graph is not listed.
    [[nodiscard]] int rowOfGraph(int graph) const;
    // The widths of the widest major and minor captions listed, as measure
    // gives them (0 when nothing is listed). Each distinct caption is measured
    // once; the one with the most characters need not be the widest.
    [[nodiscard]] int widestMajor(const std::function<int(const QString&)>& measure) const;
    [[nodiscard]] int widestMinor(const std::function<int(const QString&)>& measure) const;

    // The incremental search: from topRow, the first row whose major caption
    // begins with major (as names are ordered: letter case and accents aside)
    // when major is not empty; then, from that row on (from row 0 when major
    // is empty), the first row whose minor caption begins with minor when
    // minor is not empty, whatever its major caption. A major text that
    // matches nothing leaves the result at topRow and the minor search finds
    // nothing after it.
    [[nodiscard]] int search(const QString& major, const QString& minor, int topRow) const;

private:
    [[nodiscard]] GraphIndexRow indexRow(int row) const;

    GraphIndex m_index;        // a copy of the window's index
    std::vector<int> m_graphs; // graph number of each row, ascending
};
