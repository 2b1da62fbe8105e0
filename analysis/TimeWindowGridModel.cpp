// TimeWindowGridModel: the time-window editor's grid over its shown list.
#include "analysis/TimeWindowGridModel.h"

TimeWindowGridModel::TimeWindowGridModel(TimeWindowEditor* editor, QObject* parent)
    : QAbstractTableModel(parent), editor(editor)
{
}

void TimeWindowGridModel::setShownList(TimeWindowEditor::List which)
{
    // Begins a reset before `shown` changes, because the two lists can differ in length and views
    // must drop the old row count before the new list is read.
    beginResetModel();
    shown = which;
    endResetModel();
}

void TimeWindowGridModel::refreshBars()
{
    // An empty list has no valid indexes, so no signal is sent.
    if (rowCount() > 0)
        emit dataChanged(index(0, BarColumn), index(rowCount() - 1, BarColumn));
}

int TimeWindowGridModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    // List row 0 is the placeholder, so a list of n rows gives n - 1 grid rows. qMax keeps a list
    // with no rows at all from giving -1.
    return int(qMax<qsizetype>(editor->list(shown).size() - 1, 0));
}

int TimeWindowGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant TimeWindowGridModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    // Model row 0 reads list row 1, skipping the placeholder.
    const int r = index.row() + 1;
    const TimeWindowLists::TimeWindowRow& row = editor->list(shown).at(r);
    switch (role) {
    case Qt::DisplayRole:
        // Only the name column has text; the bar column answers nothing here.
        return index.column() == NameColumn ? QVariant(row.Name) : QVariant();
    case ListRowRole:
        return r;
    case HatchedRole:
        return row.AECount > 0;
    default:
        return {};
    }
}
