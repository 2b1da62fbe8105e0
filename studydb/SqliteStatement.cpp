// SqliteStatement: prepared sqlite3 statements on the study connection.
#include "studydb/SqliteStatement.h"

#include "studydb/StudySql.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QVariant>

#include <sqlite3.h>

namespace {

// The study's readable form of an SQLite failure (a too-long text names its
// column and size), as for statements run through QtSql.
[[nodiscard]] DatabaseError failureOf(const QString& text, int code)
{
    // Wraps the message and the numeric extended code in a statement-kind QSqlError so that
    // StudySql::ErrorOf words it as it words a failure from QtSql.
    return StudySql::ErrorOf(
        QSqlError(QString(), text, QSqlError::StatementError, QString::number(code)));
}

} // namespace

sqlite3* SqliteStatement::handleOf(const QSqlDatabase& db)
{
    // A missing driver or a handle of another type (any type name but "sqlite3*") is refused
    // rather than cast.
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        throw DatabaseError(QStringLiteral("The study connection is not an SQLite connection."));
    // The variant holds the sqlite3 pointer itself; a null pointer means the QtSql connection has
    // been closed.
    sqlite3* raw = *static_cast<sqlite3* const*>(handle.constData());
    if (!raw)
        throw DatabaseError(QStringLiteral("The study connection is closed."));
    return raw;
}

SqliteStatement::SqliteStatement(sqlite3* connection, const char* sql) : db(connection)
{
    // On a failed prepare stmt may stay null, which is why fail() resets only a non-null
    // statement.
    if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK)
        fail();
}

SqliteStatement::~SqliteStatement()
{
    // Finalizing a null statement, as after a failed prepare, does nothing.
    sqlite3_finalize(stmt);
}

void SqliteStatement::bind(int index, qint64 value)
{
    if (sqlite3_bind_int64(stmt, index, value) != SQLITE_OK)
        fail();
}

void SqliteStatement::bind(int index, double value)
{
    if (sqlite3_bind_double(stmt, index, value) != SQLITE_OK)
        fail();
}

void SqliteStatement::bindKeptUtf8(int index, QByteArrayView utf8)
{
    // SQLITE_STATIC makes SQLite use the caller's bytes in place, so they must outlive the
    // statement's run.
    if (sqlite3_bind_text(stmt, index, utf8.data(), int(utf8.size()), SQLITE_STATIC) != SQLITE_OK)
        fail();
}

void SqliteStatement::bind(int index, const QString& text)
{
    // Stored as UTF-8 like every text QtSql writes. The bytes stay with the
    // statement, so SQLite need not copy them.
    if (texts.size() < index)
        texts.resize(index);
    // Slot index - 1 holds the bytes of parameter index. Binding parameter 3 first grows the list
    // to three slots and fills the third. index must be at least 1.
    QByteArray& utf8 = texts[index - 1];
    utf8 = text.toUtf8();
    if (sqlite3_bind_text(stmt, index, utf8.constData(), int(utf8.size()), SQLITE_STATIC)
        != SQLITE_OK)
        fail();
}

void SqliteStatement::run()
{
    const int rc = sqlite3_step(stmt);
    // A returned row also counts as success; either way the statement is reset so it can be bound
    // and run again.
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
        // The statement's own message, before reset clears it.
        const QString text = QString::fromUtf8(sqlite3_errmsg(db));
        const int code = sqlite3_extended_errcode(db);
        sqlite3_reset(stmt);
        throw failureOf(text, code);
    }
    sqlite3_reset(stmt);
}

bool SqliteStatement::step()
{
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // fail() never returns, so every failing step ends in a DatabaseError.
    fail();
}

qint64 SqliteStatement::intAt(int column) const
{
    return sqlite3_column_int64(stmt, column);
}

double SqliteStatement::doubleAt(int column) const
{
    return sqlite3_column_double(stmt, column);
}

int SqliteStatement::typeAt(int column) const
{
    return sqlite3_column_type(stmt, column);
}

QString SqliteStatement::textAt(int column) const
{
    // The text is fetched before its byte count, so the count measures the UTF-8 form just
    // produced.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    return QString::fromUtf8(text, sqlite3_column_bytes(stmt, column));
}

QByteArrayView SqliteStatement::utf8At(int column) const
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    return QByteArrayView(text, sqlite3_column_bytes(stmt, column));
}

void SqliteStatement::reset()
{
    sqlite3_reset(stmt);
}

void SqliteStatement::exec(sqlite3* db, const char* sql)
{
    char* message = nullptr;
    // SQLite allocates this message, hence sqlite3_free. Without one, the connection's last error
    // stands in.
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        const QString text = QString::fromUtf8(message ? message : sqlite3_errmsg(db));
        sqlite3_free(message);
        throw failureOf(text, sqlite3_extended_errcode(db));
    }
}

void SqliteStatement::fail() const
{
    // Message and code are read before the reset, which could replace them.
    const QString text = QString::fromUtf8(sqlite3_errmsg(db));
    const int code = sqlite3_extended_errcode(db);
    if (stmt)
        sqlite3_reset(stmt);
    throw failureOf(text, code);
}
