// SqliteStatement: one prepared statement of the sqlite3 API on the study's
// own connection, for the hot paths of a merge where QtSql's per-call
// overhead would dominate. Every failure is thrown as DatabaseError.
#pragma once

#include "studydb/DatabaseError.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QSqlDatabase>
#include <QString>

struct sqlite3;
struct sqlite3_stmt;

class SqliteStatement {
public:
    // The sqlite3 handle under an open QtSql SQLite connection.
    [[nodiscard]] static sqlite3* handleOf(const QSqlDatabase& db);

    SqliteStatement(sqlite3* db, const char* sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    // Parameters count from 1, as in SQL.
    void bind(int index, qint64 value);
    void bind(int index, double value);
    void bind(int index, const QString& text);
    // Binds UTF-8 bytes the caller keeps unchanged until the statement has run.
    void bindKeptUtf8(int index, QByteArrayView utf8);
    // Runs the statement to its end (it must return no rows) and resets it.
    void run();
    // Steps once: true while a row is there (read it with the column readers).
    [[nodiscard]] bool step();
    [[nodiscard]] qint64 intAt(int column) const;
    [[nodiscard]] double doubleAt(int column) const;
    [[nodiscard]] QString textAt(int column) const;
    // The column's UTF-8 bytes without a copy: valid until the next step or reset.
    [[nodiscard]] QByteArrayView utf8At(int column) const;
    // SQLITE_INTEGER, SQLITE_FLOAT, SQLITE_TEXT, SQLITE_BLOB or SQLITE_NULL.
    [[nodiscard]] int typeAt(int column) const;
    void reset();

    // Runs a statement without parameters.
    static void exec(sqlite3* db, const char* sql);

private:
    [[noreturn]] void fail() const;

    sqlite3* db = nullptr;        // connection the statement belongs to
    sqlite3_stmt* stmt = nullptr; // the prepared statement
    QList<QByteArray> texts;      // bound texts, kept until the next bind of their parameter
};
