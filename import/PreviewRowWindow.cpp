// PreviewRowWindow: the rows of the merge preview a view has on screen.
#include "import/PreviewRowWindow.h"

#include "import/MergePreviewModel.h"

#include <algorithm>

// Shows a run of consecutive MergePreviewModel rows as rows 0 to count - 1 of its own table. Cell
// data and vertical headings are forwarded with `first` added to the row; columns and horizontal
// headings pass through unchanged. setPreviewModel resets the window and connects it to the
// preview's change and reset signals, and setWindow later moves or resizes it. Preview changes are
// clipped to the window and shifted by `first`, and a preview reset is wrapped in a reset of the
// window.
PreviewRowWindow::PreviewRowWindow(QObject* parent) : QAbstractTableModel(parent)
{
}

void PreviewRowWindow::setPreviewModel(MergePreviewModel* model)
{
    beginResetModel();
    // Drops every connection from the old preview to this window, so its later signals no longer
    // arrive here.
    if (preview)
        preview->disconnect(this);
    preview = model;
    if (preview) {
        connect(
            preview, &QAbstractItemModel::dataChanged, this, &PreviewRowWindow::previewDataChanged);
        connect(preview, &QAbstractItemModel::headerDataChanged, this,
            &PreviewRowWindow::previewHeaderDataChanged);
        // The preview changes its rows and columns only by a reset.
        connect(preview, &QAbstractItemModel::modelAboutToBeReset, this,
            &PreviewRowWindow::previewAboutToBeReset);
        connect(preview, &QAbstractItemModel::modelReset, this, &PreviewRowWindow::previewReset);
    }
    first = 0;
    // Uses `wanted` from the last setWindow call, which is 0 before any call, so a new preview
    // starts with an empty window.
    count = rowsFrom(first);
    endResetModel();
}

int PreviewRowWindow::previewRowCount() const
{
    return preview ? preview->rowCount() : 0;
}

int PreviewRowWindow::rowsFrom(int from) const
{
    // With wanted 40 and a preview of 100 rows, from 80 gives min(40, 20) = 20 rows; a start past
    // the end gives 0 through the max.
    return std::max(0, std::min(wanted, previewRowCount() - from));
}

void PreviewRowWindow::setWindow(int firstRow, int rows)
{
    wanted = std::max(0, rows);
    // An empty preview clamps to 0; with 100 rows, firstRow 150 becomes 99, and rowsFrom(99) is
    // then at most 1.
    const int from = std::clamp(firstRow, 0, std::max(0, previewRowCount() - 1));
    const int newCount = rowsFrom(from);
    // Rows are added or removed only at the window's end; if the start also moved, the rows that
    // stay are redrawn below.
    if (newCount > count) {
        beginInsertRows(QModelIndex(), count, newCount - 1);
        count = newCount;
        endInsertRows();
    } else if (newCount < count) {
        beginRemoveRows(QModelIndex(), newCount, count - 1);
        count = newCount;
        endRemoveRows();
    }
    if (from == first)
        return;
    first = from;
    // The same rows of the view show other lines: every cell is drawn anew.
    if (count > 0 && columnCount() > 0) {
        emit dataChanged(index(0, 0), index(count - 1, columnCount() - 1));
        emit headerDataChanged(Qt::Vertical, 0, count - 1);
    }
}

int PreviewRowWindow::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : count;
}

int PreviewRowWindow::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() || !preview ? 0 : preview->columnCount();
}

QVariant PreviewRowWindow::data(const QModelIndex& idx, int role) const
{
    if (!preview
        || !checkIndex(idx, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    return preview->data(preview->index(first + idx.row(), idx.column()), role);
}

QVariant PreviewRowWindow::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (!preview)
        return {};
    if (orientation == Qt::Vertical) {
        if (section < 0 || section >= count)
            return {};
        section += first;
    }
    return preview->headerData(section, orientation, role);
}

void PreviewRowWindow::previewDataChanged(
    const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles)
{
    // With first 50 and count 20 the window covers rows 50 to 69, so a change to rows 40 to 55
    // becomes window rows 0 to 5.
    const int top = std::max(topLeft.row(), first);
    const int bottom = std::min(bottomRight.row(), first + count - 1);
    if (top > bottom)
        return;
    emit dataChanged(
        index(top - first, topLeft.column()), index(bottom - first, bottomRight.column()), roles);
}

void PreviewRowWindow::previewHeaderDataChanged(
    Qt::Orientation orientation, int firstSection, int lastSection)
{
    if (orientation == Qt::Horizontal) {
        emit headerDataChanged(orientation, firstSection, lastSection);
        return;
    }
    const int top = std::max(firstSection, first);
    const int bottom = std::min(lastSection, first + count - 1);
    if (top <= bottom)
        emit headerDataChanged(orientation, top - first, bottom - first);
}

void PreviewRowWindow::previewAboutToBeReset()
{
    // The flag keeps begin and end paired, and previewReset ends only a reset begun here.
    if (resetting)
        return;
    resetting = true;
    beginResetModel();
}

void PreviewRowWindow::previewReset()
{
    if (!resetting)
        return;
    // Keeps the old start when the new rows still reach it, otherwise moves it to the last row.
    first = std::clamp(first, 0, std::max(0, previewRowCount() - 1));
    count = rowsFrom(first);
    resetting = false;
    endResetModel();
}
