// StudySql: the plumbing every study-file access shares: opening a uniquely
// named QtSql connection on a file, running statements so that a failure becomes
// a DatabaseError, and the study's value forms (ISO date text, never-Null text).
#pragma once

#include "studydb/DatabaseError.h"

#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

namespace StudySql {

// Opens a new connection (a name unique in the process) on an existing file;
// the file is never created by opening. journal_mode=DELETE and foreign-key
// checks are switched on unless readOnly. A file marked read-only
// (MarkedReadOnly) is opened for reading only, whoever runs the program.
// Throws DatabaseError when the open fails; the connection is then already
// removed again.
[[nodiscard]] QSqlDatabase Open(const QString& path, bool readOnly = false);
// True when the file's mode lets no one write it (no write permission set):
// such a file is read-only by its mode for every user, root included, whom
// the system lets write any file.
[[nodiscard]] bool MarkedReadOnly(const QString& path);
// True when another connection (another SQLite program, say) holds a lock on the
// file that keeps this program from writing it: SQLite answers "busy" at once,
// without waiting. False for a file that is free, missing or no database.
[[nodiscard]] bool Busy(const QString& path);
// True when the failure is SQLite's "busy" or "locked": another connection holds
// the file.
[[nodiscard]] bool IsBusyError(const DatabaseError& failure);
// The description of a failure to open `path`: busy and locked errors say that
// the file is in use by another program, anything else that it is no study.
[[nodiscard]] DatabaseError OpenFailure(const QString& path, const DatabaseError& failure);
// Creates a new, empty database file and opens a connection on it. Throws when
// the file exists or cannot be made.
[[nodiscard]] QSqlDatabase Create(const QString& path);
// Closes the connection and removes it from QtSql. Every query on it must
// already be gone.
void Close(QSqlDatabase& db);

// Prepares a statement; throws DatabaseError when the text is refused.
[[nodiscard]] QSqlQuery Prepare(const QSqlDatabase& db, const QString& sql);
// Executes a prepared (and bound) query; throws DatabaseError on failure.
void Exec(QSqlQuery& query);
// Runs one statement without parameters; throws DatabaseError on failure.
void Run(const QSqlDatabase& db, const QString& sql);

// The exception for a QtSql error, with `context` (what was being done) first.
// A busy or locked study says that another program holds it.
[[nodiscard]] DatabaseError ErrorOf(const QSqlError& error, const QString& context = QString());

// The statement that reads a study's "UniqueID", the identity its copies and
// backups share: one row, one column.
inline constexpr char UniqueIdSql[]
    = "SELECT \"Value\" FROM \"INISettings\" WHERE \"FileName\" LIKE 'DB32Api' AND "
      "\"Section\" = 'Study' AND \"Tag\" = 'UniqueID'";

// A text bound as a value: never Null, so "" stays an empty text.
[[nodiscard]] QVariant Text(const QString& text);
// A list bound as one value, a JSON array that json_each() takes apart in the
// statement, so that a list of any length is one parameter and never text in
// the SQL.
[[nodiscard]] QString JsonList(const QStringList& names);
[[nodiscard]] QString JsonList(const QList<qint32>& ids);
// Dates as the study stores them.
[[nodiscard]] QString DateText(const QDate& date); // "YYYY-MM-DD"
// A stored date back: the first ten characters as YYYY-MM-DD, or an invalid date.
[[nodiscard]] QDate DateOf(const QVariant& stored);
// The same for a stored text as SQLite hands out its UTF-8 bytes.
[[nodiscard]] QDate DateOfUtf8(QByteArrayView stored);

// True when the connection's file holds all nine study tables; `reason` then
// stays untouched, else it names what is missing. Throws when the file cannot
// be read as a database at all.
[[nodiscard]] bool IsStudy(const QSqlDatabase& db, QString* reason = nullptr);

} // namespace StudySql
