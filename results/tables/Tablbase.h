// Tablbase: conversion of an engine table file (intra.tbl, inter.tbl) into the
// result table database that the table window and table printing read.
//
// A table file is the stamp line, then one or more tables, each: the title
// count and title lines, the column count, the style line (one letter per
// column: l left, c centred, anything else right), the heading-row count and
// one heading cell per line, the footnote count and footnote lines, then data
// lines ("cell & cell & ... \\"), "-" lines between groups of rows, and a "+"
// line closing the table. Lines are UTF-8 text ending in CR LF.
#pragma once

#include <QString>

#include <functional>

class QSqlDatabase;

namespace Tablbase {

// Converts the table file tableFileName (a bare name such as "intra.tbl") of
// the working folder (the program state's userDataFolder) into the table database
// beside it and returns the database's bare name ("intra.mdb"); "" on every
// failure and for an empty name.
//
// An existing database is kept (and its name returned) when there is no table
// file or the database is not older than the table file, counted in whole
// seconds; an older one is deleted and rebuilt. The database is built under a
// temporary name and renamed into place only when it is whole and stamped with
// the sort order and the study (ResultOwner) of the table file's own stamp, so
// a failed conversion never leaves a database that could pass for a complete one.
//
// Failures: a missing table file, an unreadable stamp (the stamp reader shows
// its own message) or a database that cannot be deleted or created give ""
// silently. A malformed table (a count that is no number or negative, fewer
// than one column, the file ending inside a table or without the "+" line that
// closes its last table, a data line with too few "&" or no row end, a heading
// cell missing for a column, a sort prefix out of range) gives "" and, unless
// quiet, the message "Error reading file <name>" naming the byte position
// (from 1) of the next read.
[[nodiscard]] QString ConvertTableFile(bool quiet, const QString& tableFileName);

// The same conversion, quiet, of a table file that stamp() stamps meanwhile (as
// File::StampResultFile does: a stamped copy renamed over it), run on a thread of
// its own; a table file named by its full path, whose database goes beside it,
// is converted without reading the program state. The file is opened first and
// read from its first line, as the engine left it; stampLine is the stamp it is
// getting. Any database of the table file is deleted. The new one is stamped
// and named only once stamp() has returned true, so it is never older than the
// stamped table file; a false leaves no database. stamp() runs exactly once,
// also when nothing can be converted, and `stamped` takes its answer.
[[nodiscard]] QString ConvertTableFileWhileStamping(const QString& tableFileName,
    const QString& stampLine, const std::function<bool()>& stamp, bool& stamped);

// The catalog tables of a result table database, created under the given name
// with their columns in order and their (non-unique) indexes. False when the
// database refused the statement.
[[nodiscard]] bool CreateTitlesTable(QSqlDatabase& db, const QString& name);
[[nodiscard]] bool CreateHeadingsTable(QSqlDatabase& db, const QString& name);
[[nodiscard]] bool CreateSizesTable(QSqlDatabase& db, const QString& name);

// The sort code of the text's first character: blank 0, letters A-Z and a-z
// 2 to 27 (case-blind), digits 28 to 37, anything else 1; 0 for empty text.
[[nodiscard]] int CharSortCode(const QString& text);
// The number of "*" characters anywhere in the text.
[[nodiscard]] int CountStars(const QString& text);

} // namespace Tablbase
