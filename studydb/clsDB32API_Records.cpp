// clsDB32API: the named recordsets of the open study and the editing and
// deletion of single records and of filtered blocks of records.
//
// Record listings join every report record with its adverse event, drug and
// report date. Filters arrive as RecordFilter values: name lists are bound as
// one JSON array (so a list of any length is one parameter and a name with
// quotes or commas is just a value), dates as ISO texts compared as dates.
#include "studydb/ReportRemoval.h"
#include "studydb/clsDB32API.h"
#include "studydb/merge/MergeLog.h"

#include "studydb/BatchAddState.h"
#include "studydb/CountText.h"
#include "studydb/DrugRole.h"
#include "studydb/SqliteStatement.h"
#include "studydb/StudySql.h"
#include "studydb/StudyTransaction.h"
#include "studydb/merge/StudyMerge.h"

#include <QScopeGuard>
#include <QSqlError>

#include <sqlite3.h>

#include <algorithm>
#include <utility>

namespace {

const QString RecordJoin = QStringLiteral(
    " FROM \"Report\""
    " INNER JOIN \"AE\" ON \"AE\".\"ID\" = \"Report\".\"AEID\""
    " INNER JOIN \"SampleDate\" ON \"SampleDate\".\"ID\" = \"Report\".\"SampleDateID\""
    " INNER JOIN \"Drug\" ON \"Drug\".\"ID\" = \"Report\".\"DrugID\"");

const QString RecordColumns
    = QStringLiteral("SELECT \"Report\".\"ID\" AS \"pkid\", \"Drug\".\"ID\" AS \"DrugID\", "
                     "\"AE\".\"Name\" AS \"Adverse Event\","
                     " \"Drug\".\"Name\" AS \"Drug\", \"SampleDate\".\"Date\" AS \"Date\", "
                     "\"Report\".\"Count\" AS \"# of AEs\","
                     " \"Report\".\"AtRisk\" AS \"# at Risk\"");

// A WHERE condition and the values bound to its placeholders, in order.
struct Condition {
    QStringList parts;
    QVariantList values;

    [[nodiscard]] QString where() const
    {
        return parts.isEmpty() ? QString()
                               : QStringLiteral(" WHERE ") + parts.join(QStringLiteral(" AND "));
    }
};

// The name columns compare without regard to ASCII letter case (COLLATE NOCASE),
// and IN takes the collation of its left side.
[[nodiscard]] Condition conditionOf(const RecordFilter& filter)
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
        c.values << StudySql::JsonList(*filter.adverseEvents);
    }
    if (filter.drugs) {
        c.parts << QStringLiteral("\"Drug\".\"Name\" IN (SELECT value FROM json_each(?))");
        c.values << StudySql::JsonList(*filter.drugs);
    }
    if (filter.adverseEventIDs) {
        c.parts << QStringLiteral("\"Report\".\"AEID\" IN (SELECT value FROM json_each(?))");
        c.values << StudySql::JsonList(*filter.adverseEventIDs);
    }
    if (filter.drugIDs) {
        c.parts << QStringLiteral("\"Report\".\"DrugID\" IN (SELECT value FROM json_each(?))");
        c.values << StudySql::JsonList(*filter.drugIDs);
    }
    return c;
}

// A query for reading. One that can be handed to a model may go back (and
// keeps the rows it has passed); a forward-only one streams, holding no rows.
[[nodiscard]] QSqlQuery runReading(const QSqlDatabase& db, const QString& sql,
    const QVariantList& values = {}, bool forwardOnly = false)
{
    QSqlQuery query(db);
    query.setForwardOnly(forwardOnly);
    if (!query.prepare(sql))
        throw StudySql::ErrorOf(query.lastError());
    for (int i = 0; i < values.size(); ++i)
        query.bindValue(i, values.at(i));
    StudySql::Exec(query);
    return query;
}

[[nodiscard]] QString sortColumn(RecordSortKey key)
{
    switch (key) {
    case RecordSortKey::AdverseEvent:
        return QStringLiteral("\"AE\".\"Name\" COLLATE NameOrder");
    case RecordSortKey::Drug:
        return QStringLiteral("\"Drug\".\"Name\" COLLATE NameOrder");
    case RecordSortKey::Date:
        return QStringLiteral("\"SampleDate\".\"Date\"");
    }
    return {};
}

} // namespace

// ---- named recordsets -----------------------------------------------------------

std::optional<QSqlQuery> clsDB32API::DataMember(NamedRecordset member)
{
    if (!hasOpenStudy())
        return std::nullopt;
    switch (member) {
    case NamedRecordset::AE:
        return runReading(studyConnection(),
            QStringLiteral("SELECT \"ID\", \"Name\", \"Selected\" FROM \"AE\""
                           " ORDER BY \"Name\" COLLATE NameOrder, \"ID\""));
    case NamedRecordset::Drug:
        return runReading(studyConnection(),
            QStringLiteral("SELECT \"ID\", \"Name\", \"Background\", \"Comparator\", \"Intra\""
                           " FROM \"Drug\" ORDER BY \"Name\" COLLATE NameOrder, \"ID\""));
    case NamedRecordset::SampleDate:
        // Its readers walk the dates once, and a study may hold thousands.
        return runReading(studyConnection(),
            QStringLiteral("SELECT \"Date\" FROM \"SampleDate\" ORDER BY \"Date\""), {}, true);
    case NamedRecordset::ConstituentAndUnitNames:
        // A study keeps no units: every adverse event's unit is empty.
        return runReading(studyConnection(),
            QStringLiteral(
                "SELECT \"Name\", '' AS \"Unit\" FROM \"AE\""
                " WHERE \"AliasedTo\" = \"ID\" ORDER BY \"Name\" COLLATE NameOrder, \"ID\""));
    case NamedRecordset::SamplePointNames:
        return runReading(studyConnection(),
            QStringLiteral(
                "SELECT \"Name\" FROM \"Drug\""
                " WHERE \"AliasedTo\" = \"ID\" ORDER BY \"Name\" COLLATE NameOrder, \"ID\""));
    case NamedRecordset::UnitNames:
        return runReading(studyConnection(), QStringLiteral("SELECT '' AS \"Unit\" WHERE 0"));
    case NamedRecordset::ConstituentAliases:
    case NamedRecordset::SamplePointAliases: {
        const QString table = member == NamedRecordset::ConstituentAliases ? QStringLiteral("AE")
                                                                           : QStringLiteral("Drug");
        return runReading(studyConnection(),
            QStringLiteral("SELECT \"t\".\"Name\" AS \"Original Name  \","
                           " CASE WHEN \"t\".\"ID\" = \"t\".\"AliasedTo\" THEN ''"
                           " ELSE \"t2\".\"Name\" END AS \"Aliased To\","
                           " \"t\".\"ID\" AS \"id\", \"t\".\"AliasedTo\" AS \"aliasedto\""
                           " FROM \"%1\" AS \"t\" LEFT JOIN \"%1\" AS \"t2\""
                           " ON \"t2\".\"ID\" = \"t\".\"AliasedTo\""
                           " ORDER BY \"t\".\"Name\" COLLATE NameOrder, \"t\".\"ID\"")
                .arg(table));
    }
    case NamedRecordset::TimeWindows:
        return runReading(studyConnection(),
            QStringLiteral(
                "SELECT \"StartDisplay\", \"StartWindow\", \"EndWindow\", \"Inter\""
                " FROM \"TimeWindow\" ORDER BY \"DrugID\", \"AEID\", \"Inter\", \"ID\""));
    }
    return std::nullopt;
}

std::optional<QSqlQuery> clsDB32API::EditGrid(const QList<RecordSortKey>& order)
{
    if (!hasOpenStudy())
        return std::nullopt;
    // The record browser always names an order; a listing without one is a
    // caller's fault, reported as the data layer would.
    if (order.isEmpty())
        throw DatabaseError(QStringLiteral("The record list needs at least one sort key."));
    QStringList columns;
    for (RecordSortKey key : order)
        columns << sortColumn(key);
    return runReading(studyConnection(),
        RecordColumns + RecordJoin + QStringLiteral(" ORDER BY ")
            + columns.join(QStringLiteral(", ")));
}

std::optional<QSqlQuery> clsDB32API::PrintExport(const RecordFilter& filter)
{
    if (!hasOpenStudy())
        return std::nullopt;
    const Condition c = conditionOf(filter);
    return runReading(studyConnection(),
        RecordColumns + RecordJoin + c.where()
            + QStringLiteral(
                " ORDER BY \"AE\".\"Name\" COLLATE NameOrder, \"Drug\".\"Name\" COLLATE NameOrder,"
                " \"SampleDate\".\"Date\""),
        c.values, true);
}

std::unique_ptr<FilteredReports> clsDB32API::FilteredRecords(const RecordFilter& filter)
{
    if (!hasOpenStudy())
        return nullptr;
    return std::make_unique<FilteredReports>(SqliteStatement::handleOf(studyConnection()), filter);
}

RecordListKeys clsDB32API::ListKeys()
{
    RecordListKeys keys;
    if (!hasOpenStudy())
        return keys;
    QSqlQuery ae = runReading(studyConnection(),
        QStringLiteral(
            "SELECT \"ID\", \"Name\" FROM \"AE\" ORDER BY \"Name\" COLLATE NameOrder, \"ID\""),
        {}, true);
    while (ae.next()) {
        keys.aeIDs << ae.value(0).toInt();
        keys.aeNames << ae.value(1).toString();
    }
    QSqlQuery drug = runReading(studyConnection(),
        QStringLiteral(
            "SELECT \"ID\", \"Name\" FROM \"Drug\" ORDER BY \"Name\" COLLATE NameOrder, \"ID\""),
        {}, true);
    while (drug.next()) {
        keys.drugIDs << drug.value(0).toInt();
        keys.drugNames << drug.value(1).toString();
    }
    QSqlQuery date = runReading(studyConnection(),
        QStringLiteral("SELECT \"ID\", \"Date\" FROM \"SampleDate\" ORDER BY \"Date\", \"ID\""), {},
        true);
    while (date.next()) {
        keys.dateIDs << date.value(0).toInt();
        keys.dates << StudySql::DateOf(date.value(1));
    }
    return keys;
}

void clsDB32API::ReportKeys(ReportKeyList& rows)
{
    rows.clear();
    if (!hasOpenStudy())
        return;
    // A million rows: read through the sqlite3 API, whose per-row cost is a
    // fraction of QtSql's. The order is that of the index "Key", so the study
    // reads that index alone (a third of the table's size) and sorts nothing.
    SqliteStatement count(
        SqliteStatement::handleOf(studyConnection()), "SELECT COUNT(*) FROM \"Report\"");
    if (count.step())
        rows.reserve(size_t(qMax<qint64>(0, count.intAt(0))));
    SqliteStatement scan(SqliteStatement::handleOf(studyConnection()),
        "SELECT \"ID\", \"AEID\", \"DrugID\", \"SampleDateID\" FROM \"Report\""
        " ORDER BY \"AEID\", \"DrugID\", \"SampleDateID\", \"ID\"");
    while (scan.step())
        rows.push_back({qint32(scan.intAt(0)), qint32(scan.intAt(1)), qint32(scan.intAt(2)),
            qint32(scan.intAt(3))});
}

bool clsDB32API::ReportKey(qint32 id, ReportKeyRow& row)
{
    if (!hasOpenStudy())
        return false;
    QSqlQuery& query = statement(QStringLiteral(
        "SELECT \"AEID\", \"DrugID\", \"SampleDateID\" FROM \"Report\" WHERE \"ID\" = ?"));
    query.bindValue(0, id);
    StudySql::Exec(query);
    const bool found = query.next();
    if (found)
        row = {id, query.value(0).toInt(), query.value(1).toInt(), query.value(2).toInt()};
    query.finish();
    return found;
}

QList<ReportCountRow> clsDB32API::ReportCounts(const QList<qint32>& ids)
{
    QList<ReportCountRow> rows;
    if (!hasOpenStudy() || ids.isEmpty())
        return rows;
    QSqlQuery query = runReading(studyConnection(),
        QStringLiteral("SELECT \"ID\", \"Count\", \"AtRisk\" FROM \"Report\""
                       " WHERE \"ID\" IN (SELECT value FROM json_each(?))"),
        {StudySql::JsonList(ids)}, true);
    while (query.next())
        rows.append({query.value(0).toInt(), query.value(1).toDouble(), query.value(2).toDouble()});
    return rows;
}

qint64 clsDB32API::WriteDataByQuery(
    const WriteDataSelection& selection, const std::function<void(const WriteDataRow&)>& onRow)
{
    if (!hasOpenStudy())
        return 0;
    QStringList parts {QStringLiteral("\"AE\".\"Selected\" <> 0")};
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
    // still keep each pair's records together; reports alike in all three keep
    // the order in which they were added.
    const QString order = selection.order == WriteDataSelection::Order::AdverseEventDrugDate
        ? QStringLiteral(" ORDER BY \"AE\".\"Name\" COLLATE NameOrder, \"AE\".\"ID\","
                         " \"Drug\".\"Name\" COLLATE NameOrder,"
                         " \"Drug\".\"ID\", \"SampleDate\".\"Date\", \"Report\".\"ID\"")
        : QStringLiteral(" ORDER BY \"Drug\".\"Name\" COLLATE NameOrder, \"Drug\".\"ID\","
                         " \"AE\".\"Name\" COLLATE NameOrder,"
                         " \"AE\".\"ID\", \"SampleDate\".\"Date\", \"Report\".\"ID\"");
    QSqlQuery query = StudySql::Prepare(studyConnection(),
        QStringLiteral(
            "SELECT \"AE\".\"ID\", \"Drug\".\"ID\", \"SampleDate\".\"Date\", \"Report\".\"Count\","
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

// ---- record editing and deletion --------------------------------------------------

namespace {

// The flag columns a selection list may set, by table.
[[nodiscard]] bool isSelectionColumn(const QString& table, const QString& field)
{
    if (table == QLatin1String("AE"))
        return field == QLatin1String("Selected");
    if (table == QLatin1String("Drug"))
        return std::any_of(std::begin(DrugRoles), std::end(DrugRoles),
            [&field](DrugRole role) { return field == role.field(); });
    return false;
}

[[nodiscard]] bool isNameTable(const QString& table)
{
    return table == QLatin1String("AE") || table == QLatin1String("Drug");
}

} // namespace

bool clsDB32API::UpdateSample(qint32 PKId, const QDate& SampleDate, const QString& Constituent,
    const QString& SamplePoint, double Result, double QLimit, qint32* AddedID)
{
    if (!hasOpenStudy())
        return false;
    const bool adding = PKId <= 0;
    RefuseIfNotAtItsPath(
        adding ? QStringLiteral("add the record to") : QStringLiteral("save the changes to"),
        adding ? QStringLiteral("The record was not added.")
               : QStringLiteral("The record was not changed."));
    // The log row and the change are one transaction: the log never holds an
    // edit that did not happen.
    StudyTransaction transaction(*this);
    const qint32 editID = adding
        ? NextEditLogRecord(QStringLiteral("Add Record"), QStringLiteral(" "), 0)
        : NextEditLogRecord(QStringLiteral("Modify Record"), QStringLiteral(" "), 2);
    qint32 oldDateID = 0;
    if (!adding) {
        QSqlQuery& exists
            = statement(QStringLiteral("SELECT \"SampleDateID\" FROM \"Report\" WHERE \"ID\" = ?"));
        exists.bindValue(0, PKId);
        StudySql::Exec(exists);
        const bool found = exists.next();
        if (found)
            oldDateID = exists.value(0).toInt();
        exists.finish();
        if (!found) {
            // Checked before the names are looked up, so that a missing record
            // leaves no new adverse event, drug or date behind.
            qint16 cancelled = 0;
            raise(&clsDB32API::AlertMessage,
                QStringLiteral("Asked to updated missing drug, ") + QString::number(PKId)
                    + QStringLiteral(" ignoring"),
                cancelled);
            return false;
        }
    }

    qint32 aeID = 0, aeOrgID = 0, drugID = 0, drugOrgID = 0, dateID = 0, added = 0;
    {
        // The names are found or added through a batch of their own; a merge's
        // batch, if one is open, is back in place afterwards whatever happens.
        const auto running = std::exchange(merging->batch,
            std::make_shared<BatchAddState>(SqliteStatement::handleOf(studyConnection())));
        const auto restore = qScopeGuard([&] { merging->batch = running; });
        FindAddAE(Constituent, aeID, aeOrgID, editID, true);
        FindAddSamplePoint(SamplePoint, drugID, drugOrgID, editID, true);
        FindAddSampleDate(SampleDate, dateID, editID);
    }
    if (adding) {
        QSqlQuery& insert = statement(QStringLiteral(
            "INSERT INTO \"Report\" (\"DrugID\", \"OrgDrugID\", \"AEID\", \"OrgAEID\", "
            "\"SampleDateID\", \"Count\","
            " \"OrgCount\", \"AtRisk\", \"OrgAtRisk\", \"BatchID\", \"FilePosition\")"
            " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0)"));
        const QVariantList values = {drugID, drugOrgID, aeID, aeOrgID, dateID,
            CountText::value(Result), CountText::text(Result).left(15), CountText::value(QLimit),
            CountText::text(QLimit).left(15), editID};
        for (int i = 0; i < values.size(); ++i)
            insert.bindValue(i, values.at(i));
        StudySql::Exec(insert);
        added = insert.lastInsertId().toInt();
    } else {
        QSqlQuery& update = statement(QStringLiteral(
            "UPDATE \"Report\" SET \"DrugID\" = ?, \"OrgDrugID\" = ?, \"AEID\" = ?, "
            "\"OrgAEID\" = ?,"
            " \"SampleDateID\" = ?, \"Count\" = ?, \"AtRisk\" = ? WHERE \"ID\" = ?"));
        const QVariantList values = {drugID, drugOrgID, aeID, aeOrgID, dateID,
            CountText::value(Result), CountText::value(QLimit), PKId};
        for (int i = 0; i < values.size(); ++i)
            update.bindValue(i, values.at(i));
        StudySql::Exec(update);
        if (oldDateID != dateID)
            dropUnusedDate(oldDateID);
    }
    transaction.commit();
    if (adding && AddedID)
        *AddedID = added;
    return true;
}

void clsDB32API::DeleteSample(qint32 PKId)
{
    if (PKId <= 0 || !hasOpenStudy())
        return;
    // Logged only together with the deletion; a record that is not there
    // leaves no log row.
    StudyTransaction transaction(*this);
    NextEditLogRecord(QStringLiteral("Delete Record"), QStringLiteral(" "), 1);
    QSqlQuery& date
        = statement(QStringLiteral("SELECT \"SampleDateID\" FROM \"Report\" WHERE \"ID\" = ?"));
    date.bindValue(0, PKId);
    StudySql::Exec(date);
    const qint32 dateID = date.next() ? date.value(0).toInt() : 0;
    date.finish();
    QSqlQuery& remove = statement(QStringLiteral("DELETE FROM \"Report\" WHERE \"ID\" = ?"));
    remove.bindValue(0, PKId);
    StudySql::Exec(remove);
    if (remove.numRowsAffected() > 0) {
        dropUnusedDate(dateID);
        transaction.commit();
    }
}

bool clsDB32API::DeleteRecords(const RecordFilter& filter, qint32& DeletionCount, bool DeleteFlag,
    const std::function<bool(double done)>& progress)
{
    if (!hasOpenStudy())
        return false;
    if (DeleteFlag)
        RefuseIfNotAtItsPath(
            QStringLiteral("delete records from"), QStringLiteral("Nothing was deleted."));
    const Condition c = conditionOf(filter);
    if (!DeleteFlag) {
        // Through the report index alone, as the export counts.
        FilteredReports records(SqliteStatement::handleOf(studyConnection()), filter);
        while (!records.countSome(std::numeric_limits<int>::max())) { }
        DeletionCount = qint32(records.counted());
        return false;
    }
    // The reports are walked by their IDs (CROSS JOIN keeps the report table
    // outermost), the names and dates of each looked up by their keys: each
    // step deletes among its own table pages.
    QStringList parts = {QStringLiteral("\"Report\".\"ID\" > ?1 AND \"Report\".\"ID\" <= ?2")};
    parts += c.parts;
    const QString chosen
        = QStringLiteral(
              "SELECT \"Report\".\"ID\", \"Report\".\"AEID\", \"Report\".\"DrugID\","
              " \"Report\".\"SampleDateID\", \"Report\".\"BatchID\" FROM \"Report\""
              " CROSS JOIN \"AE\" ON \"AE\".\"ID\" = \"Report\".\"AEID\""
              " CROSS JOIN \"SampleDate\" ON \"SampleDate\".\"ID\" = \"Report\".\"SampleDateID\""
              " CROSS JOIN \"Drug\" ON \"Drug\".\"ID\" = \"Report\".\"DrugID\" WHERE ")
        + parts.join(QStringLiteral(" AND "));
    CloseRecordsets();
    const QSqlDatabase& study = studyConnection();
    sqlite3* handle = SqliteStatement::handleOf(study);
    // All or nothing: a deletion stopped or failed halfway is undone. The
    // merges' counts of the records they hold are lowered once for each merge,
    // not by the trigger for each report.
    // The object is busy while the progress window lets events run. The
    // deletion takes most of the gauge, the dates it left unused the rest.
    double shown = 0;
    const auto tell = [&](double done) {
        shown = done;
        if (!progress)
            return true;
        ++busyDepth;
        const auto idle = qScopeGuard([this] { --busyDepth; });
        return progress(done);
    };
    constexpr double DeletionShare = 0.9;
    StudyTransaction transaction(*this);
    const bool counted = MergeLog::PauseRecordCounts(study);
    const qint64 highest = ReportRemoval::HighestID(handle);
    const ReportRemoval::Removed removed = ReportRemoval::Remove(handle, chosen.toUtf8(), c.values,
        0, highest, [&](double done) { return tell(done * DeletionShare); });
    if (removed.stopped)
        return true;
    if (counted) {
        MergeLog::LowerRecordsHeld(study, removed.byBatch);
        MergeLog::KeepRecordCounts(study);
    }
    bool stopped = false;
    const QSet<qint64> unused = ReportRemoval::Unused(
        handle, removed.dates, highest,
        [&](double done) { return tell(DeletionShare + (1 - DeletionShare) * done); }, stopped);
    if (stopped)
        return true;
    dropUnusedDates(unused);
    // Committed with the window's events running, where this is the outermost
    // level: writing the pages of a large deletion takes seconds.
    transaction.commit([&] { tell(shown); });
    DeletionCount = qint32(removed.records);
    return false;
}

namespace {

// A date list of the study (date groups, selected dates) keeps the report
// dates it names, with or without reports.
const QString UnlistedDate
    = QStringLiteral(" AND \"ID\" NOT IN (SELECT \"Selection\".\"Table1ID\" FROM \"Selection\""
                     " INNER JOIN \"SelectionList\""
                     " ON \"SelectionList\".\"ID\" = \"Selection\".\"SelectionListID\""
                     " WHERE \"SelectionList\".\"Type\" IN (2, 3)"
                     " UNION SELECT \"Selection\".\"Table2ID\" FROM \"Selection\""
                     " INNER JOIN \"SelectionList\""
                     " ON \"SelectionList\".\"ID\" = \"Selection\".\"SelectionListID\""
                     " WHERE \"SelectionList\".\"Type\" = 2)");

} // namespace

void clsDB32API::dropUnusedDate(qint32 dateID)
{
    // The search for a report of the date stops at the first it meets.
    QSqlQuery& drop = statement(QStringLiteral("DELETE FROM \"SampleDate\" WHERE \"ID\" = ?"
                                               " AND NOT EXISTS (SELECT 1 FROM \"Report\""
                                               " WHERE \"SampleDateID\" = \"SampleDate\".\"ID\")")
        + UnlistedDate);
    drop.bindValue(0, dateID);
    StudySql::Exec(drop);
}

void clsDB32API::dropUnusedDates(const QSet<qint64>& dates)
{
    QSqlQuery& drop
        = statement(QStringLiteral("DELETE FROM \"SampleDate\" WHERE \"ID\" = ?") + UnlistedDate);
    for (const qint64 id : dates) {
        drop.bindValue(0, id);
        StudySql::Exec(drop);
    }
}

namespace {

// Renames the oldest row whose name folds like the old one.
void renameFirst(
    const QSqlDatabase& db, const QString& table, const QString& oldName, const QString& newName)
{
    const QString key = BatchAddState::nameKey(oldName);
    QSqlQuery rows = StudySql::Prepare(
        db, QStringLiteral("SELECT \"ID\", \"Name\" FROM \"%1\" ORDER BY \"ID\"").arg(table));
    StudySql::Exec(rows);
    while (rows.next()) {
        if (BatchAddState::nameKey(rows.value(1).toString()) != key)
            continue;
        const qint32 id = rows.value(0).toInt();
        rows.finish();
        QSqlQuery rename = StudySql::Prepare(
            db, QStringLiteral("UPDATE \"%1\" SET \"Name\" = ? WHERE \"ID\" = ?").arg(table));
        rename.bindValue(0, StudySql::Text(newName));
        rename.bindValue(1, id);
        StudySql::Exec(rename);
        return;
    }
}

} // namespace

bool clsDB32API::SetConstituentName(
    const QString& strOrgConstituentName, const QString& strNewConstituentName)
{
    if (hasOpenStudy())
        renameFirst(
            studyConnection(), QStringLiteral("AE"), strOrgConstituentName, strNewConstituentName);
    return false;
}

bool clsDB32API::SetSamplePointName(
    const QString& strOrgSamplePointName, const QString& strNewSamplePointName)
{
    if (hasOpenStudy())
        renameFirst(studyConnection(), QStringLiteral("Drug"), strOrgSamplePointName,
            strNewSamplePointName);
    return false;
}

void clsDB32API::SaveSelectionsFromListbox(
    const QList<QPair<qint32, bool>>& lstCons, const QString& strField, const QString& strTableName)
{
    if (!hasOpenStudy())
        return;
    if (!isSelectionColumn(strTableName, strField))
        throw DatabaseError(
            QStringLiteral("%1 has no selection column %2.").arg(strTableName, strField));
    QSqlQuery& update = statement(QStringLiteral("UPDATE \"%1\" SET \"%2\" = ? WHERE \"ID\" = ?")
                                      .arg(strTableName, strField));
    StudyTransaction transaction(*this);
    for (const auto& [id, selected] : lstCons) {
        update.bindValue(0, selected ? 1 : 0);
        update.bindValue(1, id);
        StudySql::Exec(update);
    }
    transaction.commit();
}

void clsDB32API::SaveDrugSelections(const QList<QPair<qint32, bool>>& lstCons, DrugRole role)
{
    SaveSelectionsFromListbox(lstCons, role.field(), QStringLiteral("Drug"));
}

QList<QPair<QString, qint32>> clsDB32API::GetAliasTargets(const QString& TableName, qint32 SourceID)
{
    QList<QPair<QString, qint32>> targets;
    if (!hasOpenStudy())
        return targets;
    if (!isNameTable(TableName))
        throw DatabaseError(QStringLiteral("%1 has no aliases.").arg(TableName));
    QSqlQuery& query
        = statement(QStringLiteral("SELECT \"Name\", \"ID\" FROM \"%1\" WHERE \"BatchID\" >= 0"
                                   " AND \"AliasedTo\" = \"ID\" AND \"ID\" <> ?"
                                   " ORDER BY \"Name\" COLLATE NameOrder, \"ID\"")
                        .arg(TableName));
    query.bindValue(0, SourceID);
    StudySql::Exec(query);
    while (query.next())
        targets.append({query.value(0).toString(), query.value(1).toInt()});
    query.finish();
    return targets;
}
