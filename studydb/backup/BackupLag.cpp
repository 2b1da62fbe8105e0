// BackupLag: what a study's backup lacks of the study, from the edit logs.
#include "studydb/backup/BackupLag.h"

#include "app/TypedDate.h"
#include "studydb/DBUtils.h"
#include "studydb/DatabaseError.h"
#include "studydb/StudySql.h"
#include "studydb/merge/MergeLog.h"

#include <QFile>
#include <QLocale>
#include <QMap>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QUrl>

#include <sqlite3.h>

#include <algorithm>

namespace BackupLag {

namespace {

// The merge-log type of an edit-log row; the other types are single records
// added, changed or deleted.
constexpr int MergeType = 3;

// The highest edit-log ID of the study at path (0 for an empty log).
[[nodiscard]] qint64 lastEdit(const QSqlDatabase& study)
{
    QSqlQuery query = StudySql::Prepare(study, QStringLiteral("SELECT MAX(\"ID\") FROM \"Edits\""));
    StudySql::Exec(query);
    return query.next() ? query.value(0).toLongLong() : 0;
}

// One row of an edit log: its type, and for a merge what the log says of it.
struct Row {
    int type = 0;
    Merge merge;
};

// The rows of a study's edit log by ID, in the order of their IDs: those
// above `above`, or (upTo) those up to it. Logs of older versions without
// the Settings or the RecordsHeld column tell every merge finished, their
// counts unknown.
[[nodiscard]] QMap<qint64, Row> rowsOf(const QSqlDatabase& study, qint64 above, bool upTo)
{
    const QSqlRecord edits = study.record(QStringLiteral("Edits"));
    const bool settings = DBUtils::HasField(edits, QStringLiteral("Settings"));
    const bool held = DBUtils::HasField(edits, QStringLiteral("RecordsHeld"));
    QSqlQuery query = StudySql::Prepare(study,
        QStringLiteral("SELECT \"ID\", \"EditType\", \"Date\", %1, %2 FROM \"Edits\" WHERE "
                       "\"ID\" %3 ? ORDER BY \"ID\"")
            .arg(settings ? QStringLiteral("\"Settings\"") : QStringLiteral("''"),
                held ? QStringLiteral("\"RecordsHeld\"") : QStringLiteral("NULL"),
                upTo ? QStringLiteral("<=") : QStringLiteral(">")));
    query.bindValue(0, above);
    StudySql::Exec(query);
    QMap<qint64, Row> rows;
    while (query.next()) {
        Row row;
        row.type = query.value(1).toInt();
        if (row.type == MergeType) {
            const QString log = query.value(3).toString();
            row.merge.file = MergeLog::Value(log, QStringLiteral("MergeFileName"));
            row.merge.date = StudySql::DateOf(query.value(2));
            if (!query.value(4).isNull())
                row.merge.records = query.value(4).toLongLong();
            row.merge.finished = !settings || log.contains(QStringLiteral("\r\nStatus="));
        }
        rows.insert(query.value(0).toLongLong(), row);
    }
    return rows;
}

// The merges both logs hold that the study changed since the backup was made.
void compareMerges(const QMap<qint64, Row>& backup, const QMap<qint64, Row>& study, Lag* lag)
{
    for (auto it = backup.cbegin(); it != backup.cend(); ++it) {
        if (it->type != MergeType)
            continue;
        const Merge& then = it->merge;
        const auto now = study.constFind(it.key());
        if (!then.finished && (now == study.cend() || now->merge.finished)) {
            Merge ended = then;
            ended.finished = now != study.cend(); // gone: undone, its records removed
            lag->ended << ended;
            continue;
        }
        if (now != study.cend() && then.records >= 0 && now->merge.records >= 0
            && now->merge.records < then.records) {
            Merge lowered = now->merge;
            lowered.records = then.records - now->merge.records;
            lag->lowered << lowered;
        }
    }
}

// A merge as the lag names it: its file, "a file" when the log names none.
[[nodiscard]] QString fileOf(const Merge& merge)
{
    return merge.file.isEmpty() ? QStringLiteral("a file") : merge.file;
}

[[nodiscard]] QString recordsText(const QLocale& locale, qint64 records)
{
    return locale.toString(records)
        + (records == 1 ? QStringLiteral(" record") : QStringLiteral(" records"));
}

} // namespace

bool Of(const QString& studyPath, const QString& backupPath, Lag* lag)
{
    *lag = {};
    try {
        QSqlDatabase backup = StudySql::Open(backupPath, true);
        qint64 since = 0;
        QMap<qint64, Row> backupRows;
        try {
            since = lastEdit(backup);
            backupRows = rowsOf(backup, since, true);
        } catch (const DatabaseError&) {
            StudySql::Close(backup);
            return false;
        }
        StudySql::Close(backup);
        QSqlDatabase study = StudySql::Open(studyPath, true);
        try {
            for (const Row& row : rowsOf(study, since, false)) {
                if (row.type == MergeType)
                    lag->merges << row.merge;
                else
                    ++lag->edits;
            }
            compareMerges(backupRows, rowsOf(study, since, true), lag);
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

QString Text(const Lag& lag)
{
    if (lag.merges.isEmpty() && lag.edits == 0 && lag.ended.isEmpty() && lag.lowered.isEmpty())
        return QStringLiteral("The study's edit log records no merge and no edit since then.");
    const QLocale locale;
    QStringList told;
    // The latest merges are named (the ones a revert loses last made), the
    // earlier counted, so that the question stays short after many.
    constexpr qsizetype Named = 3;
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
    // What became of the merges the saved copy holds: a revert brings each
    // back as it was.
    for (const Merge& merge : lag.ended) {
        const QString when = TypedDate::ShortText(merge.date);
        if (merge.finished)
            told
                << QStringLiteral("the end of the merge of %1 begun on %2").arg(fileOf(merge), when)
                    + QStringLiteral(", which the saved copy holds unfinished");
        else
            told << QStringLiteral("the undoing of the merge of %1 begun on %2")
                        .arg(fileOf(merge), when)
                    + (merge.records < 0
                            ? QString()
                            : QStringLiteral(" (%1)").arg(recordsText(locale, merge.records)))
                    + QStringLiteral(", which the saved copy holds unfinished");
    }
    for (const Merge& merge : lag.lowered)
        told << QStringLiteral("%1 of the merge of %2 on %3 removed")
                    .arg(recordsText(locale, merge.records), fileOf(merge),
                        TypedDate::ShortText(merge.date));
    if (lag.edits > 0)
        told << locale.toString(lag.edits)
                + (lag.edits == 1 ? QStringLiteral(" record added, changed or deleted")
                                  : QStringLiteral(" records added, changed or deleted"))
                + QStringLiteral(" in Edit Records");
    return QStringLiteral("The study's edit log records since then: ")
        + told.join(QStringLiteral("; ")) + QLatin1Char('.');
}

QString RevertText(const Lag& lag)
{
    if (lag.ended.isEmpty())
        return QString();
    return lag.ended.size() == 1
        ? QStringLiteral("Yes brings back the merge the saved copy holds unfinished, and the "
                         "opening then asks about it again.")
        : QStringLiteral("Yes brings back the merges the saved copy holds unfinished, and the "
                         "opening then asks about them again.");
}

qint64 ReportsOnlyIn(const QString& backupPath, const QString& studyPath,
    const std::function<void(double)>& progress)
{
    // Read as they lie, without their journals: nothing is written to either
    // before the user has chosen.
    const auto asItLies = [](const QString& path) {
        return QByteArray("file:") + QUrl::toPercentEncoding(path, "/") + "?immutable=1";
    };
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(
            asItLies(studyPath).constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr)
        != SQLITE_OK) {
        sqlite3_close_v2(db);
        return -1;
    }
    qint64 count = -1;
    sqlite3_stmt* attach = nullptr;
    if (sqlite3_prepare_v2(db, "ATTACH DATABASE ?1 AS \"saved\"", -1, &attach, nullptr)
        == SQLITE_OK) {
        const QByteArray uri = asItLies(backupPath);
        sqlite3_bind_text(attach, 1, uri.constData(), int(uri.size()), SQLITE_TRANSIENT);
        const bool attached = sqlite3_step(attach) == SQLITE_DONE;
        sqlite3_finalize(attach);
        // Each report of the copy looked up by its row number in the study,
        // every column compared: no copy of either table is made, which a
        // study of millions of reports could not afford.
        QByteArray same;
        sqlite3_stmt* columns = nullptr;
        if (attached
            && sqlite3_prepare_v2(db, "SELECT \"name\" FROM pragma_table_info('Report', 'saved')",
                   -1, &columns, nullptr)
                == SQLITE_OK)
            while (sqlite3_step(columns) == SQLITE_ROW) {
                const QByteArray name
                    = QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(columns, 0)))
                          .replace('"', "\"\"");
                same += " AND s.\"" + name + "\" IS b.\"" + name + '"';
            }
        sqlite3_finalize(columns);
        const QByteArray sql = "SELECT count(*) FROM \"saved\".\"Report\" AS b WHERE b.rowid "
                               "> ?1 AND b.rowid <= ?2 AND NOT EXISTS (SELECT 1 FROM "
                               "\"main\".\"Report\" AS s WHERE s.rowid = b.rowid"
            + same + ")";
        // Looked at a stretch of row numbers at a time, so that the progress
        // is told as it goes.
        constexpr qint64 Stretch = 262144;
        qint64 last = 0;
        sqlite3_stmt* highest = nullptr;
        if (attached
            && sqlite3_prepare_v2(
                   db, "SELECT max(rowid) FROM \"saved\".\"Report\"", -1, &highest, nullptr)
                == SQLITE_OK
            && sqlite3_step(highest) == SQLITE_ROW)
            last = sqlite3_column_int64(highest, 0);
        sqlite3_finalize(highest);
        sqlite3_stmt* query = nullptr;
        if (!same.isEmpty()
            && sqlite3_prepare_v2(db, sql.constData(), -1, &query, nullptr) == SQLITE_OK) {
            count = 0;
            for (qint64 from = 0; count >= 0 && from < last; from += Stretch) {
                sqlite3_reset(query);
                sqlite3_bind_int64(query, 1, from);
                sqlite3_bind_int64(query, 2, std::min(last, from + Stretch));
                if (sqlite3_step(query) == SQLITE_ROW)
                    count += sqlite3_column_int64(query, 0);
                else
                    count = -1;
                if (progress && last > 0)
                    progress(double(std::min(last, from + Stretch)) / double(last));
            }
        }
        sqlite3_finalize(query);
    }
    sqlite3_close_v2(db);
    return count;
}

} // namespace BackupLag
