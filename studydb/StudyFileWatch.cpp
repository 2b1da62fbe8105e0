// StudyFileWatch: what tells the open study's file from another.
#include "studydb/StudyFileWatch.h"

#include "studydb/SqliteStatement.h"
#include "studydb/backup/SessionBackup.h"
#include "studydb/clsDB32API.h"

#include <sqlite3.h>

namespace {

// SQLite's count of the changes of the file made by others than the
// connection, as far as it has seen them; -1 when it cannot be read.
[[nodiscard]] qint64 dataVersionOf(sqlite3* db)
{
    sqlite3_stmt* pragma = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA data_version", -1, &pragma, nullptr) != SQLITE_OK)
        return -1;
    const qint64 version
        = sqlite3_step(pragma) == SQLITE_ROW ? sqlite3_column_int64(pragma, 0) : -1;
    sqlite3_finalize(pragma);
    return version;
}

} // namespace

int StudyFileWatch::NoteOwnCommit(void* watch)
{
    auto* self = static_cast<StudyFileWatch*>(watch);
    self->ownWrites = true;
    ++self->ownCommits;
    self->owner.sessionBackup->Committing();
    // What this commit left as its mark (CommitMark): the number the triggers
    // set, unless a savepoint rolled back meanwhile may have undone it. The
    // next transaction marks its commit afresh, with another number.
    const bool set = self->commitMark.set.exchange(false);
    if (self->markInDoubt.exchange(false)) {
        self->markSince = MarkNotKnown;
        self->commitMark.value = CommitMark::NewValue();
    } else if (set) {
        self->committedMark = self->commitMark.value.load();
        self->markSince = MarkCommitted;
        self->commitMark.value = CommitMark::NewValue();
    }
    // Rows changed since the last commit or rollback are committed now.
    const qint64 total
        = sqlite3_total_changes64(SqliteStatement::handleOf(self->owner.cnnCurrentSiteConnection));
    if (total != self->changesSettled.exchange(total))
        self->changedSinceOpened = true;
    return 0;
}

void StudyFileWatch::watchFile()
{
    sqlite3* db = SqliteStatement::handleOf(owner.cnnCurrentSiteConnection);
    sqlite3_commit_hook(db, clsDB32API::NoteOwnCommit, &owner);
    sqlite3_rollback_hook(
        db,
        [](void* self) {
            auto* study = static_cast<StudyFileWatch*>(self);
            study->ownWrites = true;
            study->ownRollback = true;
            study->owner.sessionBackup->RolledBack();
            study->commitMark.set = false;
            study->markInDoubt = false;
            // What was rolled back changed nothing.
            study->changesSettled = sqlite3_total_changes64(
                SqliteStatement::handleOf(study->owner.cnnCurrentSiteConnection));
        },
        this);
    commitMark.set = false;
    markInDoubt = false;
    markSince = MarkAsSeen;
    changesSettled = sqlite3_total_changes64(db);
    changedSinceOpened = false;
    // A study without sqlite_sequence has no mark: the other rules still hold.
    marksCommits = CommitMark::Install(db, &commitMark);
    seenStamp = owner.lock.stamp();
    seenHeader = owner.lock.header();
    seenDataVersion = dataVersionOf(db);
    seenMarks = StudyContinuity::OfConnection(db, seenHeader);
    ownWrites = false;
    ownRollback = false;
    ownCommits = 0;
    owner.sessionBackup->startJournal(db);
}

bool StudyFileWatch::overwrittenNow() const
{
    if (owner.lock.overwritten())
        return true;
    if (!owner.hasOpenStudy() || !owner.lock.held() || !seenStamp.valid)
        return false;
    // Work under way may have the connection on a thread of its own (the
    // report index being built, a commit): nothing here reaches SQLite then.
    // The file is looked at by the next use, which the busy guard refuses
    // until the work has ended.
    if (owner.isBusy())
        return false;
    sqlite3* db = SqliteStatement::handleOf(owner.cnnCurrentSiteConnection);
    // Inside a transaction the connection writes the file itself: the file is
    // looked at once the transaction has ended.
    if (owner.intTransactionDepth > 0 || !sqlite3_get_autocommit(db))
        return false;
    const FileStamp now = owner.lock.stamp();
    const QByteArray header = owner.lock.header();
    if (!now.valid)
        return false;
    // A file that is no database any more is told by SQLite itself, as a study
    // that can no longer be read, whatever damaged it.
    // A literal, not a static object: this runs as the study closes, which
    // must not depend on what the process's exit has destroyed.
    static constexpr char magic[] = "SQLite format 3";
    const bool database
        = header.size() == 40 && header.startsWith(QByteArrayView(magic, sizeof magic));
    if (!ownWrites) {
        // Nothing of the connection's own since: whatever was done to the
        // file is another's, its time set included, which the status time
        // shows even when the time was put back.
        if (now.untouchedAs(seenStamp) && header == seenHeader) {
            // Marks that could not be read at the opening (another program
            // was writing) are read once the file is the study's as seen.
            if (!seenMarks)
                seenMarks = StudyContinuity::OfConnection(db, header);
            return false;
        }
        if (!database)
            return false;
        return changedByAnother(now, header, seenMarks);
    }
    // The connection wrote since: SQLite compares the header with its own
    // each time it begins to read, and counts a difference (another's write)
    // in the data version. It counts as well when it drops its cache after a
    // failure of its own (a full disk), which rolls the transaction back: the
    // file then holds no change counter beyond those of the connection's own
    // commits.
    const qint64 version = dataVersionOf(db);
    if (version < 0)
        return false;
    const bool ownCounter = ownRollback && database && seenHeader.size() == 40
        && StudyContinuity::ChangeCounterOf(header) - StudyContinuity::ChangeCounterOf(seenHeader)
            <= ownCommits;
    if (version != seenDataVersion && database && !ownCounter)
        return changedByAnother(now, header, expectedMarks());
    // The connection's own writes alone, as SQLite sees it: the study as it
    // wrote it. SQLite looks at the header's counters alone, which a copy
    // of the study (or of another) written over it may carry as well: the
    // file itself must hold what the connection's last commit left.
    // What the connection's commits left is known by the mark they set, and
    // read back through the connection (where a statement rolled back undid
    // the setting, the mark it found stays): the file must hold either.
    std::optional<StudyContinuity::Marks> own = StudyContinuity::OfConnection(db, header);
    if (own && database) {
        const StudyContinuity::FileMarks file = StudyContinuity::OfFile(owner.lock);
        const std::optional<StudyContinuity::Marks> expected = expectedMarks();
        if (file.damaged
            || (file.marks && !StudyContinuity::Continues(*own, *file.marks)
                && (!expected || !StudyContinuity::Continues(*expected, *file.marks)))) {
            owner.lock.markOverwritten();
            return true;
        }
        // Not readable now (another program writes it): looked at again.
        if (!file.marks)
            return false;
        own = file.marks;
    }
    if (own) {
        seenMarks = *own;
        markSince = MarkAsSeen;
    }
    seenStamp = now;
    seenHeader = header;
    seenDataVersion = version;
    ownWrites = false;
    ownRollback = false;
    ownCommits = 0;
    return false;
}

std::optional<StudyContinuity::Marks> StudyFileWatch::expectedMarks() const
{
    std::optional<StudyContinuity::Marks> expected = seenMarks;
    if (!expected)
        return expected;
    // The connection's commits since it was seen set a mark of their own;
    // row numbers only grow with them.
    if (markSince == MarkCommitted)
        expected->commitMark = committedMark.load();
    else if (markSince == MarkNotKnown)
        expected->commitMark.reset();
    return expected;
}

bool StudyFileWatch::changedByAnother(const FileStamp& now, const QByteArray& header,
    const std::optional<StudyContinuity::Marks>& expected) const
{
    // The file's stamp was taken before this read: a write meanwhile shows
    // again at the next look, and is judged then.
    const StudyContinuity::FileMarks file = StudyContinuity::OfFile(owner.lock);
    // A file that no longer reads as a study is not written into: SQLite
    // would write the study's cached pages into what another left there.
    if (file.damaged) {
        owner.lock.markOverwritten();
        return true;
    }
    // Not readable now (another program is writing it): looked at again by
    // the next use; SQLite itself waits for the writer meanwhile.
    if (!file.marks)
        return false;
    const std::optional<StudyContinuity::Marks>& marks = file.marks;
    // Without what the study was seen as, nothing tells another file: the file
    // is taken as the study, as it is.
    if (expected && !StudyContinuity::Continues(*expected, *marks)) {
        owner.lock.markOverwritten();
        return true;
    }
    // Still the study, touched or changed by another program: it goes on.
    // SQLite drops what it cached of the file only when the header's counters
    // moved; what it cached is read again from the file all the same. (The
    // study's record is read afresh by every Site(), and the statements kept
    // are prepared again by SQLite when another program changed the tables.)
    sqlite3* db = SqliteStatement::handleOf(owner.cnnCurrentSiteConnection);
    sqlite3_db_release_memory(db);
    // Another program's commit (the change counter moved) is not in the
    // session's journal: a study rebuilt from it lacks that change.
    if (seenHeader.size() == 40 && header.size() == 40
        && StudyContinuity::ChangeCounterOf(header) != StudyContinuity::ChangeCounterOf(seenHeader))
        owner.sessionBackup->NoteOutsideChange();
    seenMarks = *marks;
    markSince = MarkAsSeen;
    seenStamp = now;
    seenHeader = header;
    seenDataVersion = dataVersionOf(db);
    ownWrites = false;
    ownRollback = false;
    ownCommits = 0;
    return false;
}

void StudyFileWatch::markBeforeCommit()
{
    sqlite3* db = SqliteStatement::handleOf(owner.cnnCurrentSiteConnection);
    // Rows changed by statements no trigger marks (the reports'): the
    // transaction sets the mark as it commits. Should that fail, the commit
    // that follows fails as well, or leaves the mark as it was.
    if (marksCommits && !commitMark.set && sqlite3_total_changes64(db) != changesSettled)
        (void)CommitMark::Set(db, &commitMark);
}

void StudyFileWatch::SavepointRolledBack()
{
    commitMark.set = false;
    markInDoubt = true;
}

void StudyFileWatch::Forget()
{
    seenStamp = {};
    seenHeader.clear();
    seenDataVersion = -1;
    seenMarks.reset();
    ownWrites = false;
}
