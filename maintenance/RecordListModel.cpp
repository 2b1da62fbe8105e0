// RecordListModel: the record browser's rows, read on demand.
#include "RecordListModel.h"

#include "RecordExportFormat.h"
#include "StudySql.h"
#include "TypedDate.h"
#include "clsDB32API.h"

RecordListModel::RecordListModel(QObject* parent) : QSqlQueryModel(parent)
{
}

void RecordListModel::load(clsDB32API* db, const QList<RecordSortKey>& order)
{
    if (!db || !db->hasOpenStudy()) {
        unload();
        return;
    }
    std::optional<QSqlQuery> query = db->EditGrid(order);
    if (!query) {
        unload();
        return;
    }
    setQuery(std::move(*query));
}

void RecordListModel::unload()
{
    clear();
}

bool RecordListModel::ensureRow(int row)
{
    if (row < 0)
        return false;
    while (row >= rowCount() && canFetchMore())
        fetchMore();
    return row < rowCount();
}

QString RecordListModel::nameAt(int row, Column column) const
{
    return QSqlQueryModel::data(index(row, column), Qt::EditRole).toString().trimmed();
}

qint32 RecordListModel::pkidAt(int row) const
{
    return QSqlQueryModel::data(index(row, Pkid), Qt::EditRole).toInt();
}

QDate RecordListModel::dateAt(int row) const
{
    return StudySql::DateOf(QSqlQueryModel::data(index(row, Date), Qt::EditRole));
}

RecordListModel::Row RecordListModel::rowAt(int row) const
{
    Row r;
    r.pkid = pkidAt(row);
    r.adverseEvent = nameAt(row, AdverseEvent);
    r.drug = nameAt(row, Drug);
    r.date = dateAt(row);
    r.dateText = data(index(row, Date)).toString();
    r.numAEs = data(index(row, NumAEs)).toString();
    r.numAtRisk = data(index(row, NumAtRisk)).toString();
    return r;
}

int RecordListModel::rowOfRecord(qint32 pkid)
{
    for (int row = 0; ensureRow(row); ++row)
        if (pkidAt(row) == pkid)
            return row;
    return -1;
}

QVariant RecordListModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid())
        return QSqlQueryModel::data(index, role);
    const QVariant stored = QSqlQueryModel::data(index, Qt::EditRole);
    switch (index.column()) {
    case AdverseEvent:
    case Drug:
        return stored.toString().trimmed();
    case Date:
        return TypedDate::ShortText(StudySql::DateOf(stored));
    case NumAEs:
    case NumAtRisk:
        return stored.isNull() ? QString()
                               : RecordExportFormat::CountText(float(stored.toDouble()));
    default:
        return stored;
    }
}

Qt::ItemFlags RecordListModel::flags(const QModelIndex& index) const
{
    return QSqlQueryModel::flags(index) & ~Qt::ItemIsEditable;
}
