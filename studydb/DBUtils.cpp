// DBUtils: record helpers and study-file probes.
#include "DBUtils.h"

#include "StudyLock.h"
#include "StudySql.h"
#include "TypeConvUtils.h"

#include <QFileInfo>
#include <QSqlField>

namespace DBUtils {

bool HasField(const QSqlRecord& record, const QString& fieldName)
{
    const QString wanted = fieldName.trimmed();
    for (int i = 0; i < record.count(); ++i) {
        if (record.fieldName(i).trimmed().compare(wanted, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QString GetStudyName(const QString& path)
{
    if (!QFileInfo(path).isFile())
        return QString();
    QString name = QFileInfo(path).fileName();
    try {
        QSqlDatabase db = StudySql::Open(path, true);
        try {
            QSqlQuery query = StudySql::Prepare(
                db, QStringLiteral("SELECT \"Value\" FROM \"INISettings\""
                                   " WHERE \"FileName\" = ? AND \"Section\" = ? AND \"Tag\" = ?"));
            query.addBindValue(QStringLiteral("DB32Api"));
            query.addBindValue(QStringLiteral("Study"));
            query.addBindValue(QStringLiteral("Name"));
            StudySql::Exec(query);
            if (query.next())
                name = TypeConvUtils::NullToString(query.value(0)).trimmed();
        } catch (const DatabaseError&) {
            // Unreadable as a study: the file name stands.
        }
        StudySql::Close(db);
    } catch (const DatabaseError&) {
    }
    return name;
}

bool IsDatabaseLocked(const QString& path)
{
    if (!QFileInfo(path).isFile())
        return false;
    if (StudyLock::heldByAnyone(path))
        return true;
    bool study = false;
    try {
        QSqlDatabase db = StudySql::Open(path, true);
        try {
            study = StudySql::IsStudy(db);
        } catch (const DatabaseError&) {
        }
        StudySql::Close(db);
    } catch (const DatabaseError&) {
    }
    return !study;
}

} // namespace DBUtils
