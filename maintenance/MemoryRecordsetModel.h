// MemoryRecordsetModel: a table model over rows held in memory (a
// MemoryRecordset that stays its owner's), one column per field, presented
// by GridColumnRule: check-box columns can be ticked, everything else is
// read only, texts show trimmed, numbers in the user's form (those of a field
// whose precision() is above 0 rounded to that many significant digits, and
// shown as those digits). Sorting orders the view only; the rows keep
// their order in the recordset.
#pragma once

#include "maintenance/GridColumnRule.h"
#include "studydb/MemoryRecordset.h"

#include <QAbstractTableModel>

class MemoryRecordsetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit MemoryRecordsetModel(QObject* parent = nullptr);

    // Shows the rows (not owned; nullptr shows nothing) in their own order.
    void setRecordset(MemoryRecordset* rows, bool showAllLower = false);
    [[nodiscard]] MemoryRecordset* recordset() const { return rows; }
    // The presentation of a column by its field's name.
    [[nodiscard]] GridColumnRule::Presentation presentation(int column) const;
    // The recordset's row shown at a view row; -1 for none.
    [[nodiscard]] int sourceRow(int viewRow) const;
    // The view row of a recordset row; -1 when it is not shown.
    [[nodiscard]] int viewRow(int sourceRow) const;
    // A header click's sort: ascending, then descending on the same column,
    // then ascending again. Ties keep their present order.
    void sortByColumnClick(int column);
    // The view back in the recordset's order.
    void clearSort();
    [[nodiscard]] int sortColumn() const { return sortedColumn; }
    [[nodiscard]] Qt::SortOrder sortOrder() const { return order; }
    // The rows changed under the model (restored, refilled): shows them anew.
    void reload();
    // A value of a plain column as the grid shows it, and its printout prints
    // it: texts trimmed, numbers in the user's form (those of a field whose
    // precision() is above 0 as that many significant digits), anything else
    // as its text; "" for Null.
    [[nodiscard]] static QString ShownText(const QSqlField& field, const QVariant& value);

    [[nodiscard]] int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    [[nodiscard]] int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    [[nodiscard]] QVariant data(
        const QModelIndex& index, int role = Qt::DisplayRole) const override;
    [[nodiscard]] bool setData(
        const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    [[nodiscard]] Qt::ItemFlags flags(const QModelIndex& index) const override;
    [[nodiscard]] QVariant headerData(
        int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    [[nodiscard]] static bool isNumber(const QVariant& value);

    MemoryRecordset* rows = nullptr; // the rows shown, the opener's
    bool allLower = false;           // lower-case field names shown too
    QList<int> shown;                // recordset row of each view row
    int sortedColumn = -1;           // -1: recordset order
    Qt::SortOrder order = Qt::AscendingOrder;
};
