// MainTable: the tables of a result table database, as the table windows list
// them. What the table windows share with the program around them (the
// database the next window opens, the active window's database) is kept in
// the program state (ProgramState).
#pragma once

#include <QString>
#include <QStringList>

namespace MainTable {

// The data tables of a database file in their order (with prefixes): one
// empty name when it has none or cannot be opened, so a list of tables is
// never empty.
[[nodiscard]] QStringList ListResultTables(const QString& path);

} // namespace MainTable
