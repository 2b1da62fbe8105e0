// clsDB32API: the members the time-series code and the windows carried over
// from the earlier product call, answered from the study's own tables. The
// earlier product's samples are the study's reports: an adverse event's
// reports of one drug, Count standing for the result and AtRisk for the
// limit. A study keeps no units and no ions.
#include "studydb/clsDB32API.h"

#include "app/FileUtils.h"
#include "platform/Prompt.h"
#include "studydb/BatchAddState.h"
#include "studydb/GroupMemberList.h"
#include "studydb/LegacyRecordsets.h"
#include "studydb/SqliteStatement.h"
#include "studydb/StudySql.h"
#include "studydb/StudyTransaction.h"

#include <QHash>
#include <QIODevice>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QSqlField>

namespace {

// The IDs and stored names of the rows of an AE or Drug table whose names
// fold like one of `names`.
[[nodiscard]] QHash<qint32, QString> rowsNamed(
    sqlite3* db, const char* sql, const QStringList& names)
{
    // Each requested name is folded once through BatchAddState::nameKey, and every row of the
    // table is folded the same way. Matching rows map their ID to the name as stored, not as
    // requested. Repeated names collapse into one key, and an empty list yields an empty hash.
    QSet<QString> keys;
    for (const QString& name : names)
        keys.insert(BatchAddState::nameKey(name));
    QHash<qint32, QString> rows;
    SqliteStatement read(db, sql);
    while (read.step()) {
        const QString name = read.textAt(1);
        if (keys.contains(BatchAddState::nameKey(name)))
            rows.insert(qint32(read.intAt(0)), name);
    }
    return rows;
}

// Writes the row IDs as a compact JSON array, so IDs 3 and 7 give "[3,7]" in hash order. The SQL
// reads this text back through json_each.
[[nodiscard]] QString jsonIDs(const QHash<qint32, QString>& rows)
{
    QJsonArray array;
    for (auto it = rows.cbegin(); it != rows.cend(); ++it)
        array.append(it.key());
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

} // namespace

// Gives nullopt only when no study is open. When no adverse event or no drug matches, it gives a
// recordset that has the time-series columns but no rows.
std::optional<MemoryRecordset> clsDB32API::GetTSRecordset(
    const QString& Well, const QString& Constituent, bool ScatterGraph, bool ManualOutliers)
{
    // Every report is an observed count and none is marked an outlier, so
    // each row takes part in a scatter graph whatever the two flags say.
    Q_UNUSED(ScatterGraph);
    Q_UNUSED(ManualOutliers);
    if (!hasOpenStudy())
        return std::nullopt;
    // A group: its name, a tab, its members' list; the rows carry the
    // group's name.
    const qsizetype tab = Constituent.indexOf(QLatin1Char('\t'));
    const QString groupName = tab >= 0 ? Constituent.left(tab).trimmed() : QString();
    const QStringList members = tab >= 0 ? GroupMemberList::Parse(Constituent.mid(tab + 1))
                                         : QStringList {Constituent.trimmed()};

    sqlite3* db = SqliteStatement::handleOf(studyConnection());
    // Well names the drug and Constituent the adverse event or events. Both are matched by folded
    // name, so differences in case or surrounding space still match.
    const QHash<qint32, QString> adverseEvents
        = rowsNamed(db, "SELECT \"ID\", \"Name\" FROM \"AE\"", members);
    const QHash<qint32, QString> drugs
        = rowsNamed(db, "SELECT \"ID\", \"Name\" FROM \"Drug\"", {Well});

    MemoryRecordset result;
    result.structure = LegacyRecordsets::TimeSeriesFields();
    // An empty result still carries the structure, so callers can read the columns of a series
    // that has no rows.
    if (adverseEvents.isEmpty() || drugs.isEmpty())
        return result;
    // One adverse event of one drug, the usual line, is looked up by value so
    // the report index "Key" is used directly; groups go through lists.
    const bool single = adverseEvents.size() == 1 && drugs.size() == 1;
    SqliteStatement reports(db,
        single ? "SELECT \"Report\".\"AEID\", \"Report\".\"DrugID\", \"SampleDate\".\"Date\","
                 " \"Report\".\"Count\", \"Report\".\"AtRisk\" FROM \"Report\""
                 " INNER JOIN \"SampleDate\" ON \"SampleDate\".\"ID\" = \"Report\".\"SampleDateID\""
                 " WHERE \"Report\".\"AEID\" = ?1 AND \"Report\".\"DrugID\" = ?2"
                 " ORDER BY \"SampleDate\".\"Date\", \"Report\".\"ID\""
               : "SELECT \"Report\".\"AEID\", \"Report\".\"DrugID\", \"SampleDate\".\"Date\","
                 " \"Report\".\"Count\", \"Report\".\"AtRisk\" FROM \"Report\""
                 " INNER JOIN \"SampleDate\" ON \"SampleDate\".\"ID\" = \"Report\".\"SampleDateID\""
                 " WHERE \"Report\".\"AEID\" IN (SELECT value FROM json_each(?1))"
                 " AND \"Report\".\"DrugID\" IN (SELECT value FROM json_each(?2))"
                 " ORDER BY \"SampleDate\".\"Date\", \"Report\".\"ID\"");
    if (single) {
        reports.bind(1, qint64(adverseEvents.cbegin().key()));
        reports.bind(2, qint64(drugs.cbegin().key()));
    } else {
        reports.bind(1, jsonIDs(adverseEvents));
        reports.bind(2, jsonIDs(drugs));
    }
    // A template row with the fixed columns set once. Each pass overwrites only the columns 1, 2,
    // 3, 5 and 6 before the row is appended.
    QSqlRecord row = result.structure;
    row.setValue(0, true);      // chkIncludeSample
    row.setValue(4, false);     // boolOutlier
    row.setValue(7, true);      // boolDetected
    row.setValue(8, QString()); // Unit
    while (reports.step()) {
        const QDate date = StudySql::DateOfUtf8(reports.utf8At(2));
        // For a group, every row is labelled with the group name, so all of its members form one
        // series. Otherwise the row gets the adverse event's stored name.
        row.setValue(1, tab >= 0 ? groupName : adverseEvents.value(qint32(reports.intAt(0))));
        row.setValue(2, drugs.value(qint32(reports.intAt(1))));
        // The date becomes a yyyymmdd integer: year times 10000, plus month times 100, plus day,
        // so month 3 and day 5 end the number in 0305. A date that does not parse gives 0.
        row.setValue(3, date.isValid() ? date.year() * 10000 + date.month() * 100 + date.day() : 0);
        // Count fills column 5 as the result, and AtRisk fills column 6 as the limit.
        row.setValue(5, reports.doubleAt(3));
        row.setValue(6, reports.doubleAt(4));
        result.rows.append(row);
    }
    return result;
}

// ---- units --------------------------------------------------------------------------

namespace {

// Builds the error raised by every unit or ion call that would need a table the study does not
// have.
[[nodiscard]] DatabaseError noTable(const QString& table)
{
    return DatabaseError(
        QStringLiteral("The study has no table %1: it keeps no units or ions.").arg(table));
}

// Only a string variant can match, compared without regard to case. An integer unit ID never
// counts as meq/l.
[[nodiscard]] bool isMeqPerLitre(const QVariant& unit)
{
    return unit.typeId() == QMetaType::QString
        && unit.toString().compare(QLatin1String("meq/l"), Qt::CaseInsensitive) == 0;
}

} // namespace

// Every adverse event is in unit 0, whatever ID is asked for.
qint32 clsDB32API::GetUnitID(qint32 TargetConstituentID)
{
    Q_UNUSED(TargetConstituentID);
    return 0;
}

QString clsDB32API::GetUnit(const QString& ConstituentName)
{
    Q_UNUSED(ConstituentName);
    return QString();
}

// A target other than 0 reaches GetScale with integer units 0 and the target. These are unequal
// and neither is text, so the call always throws the UnitConversions error.
bool clsDB32API::ConvertUnits(qint32 ConstituentID, qint32 TargetUnitID)
{
    // Every adverse event is in unit 0 already.
    if (TargetUnitID == 0)
        return true;
    double factor = 0, offset = 0;
    return GetScale(QString::number(ConstituentID), qint32(0), TargetUnitID, true, factor, offset);
}

// Succeeds with factor 1 only when both units are meq/l text, or when both are non-text with equal
// integer values (2 and 2, or two empty variants). Every other pair throws.
bool clsDB32API::GetScale(const QString& ConstituentName, const QVariant& SourceUnit,
    const QVariant& TargetUnit, bool QueryUser, double& ConvFactor, double& ConvOffset)
{
    Q_UNUSED(ConstituentName);
    Q_UNUSED(QueryUser);
    // The offset is zeroed before any outcome, so it reads 0 even when the call throws. The factor
    // is left untouched on a throw.
    ConvOffset = 0;
    const bool sourceText = SourceUnit.typeId() == QMetaType::QString;
    const bool targetText = TargetUnit.typeId() == QMetaType::QString;
    if ((isMeqPerLitre(SourceUnit) && isMeqPerLitre(TargetUnit))
        || (!sourceText && !targetText && SourceUnit.toInt() == TargetUnit.toInt())) {
        ConvFactor = 1;
        return true;
    }
    // A unit named must be found in Units; a conversion between two units in
    // UnitConversions.
    if ((sourceText && !isMeqPerLitre(SourceUnit)) || (targetText && !isMeqPerLitre(TargetUnit)))
        throw noTable(QStringLiteral("Units"));
    throw noTable(QStringLiteral("UnitConversions"));
}

bool clsDB32API::FindAddUnit(const QString& Unit, qint32& UnitIndex, qint32 BatchID)
{
    Q_UNUSED(Unit);
    Q_UNUSED(UnitIndex);
    Q_UNUSED(BatchID);
    throw noTable(QStringLiteral("Units"));
}

bool clsDB32API::SetUnitName(const QString& strOrgUnitName, const QString& strNewUnitName)
{
    Q_UNUSED(strOrgUnitName);
    Q_UNUSED(strNewUnitName);
    throw noTable(QStringLiteral("Units"));
}

bool clsDB32API::SetUnits(const QString& strConstituent, const QString& strUnit)
{
    Q_UNUSED(strConstituent);
    Q_UNUSED(strUnit);
    // Refused before its edit-log row: nothing of it would stand.
    throw noTable(QStringLiteral("Units"));
}

void clsDB32API::DeleteUnitConversion(const QVariant& bkDoomed)
{
    // A missing or null bookmark names nothing to delete and returns quietly. Any real bookmark
    // throws.
    if (!bkDoomed.isValid() || bkDoomed.isNull())
        return;
    throw noTable(QStringLiteral("UnitConversions"));
}

void clsDB32API::CleanupInconsistentUnits(QIODevice& RecFile, QIODevice& DatFile)
{
    Q_UNUSED(RecFile);
    Q_UNUSED(DatFile);
    throw noTable(QStringLiteral("Units"));
}

// ---- ions and sample rejection ------------------------------------------------------------

namespace {

// Builds a recordset with the named typed columns and no rows, for callers that expect those
// columns.
[[nodiscard]] MemoryRecordset emptySet(const QList<QPair<QString, QMetaType::Type>>& fields)
{
    MemoryRecordset set;
    for (const auto& [name, type] : fields)
        set.structure.append(QSqlField(name, QMetaType(type)));
    return set;
}

} // namespace

// Returns true whenever a study is open, since a study never holds an ion map.
bool clsDB32API::NoIonMap()
{
    return hasOpenStudy();
}

std::optional<MemoryRecordset> clsDB32API::GetIonsRecordset(const QString& Subset)
{
    Q_UNUSED(Subset);
    if (!hasOpenStudy())
        return std::nullopt;
    // ResetIon.txt beside the study file works as a one-time flag. It is deleted when seen, and
    // only then is the presence of Ions.csv checked and the user warned if it is absent. The empty
    // set is returned in every case.
    const QString folder = FileUtils::GetFolderOfPath(site.filename);
    if (FileUtils::FileExists(folder + QStringLiteral("ResetIon.txt"))) {
        FileUtils::DeleteFileIfExists(folder + QStringLiteral("ResetIon.txt"));
        if (!FileUtils::FileExists(folder + QStringLiteral("Ions.csv")))
            Prompt::show({QStringLiteral("Vigitrax"),
                QStringLiteral("A needed system file ") + folder
                    + QStringLiteral("Ions.CSV is missing from your computer.  \r\nPlease contact "
                                     "Arbelon Systems to get a replacement copy."),
                Prompt::Icon::Critical});
    }
    return emptySet({{QStringLiteral("Name"), QMetaType::QString},
        {QStringLiteral("EqWeight"), QMetaType::Double},
        {QStringLiteral("Valence"), QMetaType::Int},
        {QStringLiteral("MolecularWeight"), QMetaType::Double},
        {QStringLiteral("Abbreviation"), QMetaType::QString}});
}

MemoryRecordset clsDB32API::GetIonMap()
{
    return emptySet({{QStringLiteral("IonName"), QMetaType::QString},
        {QStringLiteral("Constituent"), QMetaType::QString}});
}

QString clsDB32API::GetIonConstituent(const QString& IonName)
{
    Q_UNUSED(IonName);
    return QString();
}

// Does nothing, because there is no ion map to store the pair in.
void clsDB32API::SetIonConstituent(const QString& IonName, const QString& ConstituentName)
{
    Q_UNUSED(IonName);
    Q_UNUSED(ConstituentName);
}

// Copies the merged-file line of each report of the adverse event to RecFile, then deletes those
// reports and the adverse event. Nothing happens without an open study.
void clsDB32API::RejectConstituent(qint32 ConstituentID, QIODevice& DatFile, QIODevice& RecFile)
{
    if (!hasOpenStudy())
        return;
    QList<qint64> positions;
    {
        QSqlQuery reports = StudySql::Prepare(studyConnection(),
            QStringLiteral("SELECT \"FilePosition\" FROM \"Report\" WHERE \"AEID\" = ? ORDER BY "
                           "\"ID\""));
        reports.bindValue(0, ConstituentID);
        StudySql::Exec(reports);
        while (reports.next())
            positions << reports.value(0).toLongLong();
    }
    // The lines are copied before anything is deleted: a line that cannot be
    // read leaves the study as it was.
    for (qint64 position : positions) {
        // The merge stores the reader offset plus 1 as FilePosition, so subtracting 1 seeks back
        // to the line's start. Positions of 0 or below are clamped to offset 0.
        if (!DatFile.seek(qMax<qint64>(0, position - 1)))
            throw DatabaseError(
                QStringLiteral("The merged file cannot be read at %1.").arg(position));
        QByteArray line;
        bool crlf = false;
        FileUtils::ReadRawLineAnyEol(DatFile, line, crlf);
        // Each line is written with CR LF, the form the merge uses for leftovers. A short write
        // throws before any delete, though lines already written stay in RecFile.
        if (RecFile.write(line + "\r\n") != line.size() + 2)
            throw DatabaseError(QStringLiteral("The leftover file cannot be written."));
    }
    StudyTransaction transaction(*this);
    // Reports are deleted before the adverse event, so no report is left pointing at a removed AE
    // row. Both deletes commit together.
    for (const QString& sql : {QStringLiteral("DELETE FROM \"Report\" WHERE \"AEID\" = ?"),
             QStringLiteral("DELETE FROM \"AE\" WHERE \"ID\" = ?")}) {
        QSqlQuery remove = StudySql::Prepare(studyConnection(), sql);
        remove.bindValue(0, ConstituentID);
        StudySql::Exec(remove);
    }
    transaction.commit();
}

// ---- aggregate constituents and ion signatures ----------------------------------------------

namespace {

// The master selection list whose entries are the groups' own selection lists.
const QString AggregateList = QStringLiteral("Aggregate Constituents");

} // namespace

// Every selection list whose folded name matches the master counts as a master. For each one, its
// selections give the group lists in selection order, and each group's selections give its AE
// member names.
QList<clsDB32API::AggregateGroup> clsDB32API::GetAggregateConstituents()
{
    QList<AggregateGroup> groups;
    if (!hasOpenStudy())
        return groups;
    const QString key = BatchAddState::nameKey(AggregateList);
    QList<qint32> masters;
    {
        QSqlQuery lists = StudySql::Prepare(studyConnection(),
            QStringLiteral("SELECT \"ID\", \"Name\" FROM \"SelectionList\" ORDER BY \"ID\""));
        StudySql::Exec(lists);
        while (lists.next())
            if (BatchAddState::nameKey(lists.value(1).toString()) == key)
                masters << lists.value(0).toInt();
    }
    QSqlQuery held = StudySql::Prepare(studyConnection(),
        QStringLiteral("SELECT \"SelectionList\".\"ID\", \"SelectionList\".\"Name\" FROM "
                       "\"Selection\" INNER JOIN \"SelectionList\" ON \"SelectionList\".\"ID\" = "
                       "\"Selection\".\"Table1ID\" WHERE \"Selection\".\"SelectionListID\" = ? "
                       "ORDER BY \"Selection\".\"ID\""));
    QSqlQuery members = StudySql::Prepare(studyConnection(),
        QStringLiteral("SELECT \"AE\".\"Name\" FROM \"Selection\" INNER JOIN \"AE\" ON "
                       "\"AE\".\"ID\" = \"Selection\".\"Table1ID\" WHERE "
                       "\"Selection\".\"SelectionListID\" = ? ORDER BY \"Selection\".\"ID\""));
    // The two prepared queries are rebound for each master and each group. finish() releases the
    // previous result before the next Exec.
    for (qint32 master : masters) {
        held.bindValue(0, master);
        StudySql::Exec(held);
        while (held.next()) {
            AggregateGroup group;
            group.groupkey = held.value(0).toInt();
            group.Name = held.value(1).toString();
            QStringList names;
            members.bindValue(0, group.groupkey);
            StudySql::Exec(members);
            while (members.next())
                names << members.value(0).toString();
            members.finish();
            group.GroupMembers = names;
            groups << group;
        }
        held.finish();
    }
    return groups;
}

// Runs in one transaction: the master list is deleted first, then each group's AE list is saved,
// then a new master list of the group names is saved. Empty input leaves only the deletion.
void clsDB32API::SaveAggregateConstituents(const QList<AggregateGroup>& rstAggCon)
{
    if (!hasOpenStudy())
        return;
    StudyTransaction transaction(*this);
    DeleteSelectionListByName(AggregateList);
    if (!rstAggCon.isEmpty()) {
        MemoryRecordset groupNames;
        groupNames.structure.append(
            QSqlField(QStringLiteral("Name"), QMetaType(QMetaType::QString)));
        for (const AggregateGroup& group : rstAggCon) {
            // A group without a member list keeps whatever list it has. Its name still goes into
            // the master, and no group list is deleted here.
            if (group.GroupMembers) {
                MemoryRecordset members;
                members.structure = groupNames.structure;
                for (const QString& name : *group.GroupMembers) {
                    QSqlRecord row = members.structure;
                    row.setValue(0, name);
                    members.rows << row;
                }
                SaveSelectionList(
                    group.Name, 0, false, members, QStringLiteral("Name"), QStringLiteral("AE"));
            }
            QSqlRecord row = groupNames.structure;
            row.setValue(0, group.Name);
            groupNames.rows << row;
        }
        // The master's entries point at SelectionList rows, unlike the group lists, whose entries
        // point at AE rows.
        SaveSelectionList(AggregateList, 5, true, groupNames, QStringLiteral("Name"),
            QStringLiteral("SelectionList"));
    }
    transaction.commit();
}

// Gives the signature columns with no rows, since a study keeps no ion signatures.
MemoryRecordset clsDB32API::GetSignaturesRecordset(const QString& Subset)
{
    Q_UNUSED(Subset);
    return emptySet(
        {{QStringLiteral("ID"), QMetaType::Int}, {QStringLiteral("Name"), QMetaType::QString},
            {QStringLiteral("Analysis"), QMetaType::QString}});
}

// Every save is refused, because there is no Ions table to store a signature in.
void clsDB32API::SaveSignaturesRecordset(
    const QString& strName, const QString& AnalysisType, const QStringList& Signature)
{
    Q_UNUSED(strName);
    Q_UNUSED(AnalysisType);
    Q_UNUSED(Signature);
    throw noTable(QStringLiteral("Ions"));
}
