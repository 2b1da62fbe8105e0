// MemoryRecordsetModel: table model over in-memory rows.
#include "maintenance/MemoryRecordsetModel.h"

#include "app/StringUtils.h"
#include "studydb/NameCollation.h"

#include <QSqlField>

#include <algorithm>
#include <numeric>

MemoryRecordsetModel::MemoryRecordsetModel(QObject* parent) : QAbstractTableModel(parent)
{
}

void MemoryRecordsetModel::setRecordset(MemoryRecordset* recordset, bool showAllLower)
{
    // A full reset rather than a layout change, because the new recordset may have other columns;
    // any sort is dropped and shown becomes 0..n-1.
    beginResetModel();
    rows = recordset;
    allLower = showAllLower;
    sortedColumn = -1;
    order = Qt::AscendingOrder;
    shown.resize(rows ? rows->rows.size() : 0);
    std::iota(shown.begin(), shown.end(), 0);
    endResetModel();
}

void MemoryRecordsetModel::reload()
{
    // setRecordset clears the sort, so the column and order are taken first and applied again over
    // the refreshed rows.
    const int column = sortedColumn;
    const Qt::SortOrder kept = order;
    setRecordset(rows, allLower);
    if (column >= 0)
        sort(column, kept);
}

GridColumnRule::Presentation MemoryRecordsetModel::presentation(int column) const
{
    if (!rows || column < 0 || column >= rows->structure.count())
        return {};
    return GridColumnRule::Present(rows->structure.fieldName(column), allLower);
}

int MemoryRecordsetModel::sourceRow(int viewRow) const
{
    // Out-of-range view rows give -1 rather than reading past shown.
    return viewRow >= 0 && viewRow < shown.size() ? shown.at(viewRow) : -1;
}

int MemoryRecordsetModel::viewRow(int sourceRow) const
{
    // A linear search of shown; indexOf gives -1 when the row is not shown.
    return int(shown.indexOf(sourceRow));
}

int MemoryRecordsetModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(shown.size());
}

int MemoryRecordsetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() || !rows ? 0 : rows->structure.count();
}

QVariant MemoryRecordsetModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !rows || index.row() >= shown.size())
        return {};
    const QSqlRecord& row = rows->rows.at(shown.at(index.row()));
    const QVariant value = row.value(index.column());
    // The kind is worked out from the field's name on every call, so a column's presentation
    // follows setRecordset's showAllLower.
    switch (presentation(index.column()).kind) {
    case GridColumnRule::Kind::CheckBox:
        if (role == Qt::CheckStateRole)
            return value.toBool() ? Qt::Checked : Qt::Unchecked;
        return {};
    case GridColumnRule::Kind::TrueFalse:
        if (role == Qt::DisplayRole)
            return value.isNull()
                ? QString()
                : (value.toBool() ? QStringLiteral("True") : QStringLiteral("False"));
        return {};
    default:
        if (role != Qt::DisplayRole)
            return {};
        // Texts and floating numbers go through ShownText; other types, such as integers and
        // dates, go back as the variant for the view to format.
        if (value.typeId() == QMetaType::QString || isNumber(value))
            return ShownText(rows->structure.field(index.column()), value);
        return value;
    }
}

bool MemoryRecordsetModel::isNumber(const QVariant& value)
{
    // Only Double and Float count as numbers here; integer types are left to the view.
    return !value.isNull()
        && (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float);
}

QString MemoryRecordsetModel::ShownText(const QSqlField& field, const QVariant& value)
{
    if (value.isNull())
        return QString();
    // A number whole and exact in the user's form ("20000001", "12,5"),
    // where the view's own text would show six digits ("2e+07"); one of a
    // field rounded to significant digits shows those digits.
    if (isNumber(value))
        return field.precision() > 0
            ? StringUtils::ShownSignificant(value.toDouble(), field.precision())
            : StringUtils::ShownNumber(value.toDouble());
    return value.toString().trimmed();
}

bool MemoryRecordsetModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // Only CheckStateRole on a check-box column is taken, matching the one column kind that
    // flags() makes user-checkable.
    if (!index.isValid() || !rows || role != Qt::CheckStateRole
        || presentation(index.column()).kind != GridColumnRule::Kind::CheckBox)
        return false;
    QSqlRecord& row = rows->rows[shown.at(index.row())];
    // The tick is written into the recordset's own row through shown, so the owner sees it; any
    // state other than Checked is stored as false.
    row.setValue(index.column(), value.toInt() == Qt::Checked);
    emit dataChanged(index, index, {Qt::CheckStateRole});
    return true;
}

Qt::ItemFlags MemoryRecordsetModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (presentation(index.column()).kind == GridColumnRule::Kind::CheckBox)
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

QVariant MemoryRecordsetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    return presentation(section).caption;
}

void MemoryRecordsetModel::sort(int column, Qt::SortOrder sortOrder)
{
    if (!rows || column < 0 || column >= columnCount())
        return;
    emit layoutAboutToBeChanged();
    // Persistent indexes are recorded as recordset rows before shown is reordered, so they can be
    // found again afterwards.
    const QModelIndexList before = persistentIndexList();
    QList<int> sourceOfBefore;
    for (const QModelIndex& index : before)
        sourceOfBefore << shown.value(index.row(), -1);
    // Texts (the study's names above all) in the study's one order of names,
    // the same on every machine.
    const auto less = [&](int a, int b) {
        const QVariant x = rows->rows.at(a).value(column);
        const QVariant y = rows->rows.at(b).value(column);
        // Null sorts before any value in ascending order, and two Nulls tie.
        if (x.isNull() || y.isNull())
            return x.isNull() && !y.isNull();
        // When either side is text, both are compared as trimmed texts, so a number in a text
        // column sorts by its text.
        if (x.typeId() == QMetaType::QString || y.typeId() == QMetaType::QString)
            return NameCollation::lessThan(x.toString().trimmed(), y.toString().trimmed());
        // Values QVariant cannot order count as not less, and so tie.
        return QVariant::compare(x, y) == QPartialOrdering::Less;
    };
    std::stable_sort(shown.begin(), shown.end(),
        [&](int a, int b) { return sortOrder == Qt::AscendingOrder ? less(a, b) : less(b, a); });
    sortedColumn = column;
    order = sortOrder;
    QModelIndexList after;
    for (int i = 0; i < before.size(); ++i)
        after << (sourceOfBefore.at(i) < 0
                ? QModelIndex()
                : index(int(shown.indexOf(sourceOfBefore.at(i))), before.at(i).column()));
    changePersistentIndexList(before, after);
    emit layoutChanged();
}

void MemoryRecordsetModel::sortByColumnClick(int column)
{
    // Clicking column 2 sorts it ascending, a second click descending, a third ascending; a click
    // on another column always starts ascending.
    sort(column,
        column == sortedColumn && order == Qt::AscendingOrder ? Qt::DescendingOrder
                                                              : Qt::AscendingOrder);
}

void MemoryRecordsetModel::clearSort()
{
    if (!rows)
        return;
    emit layoutAboutToBeChanged();
    // Returning to 0..n-1 restores the recordset's order without reloading its rows.
    std::iota(shown.begin(), shown.end(), 0);
    sortedColumn = -1;
    order = Qt::AscendingOrder;
    emit layoutChanged();
}
