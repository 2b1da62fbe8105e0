// clsDB32API: selection lists and date selections.
//
// A list is a SelectionList row naming the table its members come from; each
// member is a Selection row holding the member's ID (and, for date groups,
// the ID of a second date). Lists written by the earlier product name its
// tables ("Constituents", "SamplePoints", "SelectionLists"); those names are
// read as the study's own, and new lists name the study's tables.
#include "studydb/clsDB32API.h"

#include "app/INISettings.h"
#include "app/TypeConvUtils.h"
#include "studydb/BatchAddState.h"
#include "studydb/LegacyRecordsets.h"
#include "studydb/StudySql.h"
#include "studydb/StudyTransaction.h"

#include <QSet>

#include <map>

namespace {

// The study's table that a list's table name stands for; other names as
// they stand (trimmed).
[[nodiscard]] QString studyTable(const QString& name)
{
    const QString trimmed = name.trimmed();
    const auto is = [&](const char* text) {
        return trimmed.compare(QLatin1String(text), Qt::CaseInsensitive) == 0;
    };
    if (is("Constituents") || is("AE"))
        return QStringLiteral("AE");
    if (is("SamplePoints") || is("Drug"))
        return QStringLiteral("Drug");
    if (is("SelectionLists") || is("SelectionList"))
        return QStringLiteral("SelectionList");
    if (is("SampleDate"))
        return QStringLiteral("SampleDate");
    return trimmed;
}

// Lists of lists hold other lists as members, so their Table1ID or Table2ID values are
// SelectionList IDs; deleteTree follows only those columns.
[[nodiscard]] bool isListOfLists(const QString& table)
{
    return studyTable(table) == QLatin1String("SelectionList");
}

// Table and field names a new list of the type gets.
struct ListTables {
    // Date groups (type 2) name a second table and field for the group's end date; every other
    // type leaves the second pair empty.
    QString table1, field1, table2, field2;
};

// An unknown type gets four empty names, which FindAddByName still writes into the new list's row.
[[nodiscard]] ListTables tablesOfType(qint32 type)
{
    switch (type) {
    case 0:
        return {QStringLiteral("AE"), QStringLiteral("Name"), {}, {}};
    case 1:
        return {QStringLiteral("Drug"), QStringLiteral("Name"), {}, {}};
    case 2:
        return {QStringLiteral("SampleDate"), QStringLiteral("Date"), QStringLiteral("SampleDate"),
            QStringLiteral("Date")};
    case 3:
        return {QStringLiteral("SampleDate"), QStringLiteral("Date"), {}, {}};
    case 4:
        return {QStringLiteral("Ions"), QStringLiteral("Name"), {}, {}};
    case 5:
    case 6:
        return {QStringLiteral("SelectionList"), QStringLiteral("Name"), {}, {}};
    default:
        return {};
    }
}

// Values are bound by position, the i-th value to the i-th "?", and the statement is run before it
// is returned, so the caller only reads rows from it.
QSqlQuery prepared(const QSqlDatabase& db, const QString& sql, const QVariantList& values = {})
{
    QSqlQuery query = StudySql::Prepare(db, sql);
    for (int i = 0; i < values.size(); ++i)
        query.bindValue(i, values.at(i));
    StudySql::Exec(query);
    return query;
}

// Lists with one table pass 0 as table2ID; date groups pass the end date's SampleDate ID.
void addSelection(const QSqlDatabase& db, qint32 list, qint32 table1ID, qint32 table2ID)
{
    prepared(db,
        QStringLiteral("INSERT INTO \"Selection\" (\"SelectionListID\", \"Table1ID\", "
                       "\"Table2ID\") VALUES (?, ?, ?)"),
        {list, table1ID, table2ID});
}

// Deletes the list and what it holds, deepest lists first; `visited` keeps a
// list that refers back to itself from being deleted twice.
void deleteTree(const QSqlDatabase& db, qint32 listID, QSet<qint32>& visited)
{
    // Also stops a chain of lists that loops back on itself from recursing without end.
    if (visited.contains(listID))
        return;
    visited.insert(listID);
    QSqlQuery list = prepared(db,
        QStringLiteral("SELECT \"Table1Name\", \"Table2Name\" FROM \"SelectionList\" WHERE "
                       "\"ID\" = ?"),
        {listID});
    // An ID with no SelectionList row deletes nothing, not even Selection rows that name it.
    if (!list.next())
        return;
    const bool first = isListOfLists(list.value(0).toString());
    const bool second = isListOfLists(list.value(1).toString());
    // Finished before the recursion below, which runs deletes on these same tables.
    list.finish();
    // Each column is checked on its own: a list can hold lists in its first column, its second, or
    // both. The inner join keeps only member IDs that still name a list.
    for (const auto& [holds, column] : {std::pair {first, "Table1ID"}, {second, "Table2ID"}}) {
        if (!holds)
            continue;
        // The child IDs are all read and the query is finished before any child is deleted, so the
        // deletes never run under an open read of the rows they change.
        QList<qint32> children;
        QSqlQuery held = prepared(db,
            QStringLiteral("SELECT \"SelectionList\".\"ID\" FROM \"Selection\" INNER JOIN "
                           "\"SelectionList\" ON \"Selection\".\"%1\" = \"SelectionList\".\"ID\""
                           " WHERE \"Selection\".\"SelectionListID\" = ? ORDER BY "
                           "\"Selection\".\"ID\"")
                .arg(QLatin1String(column)),
            {listID});
        while (held.next())
            children << held.value(0).toInt();
        held.finish();
        for (qint32 child : children)
            deleteTree(db, child, visited);
    }
    // Children are gone by now, so the deepest lists go first; the list's member rows go before
    // its own row.
    prepared(
        db, QStringLiteral("DELETE FROM \"Selection\" WHERE \"SelectionListID\" = ?"), {listID});
    prepared(db, QStringLiteral("DELETE FROM \"SelectionList\" WHERE \"ID\" = ?"), {listID});
}

// The lines of a list's Settings text.
[[nodiscard]] QString settingsValue(
    const QString& settings, const QString& key, const QString& defaultText, qint32 type)
{
    // Reads one value of the key from the INI-style text, the default when the key is absent; an
    // empty list of values gives an empty string.
    QVariantList values;
    INISettings::ReadSettingFromText(key, defaultText, settings, values, 1, type);
    return values.value(0).toString();
}

[[nodiscard]] QString yyyymmdd(const QDate& date)
{
    // Eight digits, year then month then day, with no separators.
    return date.toString(QStringLiteral("yyyyMMdd"));
}

} // namespace

// ---- selection lists ------------------------------------------------------------

qint32 clsDB32API::FindSelectionList(const QString& name, qint32 type)
{
    // 0 means no such list, and is also the answer when no study is open.
    if (!hasOpenStudy())
        return 0;
    // Lists are found by name without regard to letter case, as the earlier
    // product's index found them; of two alike, the older.
    const QString key = BatchAddState::nameKey(name);
    // The names are compared in C++ through nameKey rather than in SQL. With rows ordered by ID,
    // the first match is the oldest list of that type.
    QSqlQuery lists = prepared(studyConnection(),
        QStringLiteral("SELECT \"ID\", \"Name\" FROM \"SelectionList\" WHERE \"Type\" = ? ORDER "
                       "BY \"ID\""),
        {type});
    while (lists.next())
        if (BatchAddState::nameKey(lists.value(1).toString()) == key)
            return lists.value(0).toInt();
    return 0;
}

// Always returns true: id is either the existing list or the one inserted here.
bool clsDB32API::FindAddByName(
    const QString& name, const QString& oldFileName, qint32 type, qint32& id)
{
    id = FindSelectionList(name, type);
    if (id != 0)
        return true;
    const ListTables tables = tablesOfType(type);
    prepared(studyConnection(),
        QStringLiteral("INSERT INTO \"SelectionList\" (\"OldFileName\", \"Name\", \"Type\", "
                       "\"MenuEntry\", \"Table1Name\", \"Table1FieldName\", \"Table2Name\", "
                       "\"Table2FieldName\") VALUES (?, ?, ?, 0, ?, ?, ?, ?)"),
        {StudySql::Text(oldFileName), StudySql::Text(name), type, StudySql::Text(tables.table1),
            StudySql::Text(tables.field1), StudySql::Text(tables.table2),
            StudySql::Text(tables.field2)});
    // last_insert_rowid on the same connection gives the ID of the row just inserted.
    QSqlQuery last = prepared(studyConnection(), QStringLiteral("SELECT last_insert_rowid()"));
    last.next();
    id = last.value(0).toInt();
    return true;
}

void clsDB32API::DeleteSelectionListByName(const QString& ListName)
{
    if (!hasOpenStudy())
        return;
    // All types are searched, ordered by Type and then ID, so the match deleted is the oldest one
    // of the lowest type. Only that one is deleted.
    const QString key = BatchAddState::nameKey(ListName);
    QSqlQuery lists = prepared(studyConnection(),
        QStringLiteral("SELECT \"ID\", \"Name\" FROM \"SelectionList\" ORDER BY \"Type\", \"ID\""));
    while (lists.next()) {
        if (BatchAddState::nameKey(lists.value(1).toString()) != key)
            continue;
        const qint32 id = lists.value(0).toInt();
        // Finished before DeleteSelectionList deletes rows from the table this query reads.
        lists.finish();
        DeleteSelectionList(id);
        return;
    }
}

void clsDB32API::DeleteSelectionList(qint32 MasterListID)
{
    if (!hasOpenStudy())
        return;
    // The whole tree is deleted and then committed as one transaction.
    StudyTransaction transaction(*this);
    QSet<qint32> visited;
    deleteTree(studyConnection(), MasterListID, visited);
    transaction.commit();
}

void clsDB32API::SaveSelectionList(const QString& strListName, qint32 ListType, bool MenuItem,
    const MemoryRecordset& rstMembers, const QString& strFieldName, const QString& strTableName,
    int firstRow)
{
    if (!hasOpenStudy())
        return;
    // Legacy names map to the study's own, so "Constituents" passes as AE. Only AE, Drug and
    // SelectionList pass the check below, which also keeps the table name that goes into the SQL
    // at 411 to those three.
    const QString table = studyTable(strTableName);
    if ((table != QLatin1String("AE") && table != QLatin1String("Drug")
            && table != QLatin1String("SelectionList"))
        || strFieldName.trimmed().compare(QLatin1String("Name"), Qt::CaseInsensitive) != 0)
        throw DatabaseError(
            QStringLiteral("A list cannot hold rows of %1 by %2.").arg(strTableName, strFieldName));
    // Every member name is read before anything is written.
    QStringList names;
    // A negative firstRow counts as 0. Any row missing the field, or holding Null in it, throws
    // before the transaction begins.
    for (qsizetype i = qMax(0, firstRow); i < rstMembers.rows.size(); ++i) {
        const QSqlRecord& row = rstMembers.rows.at(i);
        // The field is looked up again for each row, so rows need not share one structure.
        const int field = row.indexOf(strFieldName.trimmed());
        if (field < 0)
            throw DatabaseError(QStringLiteral("The members have no field %1.").arg(strFieldName));
        if (row.isNull(field))
            throw DatabaseError(QStringLiteral("A member's %1 is Null.").arg(strFieldName));
        names << row.value(field).toString().trimmed();
    }

    StudyTransaction transaction(*this);
    // A list of the same name, of any type, is deleted inside the same transaction and so is
    // replaced by the new one.
    DeleteSelectionListByName(strListName);
    // The rows of the member table by name: the first row of a name counts.
    std::map<QString, qint32> ids;
    {
        QSqlQuery rows = prepared(studyConnection(),
            QStringLiteral("SELECT \"ID\", \"Name\" FROM \"%1\" ORDER BY \"ID\"").arg(table));
        // try_emplace keeps the first row for each name key; with rows ordered by ID, that is the
        // oldest row.
        while (rows.next())
            ids.try_emplace(
                BatchAddState::nameKey(rows.value(1).toString()), rows.value(0).toInt());
    }
    // The second table and field are written as a single space, since these lists have one table.
    prepared(studyConnection(),
        QStringLiteral("INSERT INTO \"SelectionList\" (\"OldFileName\", \"Name\", \"Type\", "
                       "\"MenuEntry\", \"Table1Name\", \"Table1FieldName\", \"Table2Name\", "
                       "\"Table2FieldName\") VALUES (' ', ?, ?, ?, ?, ?, ' ', ' ')"),
        {StudySql::Text(strListName.trimmed()), ListType, MenuItem ? 1 : 0, StudySql::Text(table),
            StudySql::Text(strFieldName.trimmed())});
    QSqlQuery last = prepared(studyConnection(), QStringLiteral("SELECT last_insert_rowid()"));
    last.next();
    const qint32 listID = last.value(0).toInt();
    last.finish();
    // A member whose name matches no row is skipped without error; a name given twice adds two
    // Selection rows.
    for (const QString& name : names) {
        const auto found = ids.find(BatchAddState::nameKey(name));
        if (found != ids.end())
            addSelection(studyConnection(), listID, found->second, 0);
    }
    transaction.commit();
}

// ---- date selections ------------------------------------------------------------

bool clsDB32API::GetDateSelections(const QString& strListName, MemoryRecordset& rstDest,
    qint16& GroupDaysWithin, bool& ManualGrouping)
{
    // A date selection is two lists of the same name: type 2 holds the groups, each a start and
    // end SampleDate ID, and type 3 holds the selected days.
    if (strListName.trimmed().isEmpty() || !hasOpenStudy())
        return false;
    // No group list: returns false, leaving every output untouched.
    const qint32 groups = FindSelectionList(strListName, 2);
    if (groups == 0)
        return false;
    QSqlQuery settings = prepared(studyConnection(),
        QStringLiteral("SELECT \"Settings\" FROM \"SelectionList\" WHERE \"ID\" = ?"), {groups});
    settings.next();
    const QString text = TypeConvUtils::NullToString(settings.value(0));
    settings.finish();
    // Defaults to 30 when the key is absent; text that is not a number gives 0.
    GroupDaysWithin = qint16(settingsValue(
        text, QStringLiteral("GroupDaysWithin"), QStringLiteral("30"), INISettings::TypeInteger)
                                 .toInt());
    // Any letter case of "true" counts, so "True" as SaveDateSelections writes it turns the
    // setting on.
    ManualGrouping = settingsValue(text, QStringLiteral("ManualGrouping"), QStringLiteral("False"),
                         INISettings::TypeBoolean)
                         .compare(QLatin1String("true"), Qt::CaseInsensitive)
        == 0;
    // The settings outputs are already set when a missing selected-days list makes this return
    // false.
    const qint32 selected = FindSelectionList(strListName, 3);
    if (selected == 0)
        return false;

    // The codes come from the group list alone, so other lists' rows and the
    // order the rows come in change nothing: per day, whether a group starts
    // there and whether one ends there.
    QSet<qint64> starts, ends, chosen;
    // The LEFT JOINs keep a group whose start or end ID names no SampleDate row, so the date that
    // does exist still counts.
    QSqlQuery bounds = prepared(studyConnection(),
        QStringLiteral(
            "SELECT \"d1\".\"Date\", \"d2\".\"Date\" FROM \"Selection\""
            " LEFT JOIN \"SampleDate\" AS \"d1\" ON \"d1\".\"ID\" = \"Selection\".\"Table1ID\""
            " LEFT JOIN \"SampleDate\" AS \"d2\" ON \"d2\".\"ID\" = \"Selection\".\"Table2ID\""
            " WHERE \"Selection\".\"SelectionListID\" = ?"),
        {groups});
    while (bounds.next()) {
        const QDate first = StudySql::DateOf(bounds.value(0));
        const QDate last = StudySql::DateOf(bounds.value(1));
        if (first.isValid())
            starts.insert(first.toJulianDay());
        if (last.isValid())
            ends.insert(last.toJulianDay());
    }
    QSqlQuery picked = prepared(studyConnection(),
        QStringLiteral("SELECT \"SampleDate\".\"Date\" FROM \"Selection\" INNER JOIN \"SampleDate\""
                       " ON \"SampleDate\".\"ID\" = \"Selection\".\"Table1ID\""
                       " WHERE \"Selection\".\"SelectionListID\" = ?"),
        {selected});
    while (picked.next()) {
        const QDate day = StudySql::DateOf(picked.value(0));
        if (day.isValid())
            chosen.insert(day.toJulianDay());
    }

    // A structure the caller supplies is kept; only its rows are replaced.
    if (rstDest.structure.isEmpty())
        rstDest.structure = LegacyRecordsets::DateSelectionFields();
    rstDest.rows.clear();
    // Only the first 10 characters of each Date count, so several rows on one day give a single
    // line.
    QSqlQuery dates = prepared(studyConnection(),
        QStringLiteral("SELECT DISTINCT substr(\"Date\", 1, 10) FROM \"SampleDate\" ORDER BY 1"));
    // The days are walked in order, and inGroup carries whether a group is open across them.
    bool inGroup = false;
    while (dates.next()) {
        const QDate day = StudySql::DateOf(dates.value(0));
        if (!day.isValid())
            continue;
        const qint64 julian = day.toJulianDay();
        int code = 0;
        // Codes: 1 starts a group, 3 lies inside one, 2 ends one, 4 ends one group and starts the
        // next, 0 is outside any group. With groups (D1,D3) and (D3,D5), days D1 to D5 get 1, 3,
        // 4, 3, 2.
        if (starts.contains(julian)) {
            code = inGroup && ends.contains(julian) ? 4 : 1;
            inGroup = true;
        } else if (inGroup && ends.contains(julian)) {
            code = 2;
            inGroup = false;
        } else if (inGroup) {
            code = 3;
        }
        // Each row starts as a copy of the structure, so every field exists before the values are
        // set by name.
        QSqlRecord row = rstDest.structure;
        row.setValue(QStringLiteral("Selected"), chosen.contains(julian) ? 1 : 0);
        row.setValue(QStringLiteral("DateGroupCode"), code);
        row.setValue(QStringLiteral("Date"), yyyymmdd(day));
        rstDest.rows.append(row);
    }
    return true;
}

qint32 clsDB32API::findAddDate(const QDate& date)
{
    // Matches any SampleDate on that day, whatever its time, from the day's text up to the next
    // day's; of several, the oldest.
    QSqlQuery found = prepared(studyConnection(),
        QStringLiteral("SELECT \"ID\" FROM \"SampleDate\" WHERE \"Date\" >= ? AND \"Date\" < ?"
                       " ORDER BY \"ID\" LIMIT 1"),
        {StudySql::DateText(date), StudySql::DateText(date.addDays(1))});
    if (found.next())
        return found.value(0).toInt();
    // Finished before the insert on the same table.
    found.finish();
    // A missing day is added with BatchID 0.
    prepared(studyConnection(),
        QStringLiteral("INSERT INTO \"SampleDate\" (\"Date\", \"BatchID\") VALUES (?, 0)"),
        {StudySql::DateText(date)});
    QSqlQuery last = prepared(studyConnection(), QStringLiteral("SELECT last_insert_rowid()"));
    last.next();
    return last.value(0).toInt();
}

bool clsDB32API::SaveDateSelections(const QString& ListName, const MemoryRecordset& rstTree,
    qint16 GroupDaysWithin, bool ManualGrouping)
{
    if (ListName.trimmed().isEmpty() || !hasOpenStudy())
        return false;
    StudyTransaction transaction(*this);
    qint32 groups = 0, selected = 0;
    FindAddByName(ListName, QString(), 2, groups);
    // Written as CRLF-separated key=value lines, which GetDateSelections reads back through
    // settingsValue.
    prepared(studyConnection(),
        QStringLiteral("UPDATE \"SelectionList\" SET \"Settings\" = ? WHERE \"ID\" = ?"),
        {QStringLiteral("GroupDaysWithin=") + QString::number(GroupDaysWithin)
                + QStringLiteral("\r\nManualGrouping=")
                + (ManualGrouping ? QStringLiteral("True") : QStringLiteral("False")),
            groups});
    // Both lists' old members are deleted below and rebuilt from rstTree in row order.
    FindAddByName(ListName, QString(), 3, selected);
    prepared(studyConnection(),
        QStringLiteral("DELETE FROM \"Selection\" WHERE \"SelectionListID\" IN (?, ?)"),
        {selected, groups});

    // Codes 1, 3, 4, 3, 2 on D1 to D5 give: 1 sets the start to D1; 4 adds (D1,D3) and starts
    // again at D3; 2 adds (D3,D5). These are the groups GetDateSelections turns back into the same
    // codes.
    bool inGroup = false;
    qint32 groupStart = 0, current = 0;
    for (const QSqlRecord& row : rstTree.rows) {
        // An invalid date throws inside the transaction, before it is committed.
        const QDate day = TypeConvUtils::YYYYMMDDToDate(row.value(QStringLiteral("Date")));
        if (!day.isValid())
            throw DatabaseError(QStringLiteral("%1 is not a date.")
                                    .arg(row.value(QStringLiteral("Date")).toString()));
        // Every row's day gets a SampleDate row, created if missing, even a day that is neither
        // selected nor in a group.
        current = findAddDate(day);
        switch (row.value(QStringLiteral("DateGroupCode")).toInt()) {
        case 1:
            groupStart = current;
            inGroup = true;
            break;
        case 2:
            // A group closed with none open is a group of its own day.
            addSelection(studyConnection(), groups, inGroup ? groupStart : current, current);
            inGroup = false;
            groupStart = current;
            break;
        case 4:
            // Closes the open group at this day, and opens the next one from this same day.
            addSelection(studyConnection(), groups, inGroup ? groupStart : current, current);
            inGroup = true;
            groupStart = current;
            break;
        default:
            break;
        }
        // Whether a day is selected does not depend on its group code.
        if (row.value(QStringLiteral("Selected")).toInt() != 0)
            addSelection(studyConnection(), selected, current, 0);
    }
    // A group still open after the last row closes at the last row's day.
    if (inGroup)
        addSelection(studyConnection(), groups, groupStart, current);
    transaction.commit();
    return false;
}
