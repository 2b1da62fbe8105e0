// DBUtils: record helpers and two probes of a study file that work without the
// study database object: the study's stored name, and whether a study is held
// (by another process, or already open in this one).
#pragma once

#include "studydb/MemoryRecordset.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>

namespace DBUtils {

// The source's fields (name, type, length, precision, whether Null is allowed),
// without values and without any other field property.
[[nodiscard]] QSqlRecord CopyRecordsetStructure(const QSqlRecord& source);

// Appends every row of the source query (which must be executed) to the
// destination. A field named "parentkey" and Null values are not copied (the
// new row keeps the field's default value); a text longer than the destination
// field's fixed length is cut to it. A source field the destination lacks is an
// error (DatabaseError); rows already added stay. A source that can go back is
// left on its first row again.
void CopyRecordsetRows(QSqlQuery& source, MemoryRecordset& destination);

// CopyRecordsetStructure of the source, then CopyRecordsetRows into it.
[[nodiscard]] MemoryRecordset CloneRecordset(QSqlQuery& source);

// True when one of the record's fields has the name; both names are trimmed and
// compared without regard to letter case.
[[nodiscard]] bool HasField(const QSqlRecord& record, const QString& fieldName);

// Adds the column (its name and SQL type) to the study's table unless the
// table has a field of that name (HasField) already; a failure is thrown as
// StudySql::Run throws it.
void AddMissingColumn(
    const QSqlDatabase& study, const QString& table, const QString& column, const QString& type);

// The study's name as stored in its settings table (trimmed), read without
// opening the file as a study: "" when no file exists at the path or the stored
// name is empty; the file's name (extension included) when the file cannot be
// read or has no name row. Never throws.
[[nodiscard]] QString GetStudyName(const QString& path);

// True when the file exists and cannot be taken for exclusive use: its study
// lock is held (by another process, or by a study open in this process), or it
// is not a study file. False for a missing file. Never throws.
[[nodiscard]] bool IsDatabaseLocked(const QString& path);

} // namespace DBUtils
