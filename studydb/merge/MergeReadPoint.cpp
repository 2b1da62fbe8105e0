// MergeReadPoint: the point a running merge had read its file to, in its log.
#include "studydb/merge/MergeReadPoint.h"

#include "studydb/StudySql.h"
#include "studydb/merge/MergeLog.h"

#include <QSqlQuery>

namespace MergeReadPoint {

namespace {

// Overwrites the whole Settings text of the Edits row batchID, so Note and Clear replace the log
// rather than add to it; anything not passed in again is dropped.
void setLog(const QSqlDatabase& study, qint32 batchID, const QString& log)
{
    QSqlQuery write = StudySql::Prepare(
        study, QStringLiteral("UPDATE \"Edits\" SET \"Settings\" = ? WHERE \"ID\" = ?"));
    write.bindValue(0, StudySql::Text(log));
    write.bindValue(1, batchID);
    StudySql::Exec(write);
}

} // namespace

void Note(const QSqlDatabase& study, qint32 batchID, const QString& opening, const Point& point,
    const QStringList& more)
{
    // An unknown point writes nothing, so the log keeps whatever point it held before; it is not
    // cleared.
    if (!point.known())
        return;
    QStringList lines {opening,
        QStringLiteral("MergeReadDigest=") + QString::fromLatin1(point.digest),
        QStringLiteral("MergeReadEnd=") + QString::number(point.end),
        QStringLiteral("MergeReadLines=") + QString::number(point.lines)};
    if (point.storedAll)
        lines << QStringLiteral("MergeStoredAll=1");
    lines << more;
    // Lines are joined with CRLF, and Of reads them back by key through MergeLog::Value.
    setLog(study, batchID, lines.join(QStringLiteral("\r\n")));
}

void Clear(const QSqlDatabase& study, qint32 batchID, const QString& opening)
{
    setLog(study, batchID, opening);
}

Point Of(const QString& log)
{
    Point point;
    bool known = false;
    const qint64 end = MergeLog::Value(log, QStringLiteral("MergeReadEnd")).toLongLong(&known);
    point.digest = MergeLog::Value(log, QStringLiteral("MergeReadDigest")).toLatin1();
    // Both keys must be present: a log with MergeReadDigest but no parseable MergeReadEnd yields
    // Point(), with end -1.
    if (!known || point.digest.isEmpty())
        return Point();
    point.end = end;
    // A missing or unparseable line count reads as 0.
    point.lines = MergeLog::Value(log, QStringLiteral("MergeReadLines")).toLongLong();
    // Only the exact text "1" marks storedAll.
    point.storedAll = MergeLog::Value(log, QStringLiteral("MergeStoredAll")) == QLatin1String("1");
    return point;
}

} // namespace MergeReadPoint
