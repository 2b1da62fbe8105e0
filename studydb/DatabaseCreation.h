// DatabaseCreation: builds the schema of a new study file, one procedure per
// table plus the view Lab, on a connection to a freshly created file. Each
// procedure throws DatabaseError when a statement fails.
#pragma once

#include <QSqlDatabase>
#include <QString>

namespace DatabaseCreation {

void CreateSampleDateTable(const QSqlDatabase& db);
void CreateDrugTable(const QSqlDatabase& db);
void CreateAETable(const QSqlDatabase& db);
void CreateReportTable(const QSqlDatabase& db);
void CreateEditsTable(const QSqlDatabase& db);
void CreateSelectionListTable(const QSqlDatabase& db);
void CreateSelectionTable(const QSqlDatabase& db);
// Also writes the version row ("Vigitrax.INI", "Main", "DBVersion", version).
void CreateINISettingsTable(const QSqlDatabase& db, float VersionNum);
void CreateTimeWindowTable(const QSqlDatabase& db);
void CreateLabView(const QSqlDatabase& db);

// Creates the file at `path` with every table, the view and the version row,
// all in one transaction. On failure nothing is left at `path` (a file that
// existed before is never touched: creation refuses it) and DatabaseError is
// thrown.
void CreateStudyFile(const QString& path, float VersionNum);

} // namespace DatabaseCreation
