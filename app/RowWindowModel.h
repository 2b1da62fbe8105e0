// RowWindowModel: a window of consecutive rows of a table model, the rows a
// grid has in view (the result tables' grid, the merge preview's splits).
//
// A table view keeps an entry per row of its model in its vertical header
// (its row positions and sizes) and builds it whenever the model is reset: at
// millions of rows that is tens of megabytes and a large part of a second
// before the first paint. Through this model the view holds only the rows it
// shows; the grid moves the window as its scroll bar moves (setWindow), and
// the vertical header still shows each row's own number, because header data
// are the source's for the source row.
//
// Rows of the window are source rows first .. first + count - 1; columns and
// the horizontal header are the source's. Data changes of the source reach
// the window's rows they touch; any other change of the source resets it.
#pragma once

#include <QAbstractTableModel>
#include <QPointer>

class RowWindowModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit RowWindowModel(QObject* parent = nullptr);

    void setSourceModel(QAbstractItemModel* model);
    [[nodiscard]] QAbstractItemModel* sourceModel() const { return source; }
    [[nodiscard]] int sourceRowCount() const;

    // Shows `rows` source rows from `first` on, fewer at the end of the
    // source; `first` is kept within the source.
    void setWindow(int first, int rows);
    [[nodiscard]] int firstRow() const { return first; }

    [[nodiscard]] QModelIndex mapToSource(const QModelIndex& index) const;
    [[nodiscard]] QModelIndex mapFromSource(const QModelIndex& index) const;

    [[nodiscard]] int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    [[nodiscard]] int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    [[nodiscard]] QVariant data(
        const QModelIndex& index, int role = Qt::DisplayRole) const override;
    [[nodiscard]] QVariant headerData(
        int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    [[nodiscard]] Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    void sourceDataChanged(
        const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles);
    void sourceHeaderDataChanged(Qt::Orientation orientation, int firstSection, int lastSection);
    void beginSourceReset();
    void endSourceReset();
    [[nodiscard]] int clampedCount(int from) const;

    QPointer<QAbstractItemModel> source;
    int first = 0;  // source row of window row 0
    int wanted = 0; // rows asked for
    int count = 0;  // rows in the window
    bool resetting = false;
};
