// MainTable: what the table windows share with the program around them: the
// database file the next table window opens, the database of the active table
// window (for the go-to list and table printing), and the table index the
// go-to dialog hands back.
#pragma once

#include <QString>
#include <QStringList>

namespace MainTable {

// Bare file name ("inter.mdb", "intra.mdb") of the table database a new table
// window opens from the working folder; set before the window is made and by
// a table window that becomes active.
QString TableDatabaseName();
void SetTableDatabaseName(const QString& name);

// Full path of the database the active table window has open; "" when no
// table window is active or its database is closed.
QString TableDatabase();
void SetTableDatabase(const QString& path);

// The data tables of a database file in their order (with prefixes): one
// empty name when it has none or cannot be opened, so a list of tables is
// never empty.
QStringList ListResultTables(const QString& path);

// The table index handed to the go-to dialog and back (0-based).
int GotoTableIndex();
void SetGotoTableIndex(int index);

} // namespace MainTable
