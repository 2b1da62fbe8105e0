// StudyFileWatch: what tells the open study's file from another put at its
// path or written over it in place (clsDB32API::StillAtItsPath), for the
// database object that holds it.
//
// A file overwritten in place is the same file at the same name, so its
// content tells: the study's own connection notes each of its commits and
// rollbacks, and the file (its times of change, length and the header
// bytes every commit changes, read through the lock) is compared with what
// was seen after the connection's own last writes; where the connection
// wrote meanwhile, SQLite's data version tells whether another program
// wrote as well. A file changed by another (touched, its time set back or
// forward, written through SQLite by another program) is still the study
// while it keeps the study's identity, its change counter and its rows'
// numbering going forward (StudyContinuity): the study goes on with it,
// SQLite's cached pages read again. A file that does not (another study,
// or an older copy of this one, copied onto it) is overwritten. Once
// found, the study stays so until it is closed: every use of the study is
// refused then (a DatabaseError numbered StudyWriteFailure::NotTheStudy
// that names the study's backup), where SQLite would read the other file,
// or its cached pages mixed with the other file's and call a sound file
// malformed. Looked at when no transaction of the connection is open and
// no work under way holds the connection (isBusy): before each use of
// the study.
#pragma once

#include "studydb/StudyContinuity.h"
#include "studydb/StudyLock.h"
#include "studydb/backup/CommitMark.h"

#include <QByteArray>

#include <atomic>
#include <optional>

class clsDB32API;
struct sqlite3;

class StudyFileWatch {
public:
    explicit StudyFileWatch(clsDB32API& owner) : owner(owner) { }

    // The study connection's commit hook (clsDB32API::NoteOwnCommit), for
    // the watch `watch`: notes the commit as the connection's own.
    static int NoteOwnCommit(void* watch);
    // Sets the commit mark in the outermost transaction about to commit, when
    // it changed rows and no trigger set the mark (CommitMark::Set).
    void markBeforeCommit();
    // Notes the connection's own commits and rollbacks from now on, and the
    // study's file as it is now (see StillAtItsPath).
    void watchFile();
    // True when the study's file was found overwritten in place by another
    // program, now or before (the lock is then marked so); the file as seen
    // is brought up to date with the connection's own writes.
    [[nodiscard]] bool overwrittenNow() const;
    // A savepoint of the transaction under way was rolled back: the mark the
    // transaction set may go with what is rolled back, set again by its next
    // change, and not known at its commit.
    void SavepointRolledBack();
    // The study is closed: nothing of its file is seen any more.
    void Forget();

private:
    friend class clsDB32API;
    friend class SessionBackup;

    // The file changed by another than the connection (stamped now, with
    // header): true, the lock marked, when it no longer holds the study
    // (StudyContinuity, against `expected`) or no longer reads as one; else
    // it is taken as seen, and SQLite's cache and the study's record are read
    // again.
    [[nodiscard]] bool changedByAnother(const FileStamp& now, const QByteArray& header,
        const std::optional<StudyContinuity::Marks>& expected) const;
    // What the file must hold to be the study: the marks it was last seen
    // with, the commit mark of the connection's own commits since.
    [[nodiscard]] std::optional<StudyContinuity::Marks> expectedMarks() const;

    clsDB32API& owner; // the database object whose study's file is watched
    // The study's file as seen after the connection's own last writes, and
    // whether it wrote since (see StillAtItsPath).
    mutable FileStamp seenStamp;
    mutable QByteArray seenHeader;
    mutable qint64 seenDataVersion = -1;
    // What the study was seen as (StudyContinuity); none while it could not
    // be read.
    mutable std::optional<StudyContinuity::Marks> seenMarks;
    // Set by the connection's hooks, on whichever thread commits (a deletion
    // saves beside the window's thread).
    mutable std::atomic<bool> ownWrites {false};
    mutable std::atomic<bool> ownRollback {false};
    mutable std::atomic<quint32> ownCommits {0}; // the connection's commits since
    // The commit mark of the transaction under way (CommitMark), and what the
    // connection's commits since the study was last seen left as the mark:
    // as seen (seenMarks), committedMark, or not known (a savepoint rolled
    // back in the transaction, which may have undone its setting).
    CommitMark::Pending commitMark;
    enum : int { MarkAsSeen, MarkCommitted, MarkNotKnown };
    mutable std::atomic<int> markSince {MarkAsSeen};
    std::atomic<qint64> committedMark {0};
    std::atomic<bool> markInDoubt {false}; // a savepoint was rolled back in the transaction
    bool marksCommits = false;             // the mark's triggers are on the connection
    // SQLite's count of the connection's changed rows at its last commit or
    // rollback, and whether a commit since the opening changed a row.
    std::atomic<qint64> changesSettled {0};
    std::atomic<bool> changedSinceOpened {false};
};
