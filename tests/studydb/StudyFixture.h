// StudyFixture: small helpers of the study database tests: make a new study in a
// temporary folder, run raw SQL on a study file, count rows.
#pragma once

#include "DatabaseCreation.h"
#include "StudySql.h"
#include "clsDB32API.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QVariant>

namespace StudyFixture {

// Creates a study through the database object (schema, version row, identity rows).
inline void makeStudy(const QString& path, const QString& name = QStringLiteral("Trial"),
    const QString& author = QStringLiteral("A. Author"),
    const QString& comment = QStringLiteral("a comment"))
{
    clsDB32API db;
    db.MakeVigitraxDatabase(path, 1.0f, name, author, comment);
}

// Runs statements on the file through a connection of its own.
inline void run(const QString& path, const QStringList& statements)
{
    QSqlDatabase db = StudySql::Open(path);
    for (const QString& sql : statements)
        StudySql::Run(db, sql);
    StudySql::Close(db);
}

// The values of one column of a query, each as text ("NULL" for Null).
inline QStringList column(const QSqlDatabase& db, const QString& sql)
{
    QSqlQuery query(db);
    if (!query.exec(sql))
        throw StudySql::ErrorOf(query.lastError(), sql);
    QStringList values;
    while (query.next())
        values << (query.value(0).isNull() ? QStringLiteral("NULL") : query.value(0).toString());
    return values;
}

inline QStringList column(const QString& path, const QString& sql)
{
    QSqlDatabase db = StudySql::Open(path, true);
    QStringList values;
    try {
        values = column(db, sql);
    } catch (...) {
        StudySql::Close(db);
        throw;
    }
    StudySql::Close(db);
    return values;
}

} // namespace StudyFixture
