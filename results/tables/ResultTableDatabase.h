// ResultTableDatabase: the layout of a result table database (intra.mdb,
// inter.mdb): an SQLite file in the working folder holding one data table per
// result table of a run, the three catalog tables Titles, Headings and Sizes,
// and the run's stamp in the one-row table ResultStamp (with, from a run that wrote
// graphs, how many it wrote).
//
// Data tables are named by a five-digit sort prefix followed by the table's
// first title line, so that listing them in name order lists them in the order
// the run meant; readers show the name without its prefix. Their columns are
// "0" (the row flags) and "1".."C" (the cells, as text). Every table and
// column name is quoted in SQL: the names are numbers, keywords ("Table") or
// free text.
#pragma once

#include "app/ResultOwner.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

class QSqlDatabase;
class QSqlError;

namespace ResultTableDatabase {

inline const QString TitlesTable = QStringLiteral("Titles");
inline const QString HeadingsTable = QStringLiteral("Headings");
inline const QString SizesTable = QStringLiteral("Sizes");
inline const QString StampTable = QStringLiteral("ResultStamp");

// Width of the sort prefix in front of a data table's name.
inline constexpr int SortPrefixLength = 5;

// The database's bare file name for a table file's bare name: the text before
// the first ".", trimmed, plus ".mdb" ("intra.tbl" -> "intra.mdb").
[[nodiscard]] QString DatabaseFileName(const QString& tableFileName);

// Why a read failed, in SQLite's words ("file is not a database"), without
// the driver's note of the step that met it ("Unable to fetch row"), which
// tells the user nothing; the whole text where SQLite said nothing.
[[nodiscard]] QString ReasonOf(const QSqlError& error);

// An SQL identifier in double quotes, inner quotes doubled. Used for every
// table and column name (never QSqlDriver::escapeIdentifier, which would split
// a name holding "." into schema and table).
[[nodiscard]] QString QuoteName(const QString& name);

// The value of the sort prefix for a table whose first title line (trimmed,
// not empty) is given. The key text is the line without its first word (the
// whole line when it has no blank). A numeric key n (rounded half to even)
// gives n * 10 + 20000; a one-character key c gives CharSortCode(c) * 380; a
// longer one (CharSortCode(1st) * 38 + CharSortCode(2nd)) * 10. Empty when the
// value leaves the 16-bit range (a numeric key above 1276).
[[nodiscard]] std::optional<int> TableSortPrefix(const QString& firstTitleLine);
// The prefix as written into the name: formatted "00000" ("00760"; a negative
// value keeps its minus sign in front of the five digits).
[[nodiscard]] QString SortPrefixText(int value);

// The row-flag value of field "0": the band bit (0 or 1) plus 2^stars for 1 to
// 8 stars; Null when a row holds more than 8 stars.
[[nodiscard]] QVariant TableRowFlags(int bandBit, int stars);

// The data tables of an open database in name order (catalog tables and the
// stamp table left out), with their prefixes. When the database cannot be read
// (no database, damaged) the list is empty and *error (when given) says why.
[[nodiscard]] QStringList TableList(const QSqlDatabase& db, QString* error = nullptr);
// The name a reader shows for a data table: the name without its prefix.
[[nodiscard]] QString DisplayName(const QString& tableName);

// What the user is told of tables without their Sizes row, which have no
// column count and no widths: "<Table B> cannot be printed: the table file
// <tableFile> has no 'size' entry for it." ("cannot be shown" for the table
// window), the tables named as the windows show them ("Table B and Table C
// ... for them"); "the table file" unnamed when tableFile is "". "" for no
// table.
enum class LackingSizesUse { Printed, Shown };
[[nodiscard]] QString LackingSizesMessage(
    LackingSizesUse use, const QString& tableFile, const QStringList& tables);

// The result-file stamp (File::ResultFileStamp) of any result file. A table
// database (a path, or for reading a fileType, ending in "mdb") keeps it as
// the one row of its table ResultStamp (column Stamp), written in one
// transaction on a connection of its own; the database's other tables are not
// touched. A text result file is handed to File::StampResultFile and
// File::ReadResultFileStamp, whose contracts both follow: nothing for a
// missing file; false for a file that is no database (left as it was) or a
// database without a stamp ("Error reading file <path>" shown).
// The stamp names the owner when given (File::ResultFileStamp).
[[nodiscard]] bool StampResultFile(
    const QString& path, int sortOrder, const ResultOwner& owner = {});
[[nodiscard]] bool ReadResultFileStamp(
    const QString& path, const QString& fileType, QString& version, int& sortOrder);
// The stamp text of any result file (a text file's first line without its line
// end, a table database's stamp row), read without a message and without
// changing anything; nothing for a missing, empty or unreadable file or a
// database without a stamp, with why in *failure when given ("the file is
// empty", "it holds no result stamp", File::StampCutShort, or what the system
// or SQLite said, e.g. "file is not a database").
[[nodiscard]] std::optional<QString> ReadStampText(const QString& path, QString* failure = nullptr);
// True when the file at path is a text result file (not a table database) cut
// short inside its first line: there is something, and no line end (ReadStampText
// then fails with File::StampCutShort). Silent.
[[nodiscard]] bool EndsInFirstLine(const QString& path);
// True when text is the program's result-file stamp of any sort order: its
// stamp text with the two order digits, then, from a run that named its
// study, a tab and the study's identity; or a stamp of the older layout
// without a signature ("1.001"). File::ReadStamp reads every such text, to
// the version and sort order it shows.
[[nodiscard]] bool IsResultStamp(const QString& text);
// The study named by the stamp of the result file at path; unknown for a file
// without a stamp or whose stamp names none. Silent.
[[nodiscard]] ResultOwner ReadStampOwner(const QString& path);

// How many graphs the run wrote into the graph file beside a table database, kept in the
// column Graphs of its stamp row: a graph file cut exactly where a graph ends reads as a
// whole file of fewer graphs, and its index beside it, which knows better, may be lost.
// WriteGraphCount adds the column to a database that has a stamp row; false when it has
// none or cannot be written. ReadGraphCount reads it without changing anything, only when
// the database's stamp is stamp (so that an unrelated database is never believed); nothing
// for a missing or unreadable database, another stamp, or one written without the count.
[[nodiscard]] bool WriteGraphCount(const QString& path, int count);
[[nodiscard]] std::optional<int> ReadGraphCount(const QString& path, const QString& stamp);

} // namespace ResultTableDatabase
