// StudySchema: the one definition of a study file's contents on SQLite: nine
// tables with their columns, defaults, keys and indexes, the relation
// SelectionListKey and the view Lab.
//
// How the study's types sit in SQLite (a reader with the sqlite3 shell sees
// plain values):
//   whole numbers    INTEGER / SMALLINT        booleans   BOOLEAN, 0 or 1
//   single, double   REAL / DOUBLE             dates      DATE, ISO text "YYYY-MM-DD"
//   fixed text (n)   NCHAR(n), at most n characters (longer text is refused)
//   free text        NVARCHAR / TEXT
// IDs are INTEGER PRIMARY KEY AUTOINCREMENT, so an ID is never reused. Names of
// adverse events and drugs and the keys of the settings table compare without
// regard to letter case (COLLATE NOCASE), so that "Nausea" and "NAUSEA" are one
// name to every reader of the file, the sqlite3 shell included. The program
// orders names by its own collation (NameCollation), named in each ORDER BY,
// so that nothing in the file needs it.
//
// Index names: SQLite keeps one namespace of index names per file, while a study
// gives two tables an index of the same name (idxName on Drug and AE, idxDate on
// SampleDate and Edits). Those four are stored as "<table>_<name>"; every other
// index keeps its name as it stands. Primary keys keep their names (idxID, or ID
// on SelectionList and Selection) as constraint names of the ID column.
#pragma once

#include <QString>
#include <QStringList>

namespace StudySchema {

// The tables in the order a new study creates them.
[[nodiscard]] const QStringList& TableNames();

// The statements that create one table with its keys and indexes, in order.
// Empty for an unknown name.
[[nodiscard]] QStringList TableStatements(const QString& table);

// The statement that creates the view Lab.
[[nodiscard]] QString LabViewStatement();

// The SQLite name of index `index` of `table` (see above); `index` itself when
// it is not one of the shared names.
[[nodiscard]] QString IndexName(const QString& table, const QString& index);

// Column defaults of the time windows (1 January and 31 December 2011).
inline constexpr const char* DefaultStartDisplay = "2011-01-01";
inline constexpr const char* DefaultStartWindow = "2011-01-01";
inline constexpr const char* DefaultEndWindow = "2011-12-31";

} // namespace StudySchema
