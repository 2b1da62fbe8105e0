// BackupLag: what a study's backup lacks of the study, from the edit logs.
#include "studydb/BackupLag.h"

#include "app/TypedDate.h"
#include "studydb/DBUtils.h"
#include "studydb/DatabaseError.h"
#include "studydb/MergeLog.h"
#include "studydb/StudySql.h"

#include <QLocale>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

#include <algorithm>

namespace BackupLag {

namespace {

// The merge-log type of an edit-log row; the other types are single records
// added, changed or deleted.
constexpr int MergeType = 3;

// The highest edit-log ID of the study at path (0 for an empty log).
[[nodiscard]] qint64 lastEdit(const QSqlDatabase& study)
{
    // MAX over an empty Edits table gives one row holding NULL, and a null value converts to 0, so
    // an empty log and a log with no rows both answer 0.
    QSqlQuery query = StudySql::Prepare(study, QStringLiteral("SELECT MAX(\"ID\") FROM \"Edits\""));
    StudySql::Exec(query);
    return query.next() ? query.value(0).toLongLong() : 0;
}

} // namespace

// Reads the backup's highest edit ID and closes the backup before opening the study. It then walks
// the study's edit rows past that ID in ID order. On any DatabaseError it answers false with lag
// cleared, so a caller never sees a partial count.
bool Of(const QString& studyPath, const QString& backupPath, Lag* lag)
{
    *lag = {};
    try {
        QSqlDatabase backup = StudySql::Open(backupPath, true);
        qint64 since = 0;
        try {
            since = lastEdit(backup);
        } catch (const DatabaseError&) {
            StudySql::Close(backup);
            return false;
        }
        StudySql::Close(backup);
        QSqlDatabase study = StudySql::Open(studyPath, true);
        try {
            // Studies without the Settings or RecordsHeld columns get '' and NULL in their places,
            // so the query's four columns keep the same positions either way.
            const QSqlRecord edits = study.record(QStringLiteral("Edits"));
            const bool settings = DBUtils::HasField(edits, QStringLiteral("Settings"));
            const bool held = DBUtils::HasField(edits, QStringLiteral("RecordsHeld"));
            QSqlQuery query = StudySql::Prepare(study,
                QStringLiteral("SELECT \"EditType\", \"Date\", %1, %2 FROM \"Edits\" WHERE "
                               "\"ID\" > ? ORDER BY \"ID\"")
                    .arg(settings ? QStringLiteral("\"Settings\"") : QStringLiteral("''"),
                        held ? QStringLiteral("\"RecordsHeld\"") : QStringLiteral("NULL")));
            // Only rows newer than the backup count: with a backup whose highest ID is 120, study
            // rows 121 to 130 are the lag.
            query.bindValue(0, since);
            StudySql::Exec(query);
            while (query.next()) {
                // Any type other than a merge is a single record added, changed or deleted, and is
                // only counted.
                if (query.value(0).toInt() != MergeType) {
                    ++lag->edits;
                    continue;
                }
                const QString log = query.value(2).toString();
                Merge merge;
                merge.file = MergeLog::Value(log, QStringLiteral("MergeFileName"));
                merge.date = StudySql::DateOf(query.value(1));
                // A NULL RecordsHeld leaves merge.records as Merge makes it; Text writes no record
                // count when it is negative.
                if (!query.value(3).isNull())
                    merge.records = query.value(3).toLongLong();
                // With no Settings column there is no log to look in, so the merge counts as
                // finished. Otherwise it is finished only when its log holds a Status line.
                merge.finished = !settings || log.contains(QStringLiteral("\r\nStatus="));
                lag->merges << merge;
            }
        } catch (const DatabaseError&) {
            StudySql::Close(study);
            *lag = {};
            return false;
        }
        StudySql::Close(study);
        return true;
    } catch (const DatabaseError&) {
        *lag = {};
        return false;
    }
}

// Builds one sentence for the user: the latest merges, an earlier-merge count in front of them,
// and the single-record edits last.
QString Text(const Lag& lag)
{
    if (lag.merges.isEmpty() && lag.edits == 0)
        return QStringLiteral("The study's edit log records no merge and no edit since then.");
    const QLocale locale;
    QStringList told;
    // The latest merges are named (the ones a revert loses last made), the
    // earlier counted, so that the question stays short after many.
    constexpr qsizetype Named = 3;
    // With five merges, counted is 2: merges 2 to 4 are named, and "2 earlier merges" is put in
    // front of them.
    const qsizetype counted = std::max<qsizetype>(0, lag.merges.size() - Named);
    for (qsizetype i = counted; i < lag.merges.size(); ++i) {
        const Merge& merge = lag.merges[i];
        const QString file = merge.file.isEmpty() ? QStringLiteral("a file") : merge.file;
        if (!merge.finished)
            told << QStringLiteral("the merge of %1 begun on %2, which did not finish")
                        .arg(file, TypedDate::ShortText(merge.date));
        else if (merge.records < 0)
            told << QStringLiteral("the merge of %1 on %2")
                        .arg(file, TypedDate::ShortText(merge.date));
        else
            told << QStringLiteral("the merge of %1 on %2 (%3 %4)")
                        .arg(file, TypedDate::ShortText(merge.date), locale.toString(merge.records),
                            merge.records == 1 ? QStringLiteral("record")
                                               : QStringLiteral("records"));
    }
    if (counted > 0)
        told.prepend(counted == 1 ? QStringLiteral("1 earlier merge")
                                  : locale.toString(counted) + QStringLiteral(" earlier merges"));
    // The edit count always comes last, after every merge.
    if (lag.edits > 0)
        told << locale.toString(lag.edits)
                + (lag.edits == 1 ? QStringLiteral(" record added, changed or deleted")
                                  : QStringLiteral(" records added, changed or deleted"))
                + QStringLiteral(" in Edit Records");
    return QStringLiteral("The study's edit log records since then: ")
        + told.join(QStringLiteral("; ")) + QLatin1Char('.');
}

} // namespace BackupLag
