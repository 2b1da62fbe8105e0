// clsDB32API: the named recordsets of the open study and the editing and
// deletion of single records and of filtered blocks of records.
//
// Record listings join every report record with its adverse event, drug and
// report date. Filters arrive as RecordFilter values: name lists are bound as
// one JSON array (so a list of any length is one parameter and a name with
// quotes or commas is just a value), dates as ISO texts compared as dates.
#include "clsDB32API.h"

#include "StudySql.h"
#include "TypeConvUtils.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlError>
#include <QSqlRecord>

namespace {

const QString RecordJoin = QStringLiteral(
    " FROM \"Report\""
    " INNER JOIN \"AE\" ON \"AE\".\"ID\" = \"Report\".\"AEID\""
    " INNER JOIN \"SampleDate\" ON \"SampleDate\".\"ID\" = \"Report\".\"SampleDateID\""
    " INNER JOIN \"Drug\" ON \"Drug\".\"ID\" = \"Report\".\"DrugID\"");

const QString RecordColumns = QStringLiteral(
    "SELECT \"Report\".\"ID\" AS \"pkid\", \"Drug\".\"ID\" AS \"DrugID\", \"AE\".\"Name\" AS \"Adverse Event\","
    " \"Drug\".\"Name\" AS \"Drug\", \"SampleDate\".\"Date\" AS \"Date\", \"Report\".\"Count\" AS \"# of AEs\","
    " \"Report\".\"AtRisk\" AS \"# at Risk\"");

// A WHERE condition and the values bound to its placeholders, in order.
struct Condition {
    QStringList parts;
    QVariantList values;

    QString where() const
    {
        return parts.isEmpty() ? QString() : QStringLiteral(" WHERE ") + parts.join(QStringLiteral(" AND "));
    }
};

QString jsonList(const QStringList& names)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(names)).toJson(QJsonDocument::Compact));
}

// The name columns compare without regard to ASCII letter case (COLLATE NOCASE),
// and IN takes the collation of its left side.
Condition conditionOf(const RecordFilter& filter)
{
    Condition c;
    if (filter.startDate.isValid()) {
        c.parts << QStringLiteral("\"SampleDate\".\"Date\" >= ?");
        c.values << StudySql::DateText(filter.startDate);
    }
    if (filter.endDate.isValid()) {
        // Before the next day: a stored date with a time of day still counts.
        c.parts << QStringLiteral("\"SampleDate\".\"Date\" < ?");
        c.values << StudySql::DateText(filter.endDate.addDays(1));
    }
    if (filter.adverseEvents) {
        c.parts << QStringLiteral("\"AE\".\"Name\" IN (SELECT value FROM json_each(?))");
        c.values << jsonList(*filter.adverseEvents);
    }
    if (filter.drugs) {
        c.parts << QStringLiteral("\"Drug\".\"Name\" IN (SELECT value FROM json_each(?))");
        c.values << jsonList(*filter.drugs);
    }
    return c;
}

// A query for reading that can be handed to a model: it may go back.
QSqlQuery runReading(const QSqlDatabase& db, const QString& sql, const QVariantList& values = {})
{
    QSqlQuery query(db);
    if (!query.prepare(sql))
        throw StudySql::ErrorOf(query.lastError());
    for (int i = 0; i < values.size(); ++i)
        query.bindValue(i, values.at(i));
    StudySql::Exec(query);
    return query;
}

QString sortColumn(RecordSortKey key)
{
    switch (key) {
    case RecordSortKey::AdverseEvent:
        return QStringLiteral("\"AE\".\"Name\"");
    case RecordSortKey::Drug:
        return QStringLiteral("\"Drug\".\"Name\"");
    case RecordSortKey::Date:
        return QStringLiteral("\"SampleDate\".\"Date\"");
    }
    return {};
}

} // namespace

// ---- named recordsets -----------------------------------------------------------

std::optional<QSqlQuery> clsDB32API::DataMember(NamedRecordset member)
{
    if (!RefreshMergeRecordsets())
        return std::nullopt;
    switch (member) {
    case NamedRecordset::AE:
        return runReading(cnnCurrentSiteConnection,
                          QStringLiteral("SELECT \"ID\", \"Name\", \"Selected\" FROM \"AE\" ORDER BY \"Name\""));
    case NamedRecordset::Drug:
        return runReading(cnnCurrentSiteConnection,
                          QStringLiteral("SELECT \"ID\", \"Name\", \"Background\", \"Comparator\", \"Intra\""
                                         " FROM \"Drug\" ORDER BY \"Name\""));
    case NamedRecordset::SampleDate:
        return runReading(cnnCurrentSiteConnection,
                          QStringLiteral("SELECT \"Date\" FROM \"SampleDate\" ORDER BY \"Date\""));
    }
    return std::nullopt;
}

std::optional<QSqlQuery> clsDB32API::EditGrid(const QList<RecordSortKey>& order)
{
    if (!RefreshMergeRecordsets())
        return std::nullopt;
    // The record browser always names an order; a listing without one is a
    // caller's fault, reported as the data layer would.
    if (order.isEmpty())
        throw DatabaseError(QStringLiteral("The record list needs at least one sort key."));
    QStringList columns;
    for (RecordSortKey key : order)
        columns << sortColumn(key);
    return runReading(cnnCurrentSiteConnection,
                      RecordColumns + RecordJoin + QStringLiteral(" ORDER BY ") + columns.join(QStringLiteral(", ")));
}

std::optional<QSqlQuery> clsDB32API::PrintExport(const RecordFilter& filter)
{
    if (!RefreshMergeRecordsets())
        return std::nullopt;
    const Condition c = conditionOf(filter);
    return runReading(cnnCurrentSiteConnection,
                      RecordColumns + RecordJoin + c.where()
                          + QStringLiteral(" ORDER BY \"AE\".\"Name\", \"Drug\".\"Name\", \"SampleDate\".\"Date\""),
                      c.values);
}

qint64 clsDB32API::WriteData(const WriteDataSelection& selection,
                             const std::function<void(const WriteDataRow&)>& onRow)
{
    if (!RefreshMergeRecordsets())
        return 0;
    QStringList parts{QStringLiteral("\"AE\".\"Selected\" <> 0")};
    parts << (selection.run == WriteDataSelection::Run::Inter
                  ? QStringLiteral("(\"Drug\".\"Background\" <> 0 OR \"Drug\".\"Comparator\" <> 0)")
                  : QStringLiteral("\"Drug\".\"Intra\" <> 0"));
    QVariantList values;
    if (selection.ignoreAfter.isValid()) {
        // Records dated on the last day stay; later ones are left out.
        parts << QStringLiteral("\"SampleDate\".\"Date\" < ?");
        values << StudySql::DateText(selection.ignoreAfter.addDays(1));
    }
    // The IDs follow their names so that two names equal but for letter case
    // still keep each pair's records together.
    const QString order = selection.order == WriteDataSelection::Order::AdverseEventDrugDate
                              ? QStringLiteral(" ORDER BY \"AE\".\"Name\", \"AE\".\"ID\", \"Drug\".\"Name\","
                                               " \"Drug\".\"ID\", \"SampleDate\".\"Date\"")
                              : QStringLiteral(" ORDER BY \"Drug\".\"Name\", \"Drug\".\"ID\", \"AE\".\"Name\","
                                               " \"AE\".\"ID\", \"SampleDate\".\"Date\"");
    QSqlQuery query = StudySql::Prepare(
        cnnCurrentSiteConnection,
        QStringLiteral("SELECT \"AE\".\"ID\", \"Drug\".\"ID\", \"SampleDate\".\"Date\", \"Report\".\"Count\","
                       " \"Report\".\"AtRisk\"")
            + RecordJoin + QStringLiteral(" WHERE ") + parts.join(QStringLiteral(" AND ")) + order);
    for (int i = 0; i < values.size(); ++i)
        query.bindValue(i, values.at(i));
    StudySql::Exec(query);
    qint64 rows = 0;
    WriteDataRow row;
    while (query.next()) {
        row.AEID = query.value(0).toInt();
        row.DrugID = query.value(1).toInt();
        row.Date = StudySql::DateOf(query.value(2));
        row.NumAEs = query.value(3).toDouble();
        row.NumRisk = query.value(4).toDouble();
        ++rows;
        onRow(row);
    }
    return rows;
}
