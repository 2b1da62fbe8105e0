// RowWindowModel: the rows of a table model a grid has in view.
#include "app/RowWindowModel.h"

#include <algorithm>

RowWindowModel::RowWindowModel(QObject* parent) : QAbstractTableModel(parent)
{
}

// The whole window is reset around the switch, and every connection from the old source to this
// model is dropped first. The window restarts at row 0 and keeps the requested row count: with 20
// wanted and a new source of 7 rows, count is 7.
void RowWindowModel::setSourceModel(QAbstractItemModel* model)
{
    beginResetModel();
    if (source)
        source->disconnect(this);
    source = model;
    if (source) {
        connect(source, &QAbstractItemModel::dataChanged, this, &RowWindowModel::sourceDataChanged);
        connect(source, &QAbstractItemModel::headerDataChanged, this,
            &RowWindowModel::sourceHeaderDataChanged);
        // A source layout change keeps the window's row and column counts, so it is passed on as a
        // layout change of this model.
        connect(source, &QAbstractItemModel::layoutChanged, this, [this] {
            emit layoutAboutToBeChanged();
            emit layoutChanged();
        });
        // Every change of the rows or columns resets the window.
        const auto begin = [this] { beginSourceReset(); };
        const auto end = [this] { endSourceReset(); };
        connect(source, &QAbstractItemModel::modelAboutToBeReset, this, begin);
        connect(source, &QAbstractItemModel::modelReset, this, end);
        connect(source, &QAbstractItemModel::rowsAboutToBeInserted, this, begin);
        connect(source, &QAbstractItemModel::rowsInserted, this, end);
        connect(source, &QAbstractItemModel::rowsAboutToBeRemoved, this, begin);
        connect(source, &QAbstractItemModel::rowsRemoved, this, end);
        connect(source, &QAbstractItemModel::columnsAboutToBeInserted, this, begin);
        connect(source, &QAbstractItemModel::columnsInserted, this, end);
        connect(source, &QAbstractItemModel::columnsAboutToBeRemoved, this, begin);
        connect(source, &QAbstractItemModel::columnsRemoved, this, end);
    }
    first = 0;
    count = clampedCount(first);
    endResetModel();
}

int RowWindowModel::sourceRowCount() const
{
    return source ? source->rowCount() : 0;
}

// The rows left from `from` to the source's end, capped at the requested count and never negative:
// with 20 wanted, 50 source rows and from 40, the answer is 10.
int RowWindowModel::clampedCount(int from) const
{
    return std::max(0, std::min(wanted, sourceRowCount() - from));
}

void RowWindowModel::setWindow(int firstRow, int rows)
{
    wanted = std::max(0, rows);
    const int total = sourceRowCount();
    // The first row is kept on an existing source row, or 0 when the source is empty. With 50
    // rows, a first row of 60 becomes 49 and the count becomes 1.
    const int from = std::clamp(firstRow, 0, std::max(0, total - 1));
    const int newCount = clampedCount(from);
    // A change in count is reported as rows added or removed at the window's end, before the
    // shift, so rows present in both windows keep their indexes.
    if (newCount > count) {
        beginInsertRows(QModelIndex(), count, newCount - 1);
        count = newCount;
        endInsertRows();
    } else if (newCount < count) {
        beginRemoveRows(QModelIndex(), newCount, count - 1);
        count = newCount;
        endRemoveRows();
    }
    // When the start is unchanged, the kept rows still show the same source rows. After a shift,
    // every visible cell and vertical header shows a different source row, so all of them are
    // reported.
    if (from == first)
        return;
    first = from;
    if (count > 0 && columnCount() > 0) {
        emit dataChanged(index(0, 0), index(count - 1, columnCount() - 1));
        emit headerDataChanged(Qt::Vertical, 0, count - 1);
    }
}

QModelIndex RowWindowModel::mapToSource(const QModelIndex& index) const
{
    if (!source || !index.isValid() || index.model() != this)
        return {};
    return source->index(first + index.row(), index.column());
}

QModelIndex RowWindowModel::mapFromSource(const QModelIndex& index) const
{
    // Source rows outside first..first+count-1 have no index in the window.
    if (!source || !index.isValid() || index.model() != source || index.row() < first
        || index.row() >= first + count)
        return {};
    return this->index(index.row() - first, index.column());
}

int RowWindowModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : count;
}

int RowWindowModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() || !source ? 0 : source->columnCount();
}

QVariant RowWindowModel::data(const QModelIndex& index, int role) const
{
    const QModelIndex at = mapToSource(index);
    return at.isValid() ? source->data(at, role) : QVariant();
}

QVariant RowWindowModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (!source)
        return {};
    if (orientation == Qt::Vertical) {
        if (section < 0 || section >= count)
            return {};
        // Vertical headers are offset by first, so the grid shows the source's own row headers.
        section += first;
    }
    return source->headerData(section, orientation, role);
}

Qt::ItemFlags RowWindowModel::flags(const QModelIndex& index) const
{
    const QModelIndex at = mapToSource(index);
    return at.isValid() ? source->flags(at) : Qt::NoItemFlags;
}

void RowWindowModel::sourceDataChanged(
    const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles)
{
    // Only the part of the change inside the window is passed on. With first 100 and count 20, a
    // change to rows 90..105 is reported as rows 0..5.
    const int top = std::max(topLeft.row(), first);
    const int bottom = std::min(bottomRight.row(), first + count - 1);
    if (top > bottom)
        return;
    emit dataChanged(
        index(top - first, topLeft.column()), index(bottom - first, bottomRight.column()), roles);
}

void RowWindowModel::sourceHeaderDataChanged(
    Qt::Orientation orientation, int firstSection, int lastSection)
{
    // Columns are not windowed, so horizontal header changes pass through unchanged.
    if (orientation == Qt::Horizontal) {
        emit headerDataChanged(orientation, firstSection, lastSection);
        return;
    }
    const int top = std::max(firstSection, first);
    const int bottom = std::min(lastSection, first + count - 1);
    if (top <= bottom)
        emit headerDataChanged(orientation, top - first, bottom - first);
}

void RowWindowModel::beginSourceReset()
{
    // The flag pairs each beginResetModel with one endResetModel, even when the source sends extra
    // begin or end signals.
    if (resetting)
        return;
    resetting = true;
    beginResetModel();
}

void RowWindowModel::endSourceReset()
{
    if (!resetting)
        return;
    // The source may have shrunk, so first is re-clamped. With first at 40 and 30 rows left, first
    // becomes 29.
    first = std::clamp(first, 0, std::max(0, sourceRowCount() - 1));
    count = clampedCount(first);
    resetting = false;
    endResetModel();
}
