// clsDB32API: the members the time-series code and the windows carried over
// from the earlier product call, answered from the study's own tables. The
// earlier product's samples are the study's reports: an adverse event's
// reports of one drug, Count standing for the result and AtRisk for the
// limit. A study keeps no units and no ions.
#include "clsDB32API.h"

#include "BatchAddState.h"
#include "GroupMemberList.h"
#include "LegacyRecordsets.h"
#include "SqliteStatement.h"
#include "StudySql.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

namespace {

// The IDs and stored names of the rows of an AE or Drug table whose names
// fold like one of `names`.
QHash<qint32, QString> rowsNamed(sqlite3* db, const char* sql, const QStringList& names)
{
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

QString jsonIDs(const QHash<qint32, QString>& rows)
{
    QJsonArray array;
    for (auto it = rows.cbegin(); it != rows.cend(); ++it)
        array.append(it.key());
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

} // namespace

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

    sqlite3* db = SqliteStatement::handleOf(cnnCurrentSiteConnection);
    const QHash<qint32, QString> adverseEvents
        = rowsNamed(db, "SELECT \"ID\", \"Name\" FROM \"AE\"", members);
    const QHash<qint32, QString> drugs
        = rowsNamed(db, "SELECT \"ID\", \"Name\" FROM \"Drug\"", {Well});

    MemoryRecordset result;
    result.structure = LegacyRecordsets::TimeSeriesFields();
    if (adverseEvents.isEmpty() || drugs.isEmpty())
        return result;
    SqliteStatement reports(db,
        "SELECT \"Report\".\"AEID\", \"Report\".\"DrugID\", \"SampleDate\".\"Date\","
        " \"Report\".\"Count\", \"Report\".\"AtRisk\" FROM \"Report\""
        " INNER JOIN \"SampleDate\" ON \"SampleDate\".\"ID\" = \"Report\".\"SampleDateID\""
        " WHERE \"Report\".\"AEID\" IN (SELECT value FROM json_each(?1))"
        " AND \"Report\".\"DrugID\" IN (SELECT value FROM json_each(?2))"
        " ORDER BY \"SampleDate\".\"Date\", \"Report\".\"ID\"");
    reports.bind(1, jsonIDs(adverseEvents));
    reports.bind(2, jsonIDs(drugs));
    QSqlRecord row = result.structure;
    row.setValue(0, true);      // chkIncludeSample
    row.setValue(4, false);     // boolOutlier
    row.setValue(7, true);      // boolDetected
    row.setValue(8, QString()); // Unit
    while (reports.step()) {
        const QDate date = StudySql::DateOfUtf8(reports.utf8At(2));
        row.setValue(1, tab >= 0 ? groupName : adverseEvents.value(qint32(reports.intAt(0))));
        row.setValue(2, drugs.value(qint32(reports.intAt(1))));
        row.setValue(3, date.isValid() ? date.year() * 10000 + date.month() * 100 + date.day() : 0);
        row.setValue(5, reports.doubleAt(3));
        row.setValue(6, reports.doubleAt(4));
        result.rows.append(row);
    }
    return result;
}
