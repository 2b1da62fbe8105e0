// CommitMark: a mark of the study's own last commit, kept in its file, by which
// a file that holds another state of the study than the one this program's last
// commit left (a copy of the study that went its own way, put back over it) is
// told from the study changed in place by another program.
//
// Every write transaction of the study's connection that changes a row also
// sets the mark: a 64-bit number of the program's choosing, new for every
// transaction, in a row of SQLite's own sequence table (sqlite_sequence, named
// MarkName), which no table of the study is named after, so that the study's
// tables and the sqlite3 shell's view of them stay as they were. The setting
// is done by temporary triggers of the connection alone (no other program runs
// them), fired by the transaction's first changed row. A program that changes
// the study in place (the sqlite3 shell) leaves the mark as the last commit
// set it; a copy taken before that commit holds an older one, or none.
//
// The report table, whose rows come by the hundred thousand, has no trigger:
// a trigger's run for every row would cost a merge about as much again. The
// owner sets the mark itself (Set) as a transaction that changed rows is about
// to commit, where the triggers did not: every change of reports goes in a
// transaction of the owner's own, or beside a change of another table (the
// edit-log row of a record edited) that sets it.
//
// A transaction that changes the schema alone (an index made or dropped) sets
// no mark. A statement or savepoint rolled back after it set the mark undoes
// the setting while the transaction goes on: the number the owner meant is
// then not in the file, which the owner allows for (it reads the mark back
// where it can, and otherwise takes a rolled back savepoint as a mark not
// known).
#pragma once

#include <QtGlobal>

#include <atomic>

struct sqlite3;

namespace CommitMark {

// The name of the mark's row in sqlite_sequence.
inline constexpr char MarkName[] = "Vigitrax last commit";
// The name of the row in sqlite_sequence that holds the mark of the study's
// last opening with a backup (StudyBackup::Make): a number new at every such
// opening, which the backup records as its study's, so that no file put at
// the study's name later (an older copy, even on the same inode) passes for
// the file the backup was copied from.
inline constexpr char OpeningName[] = "Vigitrax opening";

// The transaction's mark, shared by the connection's triggers and its owner.
struct Pending {
    std::atomic<bool> set {false}; // the triggers set the mark in the transaction under way
    std::atomic<qint64> value {0}; // the number they set it to
};

// Installs the mark's triggers on every study table the connection's file has.
// The triggers set pending->value as the transaction's mark and pending->set;
// the owner clears set and chooses a new value at every commit and rollback
// (the connection's hooks), so that the next transaction sets the mark again,
// to another number. False when the triggers cannot be made (a study without
// sqlite_sequence): the study then has no mark.
[[nodiscard]] bool Install(sqlite3* study, Pending* pending);

// Sets the mark, as the triggers would, in the transaction under way: false
// when the statement fails (the transaction is then to be rolled back).
[[nodiscard]] bool Set(sqlite3* study, Pending* pending);

// A new number for a mark: random, never 0.
[[nodiscard]] qint64 NewValue();

} // namespace CommitMark
