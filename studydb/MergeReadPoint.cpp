// MergeReadPoint: the point a running merge had read its file to, in its log.
#include "studydb/MergeReadPoint.h"

#include "studydb/MergeLog.h"
#include "studydb/StudySql.h"

#include <QSqlQuery>

namespace MergeReadPoint {

namespace {

// Replaces the whole Settings text of the edit-log row whose ID is batchID, keeping nothing of the
// earlier log.
void setLog(const QSqlDatabase& study, qint32 batchID, const QString& log)
{
    QSqlQuery write = StudySql::Prepare(
        study, QStringLiteral("UPDATE \"Edits\" SET \"Settings\" = ? WHERE \"ID\" = ?"));
    write.bindValue(0, StudySql::Text(log));
    write.bindValue(1, batchID);
    StudySql::Exec(write);
}

} // namespace

// Writes the log anew as the opening followed by three CR LF lines, so each note drops the point
// noted before it. For example, end 100 and 5 lines give MergeReadEnd=100 and MergeReadLines=5. An
// unknown point writes nothing.
void Note(const QSqlDatabase& study, qint32 batchID, const QString& opening, const Point& point)
{
    if (!point.known())
        return;
    const QString crlf = QStringLiteral("\r\n");
    setLog(study, batchID,
        opening + crlf + QStringLiteral("MergeReadDigest=") + QString::fromLatin1(point.digest)
            + crlf + QStringLiteral("MergeReadEnd=") + QString::number(point.end) + crlf
            + QStringLiteral("MergeReadLines=") + QString::number(point.lines));
}

// Writing the opening alone drops any read point noted after it.
void Clear(const QSqlDatabase& study, qint32 batchID, const QString& opening)
{
    setLog(study, batchID, opening);
}

// A MergeReadEnd that is no number, or an empty digest, gives the default Point. A MergeReadLines
// that does not parse reads as 0.
Point Of(const QString& log)
{
    Point point;
    bool known = false;
    const qint64 end = MergeLog::Value(log, QStringLiteral("MergeReadEnd")).toLongLong(&known);
    point.digest = MergeLog::Value(log, QStringLiteral("MergeReadDigest")).toLatin1();
    if (!known || point.digest.isEmpty())
        return Point();
    point.end = end;
    point.lines = MergeLog::Value(log, QStringLiteral("MergeReadLines")).toLongLong();
    return point;
}

} // namespace MergeReadPoint
