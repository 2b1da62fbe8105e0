// DBUtils: record helpers and study-file probes.
#include "studydb/DBUtils.h"

#include "app/TypeConvUtils.h"
#include "studydb/StudyLock.h"
#include "studydb/StudySql.h"

#include <QFileInfo>
#include <QSqlField>

namespace DBUtils {

bool HasField(const QSqlRecord& record, const QString& fieldName)
{
    const QString wanted = fieldName.trimmed();
    for (int i = 0; i < record.count(); ++i) {
        // Both sides are trimmed before the case-blind match, so a field stored as "Count "
        // matches "count".
        if (record.fieldName(i).trimmed().compare(wanted, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

void AddMissingColumn(
    const QSqlDatabase& study, const QString& table, const QString& column, const QString& type)
{
    // The table and column names go into the statement in double quotes, but the type is inserted
    // as written, for example INTEGER DEFAULT 0.
    if (!HasField(study.record(table), column))
        StudySql::Run(study,
            QStringLiteral("ALTER TABLE \"%1\" ADD COLUMN \"%2\" %3").arg(table, column, type));
}

QSqlRecord CopyRecordsetStructure(const QSqlRecord& source)
{
    QSqlRecord structure;
    for (int i = 0; i < source.count(); ++i) {
        const QSqlField from = source.field(i);
        QSqlField field(from.name(), from.metaType(), from.tableName());
        field.setLength(from.length());
        field.setPrecision(from.precision());
        field.setRequiredStatus(from.requiredStatus());
        structure.append(field);
    }
    return structure;
}

void CopyRecordsetRows(QSqlQuery& source, MemoryRecordset& destination)
{
    if (!source.isActive())
        throw DatabaseError(QStringLiteral("The source recordset is not open."));
    // A query that can scroll is moved back to its first row, so all rows are copied even if it
    // was left midway. A forward-only query goes on from where it stands. An empty result returns
    // with the destination unchanged.
    const bool rewindable = !source.isForwardOnly();
    if (rewindable && !source.first())
        return;
    if (!rewindable && !source.next())
        return;
    do {
        const QSqlRecord from = source.record();
        // Each row starts as a copy of the structure, with every value reset to its field's
        // default. Values from the previous row or the structure never carry over.
        QSqlRecord row = destination.structure;
        for (int i = 0; i < row.count(); ++i)
            row.setValue(i, row.field(i).defaultValue());
        for (int i = 0; i < from.count(); ++i) {
            const QString name = from.fieldName(i);
            // A "parentkey" field is skipped before the lookup, so the destination need not have
            // that field at all.
            if (name.compare(QLatin1String("parentkey"), Qt::CaseInsensitive) == 0
                || from.isNull(i))
                continue;
            const int target = row.indexOf(name);
            if (target < 0)
                throw DatabaseError(QStringLiteral("The destination has no field %1.").arg(name));
            QVariant value = from.value(i);
            const QSqlField field = row.field(target);
            // A fixed length of 5 turns "abcdefg" into "abcde". A length of 0 means no limit, and
            // nothing is cut.
            if (field.metaType().id() == QMetaType::QString && field.length() > 0)
                value = value.toString().left(field.length());
            row.setValue(target, value);
        }
        destination.rows.append(row);
    } while (source.next());
    // Once the loop ends, next() has gone past the last row. first() puts the query back on row
    // one.
    if (rewindable)
        source.first();
}

MemoryRecordset CloneRecordset(QSqlQuery& source)
{
    MemoryRecordset copy;
    copy.structure = CopyRecordsetStructure(source.record());
    CopyRecordsetRows(source, copy);
    return copy;
}

QString GetStudyName(const QString& path)
{
    if (!QFileInfo(path).isFile())
        return QString();
    QString name = QFileInfo(path).fileName();
    try {
        QSqlDatabase db = StudySql::Open(path, true);
        // The inner try makes sure Close runs even when the query fails. The outer catch covers an
        // Open that throws, and the file name is kept.
        try {
            QSqlQuery query = StudySql::Prepare(db,
                QStringLiteral("SELECT \"Value\" FROM \"INISettings\""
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
    // The lock is checked before the file is opened. A held study is reported without being
    // touched.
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
    // study stays false when Open or IsStudy throws, so an unreadable file counts as locked.
    return !study;
}

} // namespace DBUtils
