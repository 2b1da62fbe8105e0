// DatabaseCreation: schema of a new study file.
#include "studydb/DatabaseCreation.h"

#include "app/StringUtils.h"
#include "studydb/StudySchema.h"
#include "studydb/StudySql.h"

#include <QFile>

namespace DatabaseCreation {

namespace {

// Runs the table's statements in the order StudySchema gives them; the first one that fails
// throws, so the rest are not run and the exception reaches the handler in CreateStudyFile.
void createTable(const QSqlDatabase& db, const QString& table)
{
    for (const QString& statement : StudySchema::TableStatements(table))
        StudySql::Run(db, statement);
}

} // namespace

void CreateSampleDateTable(const QSqlDatabase& db)
{
    createTable(db, QStringLiteral("SampleDate"));
}
void CreateDrugTable(const QSqlDatabase& db)
{
    createTable(db, QStringLiteral("Drug"));
}
void CreateAETable(const QSqlDatabase& db)
{
    createTable(db, QStringLiteral("AE"));
}
void CreateReportTable(const QSqlDatabase& db)
{
    createTable(db, QStringLiteral("Report"));
}
void CreateEditsTable(const QSqlDatabase& db)
{
    createTable(db, QStringLiteral("Edits"));
}
void CreateSelectionListTable(const QSqlDatabase& db)
{
    createTable(db, QStringLiteral("SelectionList"));
}
void CreateSelectionTable(const QSqlDatabase& db)
{
    createTable(db, QStringLiteral("Selection"));
}
void CreateTimeWindowTable(const QSqlDatabase& db)
{
    createTable(db, QStringLiteral("TimeWindow"));
}

void CreateINISettingsTable(const QSqlDatabase& db, float VersionNum)
{
    // The table is created before the insert below, which needs it.
    createTable(db, QStringLiteral("INISettings"));
    // Placeholders keep the four values out of the statement text.
    QSqlQuery row = StudySql::Prepare(db,
        QStringLiteral("INSERT INTO \"INISettings\" (\"FileName\", \"Section\", \"Tag\", \"Value\")"
                       " VALUES (?, ?, ?, ?)"));
    row.addBindValue(QStringLiteral("Vigitrax.INI"));
    row.addBindValue(QStringLiteral("Main"));
    row.addBindValue(QStringLiteral("DBVersion"));
    // The version is widened to double before StringUtils::CStr turns it into the stored text.
    row.addBindValue(StringUtils::CStr(double(VersionNum)));
    StudySql::Exec(row);
}

void CreateLabView(const QSqlDatabase& db)
{
    // The view is a single statement, not a list of statements as each table is.
    StudySql::Run(db, StudySchema::LabViewStatement());
}

void CreateStudyFile(const QString& path, float VersionNum)
{
    QSqlDatabase db = StudySql::Create(path);
    try {
        // One transaction holds every table, the view and the version row, so a failure before
        // COMMIT leaves none of them committed.
        StudySql::Run(db, QStringLiteral("BEGIN"));
        CreateSampleDateTable(db);
        CreateDrugTable(db);
        CreateAETable(db);
        CreateReportTable(db);
        CreateEditsTable(db);
        CreateSelectionListTable(db);
        CreateSelectionTable(db);
        CreateINISettingsTable(db, VersionNum);
        CreateTimeWindowTable(db);
        // The view is made last, after every table.
        CreateLabView(db);
        StudySql::Run(db, QStringLiteral("COMMIT"));
    } catch (const DatabaseError&) {
        // The connection is closed before the file is removed, so nothing holds the file open
        // during the removal.
        StudySql::Close(db);
        // The file is ours (creation refuses an existing one): a half-built
        // study must not be mistaken for a whole one.
        QFile::remove(path);
        // This is SQLite's rollback journal, named after the file, which an uncommitted
        // transaction can leave beside it.
        QFile::remove(path + QStringLiteral("-journal"));
        // Rethrows the same DatabaseError to the caller.
        throw;
    }
    // Reached only after COMMIT succeeded.
    StudySql::Close(db);
}

} // namespace DatabaseCreation
