// StudyContinuity: whether the open study's file, found changed by someone
// other than the study's own connection while the study was open, still holds
// that study, or holds bytes copied in from another file.
//
// The rule. The changed file still holds the study, and the study goes on with
// it, when all of these hold:
//  - it reads as a study: SQLite reads its schema and the rows below without
//    finding it damaged, and its header's page count (where SQLite keeps one)
//    is its length;
//  - it carries the study's identity, its "UniqueID" (the identity backups
//    and results are known by: another study has another);
//  - it holds the mark of this program's own last commit (CommitMark), where
//    the study had one: a copy of the study taken before that commit and
//    changed elsewhere since holds another;
//  - SQLite's file change counter (header bytes 24 to 27, which every
//    transaction that writes through SQLite moves one on) has not gone back
//    from what the study last saw: a write through SQLite (the sqlite3 shell
//    adding or changing rows) moves it forward, and touching the file or
//    setting its time back or forward leaves it where it was;
//  - no count of the numbers the study gives its rows (SQLite's
//    AUTOINCREMENT high-water marks, sqlite_sequence) has gone back or gone:
//    a row once numbered keeps its number counted, whatever is deleted
//    later, so a file with fewer numbered is no continuation of the study.
// Otherwise another file's bytes were copied in (cp, cat, dd, a sync tool
// writing in place, with or without the time put back): another study, a
// copy of this one that went its own way, or bytes that damaged it, told as
// overwritten.
//
// The file is read for this by a connection of its own, which reads every
// page from the file: the study's connection keeps the pages it read while
// the header's counters stay as they were, and would answer from them for a
// file copied in with the same counters.
//
// What no file can tell: a copy of the study taken after this program's last
// commit and changed elsewhere since through SQLite is the study changed in
// place by another program (it holds all the program wrote); a damage that
// leaves the header, the schema and the rows read here as they were (pages
// of another study's table written over the study's own by dd) reads as the
// study until SQLite meets it.
#pragma once

#include "platform/FileStamp.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <optional>

class StudyLock;
struct sqlite3;

namespace StudyContinuity {

// What the rule compares.
struct Marks {
    bool study = true;                // the file holds a study's settings table
    QString identity;                 // the study's "UniqueID"; "" when it has none
    quint32 changeCounter = 0;        // SQLite's file change counter
    QHash<QString, qint64> sequences; // each table's AUTOINCREMENT high-water mark
    std::optional<qint64> commitMark; // the mark of the last commit (CommitMark); none unmarked

    bool operator==(const Marks&) const = default;
};

// What reading a file's marks found.
struct FileMarks {
    std::optional<Marks> marks; // the marks; none when not read
    bool damaged = false;       // not read because the file does not read as a study
};

// The study's file as handed to a reader that opens it by its name: what it
// was then, for the reader to tell afterwards whether it still holds that.
struct Snapshot {
    FileStamp stamp;            // the file, its length and times
    QByteArray header;          // the first 100 bytes of its SQLite header
    std::optional<Marks> marks; // its marks (OfPath); none when they could not be read
};

// The change counter in the first bytes of a study file's header (0 when
// they are too few).
[[nodiscard]] quint32 ChangeCounterOf(const QByteArray& header);

// The marks of the study as its own connection reads it, with the counter
// from header (the file's first bytes, read through the lock); nothing when
// the connection cannot read them.
[[nodiscard]] std::optional<Marks> OfConnection(sqlite3* study, const QByteArray& header);

// The marks of the file the lock holds, read by a connection of its own at
// the path it was locked by. No marks when they cannot be read now: another
// program holds the file as it writes it, or that path no longer leads to
// the locked file; or, told as damaged, the file does not read as a study
// (SQLite finds it malformed or no database, or its length is not the one
// its header gives).
[[nodiscard]] FileMarks OfFile(const StudyLock& lock);

// The marks of the study file at path as read now by a connection of its own,
// with the counter from its header, and the header's first 100 bytes into
// *header when given; nothing when they cannot be read.
[[nodiscard]] std::optional<Marks> OfPath(const QString& path, QByteArray* header = nullptr);

// True when `now` still holds the study last seen with `seen` (the rule).
[[nodiscard]] bool Continues(const Marks& seen, const Marks& now);

} // namespace StudyContinuity
