// clsDB32API: the study database object.
#include "studydb/clsDB32API.h"

#include "app/FileUtils.h"
#include "app/INISettings.h"
#include "app/System.h"
#include "app/TypeConvUtils.h"
#include "platform/StudyFileGuard.h"
#include "studydb/DatabaseCreation.h"
#include "studydb/SqliteStatement.h"
#include "studydb/StudyContinuity.h"
#include "studydb/StudyReadFailure.h"
#include "studydb/StudySql.h"
#include "studydb/StudyTransaction.h"
#include "studydb/StudyWriteFailure.h"
#include "studydb/backup/ChangeJournal.h"
#include "studydb/backup/CommitMark.h"
#include "studydb/backup/StudyBackup.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QSqlError>
#include <QThread>

#include <sqlite3.h>

#include <algorithm>
#include <exception>
#include <memory>
#include <utility>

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

// File name of the study's own rows in its settings table.
const QString StudyFile = QStringLiteral("DB32Api");

// A stored modification time: the merge writes "HH:MM:SS MM-DD-YYYY"; ISO forms
// are accepted as well. The empty date for anything else.
[[nodiscard]] QDateTime recogniseDateTime(const QString& stored)
{
    const QString text = stored.trimmed();
    for (const QString& pattern : {QStringLiteral("HH:mm:ss MM-dd-yyyy"),
             QStringLiteral("yyyy-MM-dd HH:mm:ss"), QStringLiteral("MM-dd-yyyy HH:mm:ss")}) {
        const QDateTime when = QDateTime::fromString(text, pattern);
        if (when.isValid())
            return when;
    }
    for (const QString& pattern : {QStringLiteral("yyyy-MM-dd"), QStringLiteral("MM-dd-yyyy")}) {
        const QDate day = QDate::fromString(text, pattern);
        if (day.isValid())
            return QDateTime(day, QTime(0, 0));
    }
    return clsSite::EmptyDate();
}

[[nodiscard]] QString savepointName(int level)
{
    return QStringLiteral("vx_level_%1").arg(level);
}

} // namespace

clsDB32API::clsDB32API(QObject* parent) : QObject(parent)
{
    site.filename = QString();
}

clsDB32API::~clsDB32API()
{
    closeBackup();
    closeConnection();
}

bool clsDB32API::StepUnderWay() const
{
    if (!hasOpenStudy())
        return false;
    if (isBusy() || intTransactionDepth > 0)
        return true;
    sqlite3* handle = SqliteStatement::handleOf(cnnCurrentSiteConnection);
    return handle && sqlite3_get_autocommit(handle) == 0;
}

void clsDB32API::Close()
{
    if (!hasOpenStudy())
        return;
    const QSignalBlocker quiet(this);
    closeBackup();
    closeConnection();
}

void clsDB32API::DBOK(qint16& DBOK, qint32& ErrorNumber, QString& ErrorString)
{
    if (!StillAtItsPath()) {
        DBOK = -1;
        return;
    }
    QSqlQuery probe(studyConnection());
    if (!probe.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")) || !probe.next()) {
        const QSqlError failure = probe.lastError();
        DBOK = -3;
        ErrorNumber = failure.nativeErrorCode().toInt();
        ErrorString = failure.databaseText();
        return;
    }
    DBOK = 0;
}

bool clsDB32API::StillAtItsPath() const
{
    return hasOpenStudy() && !overwrittenNow() && lock.stillAt(site.filename);
}

void clsDB32API::RefuseIfNotAtItsPath(const QString& action, const QString& nothingDone) const
{
    if (!hasOpenStudy() || StillAtItsPath())
        return;
    // SQLite would refuse the change only as it writes, calling the study
    // read-only, and a reader by the file's name would read another file;
    // said as it is, before anything is begun.
    throw DatabaseError(notTheStudyText(action, nothingDone), StudyWriteFailure::NotTheStudy);
}

QString clsDB32API::NoNameLeftAdvice()
{
    return QStringLiteral(" Close the study: as it closes, Vigitrax tells what it kept of it "
                          "and where.");
}

QString clsDB32API::notTheStudyText(const QString& action, const QString& nothingDone) const
{
    const bool overwritten = lock.overwritten();
    const QString whereNow = overwritten ? QString() : lock.whereNow();
    QString text = StudyWriteFailure::Message(
                       action, site.filename, StudyWriteFailure::Moved(site.filename, whereNow))
        + QLatin1Char(' ') + nothingDone;
    // A file with no name left (another moved over it, or it went to another
    // disk) cannot be opened again from anywhere: its closing tells what was
    // kept of it.
    if (!overwritten && !whereNow.isEmpty())
        return text + QStringLiteral(" Close the study, then open it from where its file is now.");
    if (!overwritten)
        return text + NoNameLeftAdvice();
    const QString backup = backupOfLeftStudy();
    if (backup.isEmpty())
        return text
            + QStringLiteral(" It has no backup: none was made when it was opened. Close the "
                             "study.");
    // Changed since it was opened, the study is rebuilt as it closes: the
    // backup alone would lose the session's changes.
    if (changedSinceOpened)
        return text
            + QStringLiteral(" Its backup %1 holds the study as it was when it was opened, "
                             "without the changes made since.")
                  .arg(backup)
            + NoNameLeftAdvice();
    return text
        + QStringLiteral(" Its backup %1 holds the study as it was when it was opened: close "
                         "the study, then copy %1 to a name ending in .vxs and open that copy.")
              .arg(backup);
}

int clsDB32API::NoteOwnCommit(void* study)
{
    auto* self = static_cast<clsDB32API*>(study);
    self->ownWrites = true;
    ++self->ownCommits;
    if (self->journal)
        self->journal->Committing();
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
        = sqlite3_total_changes64(SqliteStatement::handleOf(self->cnnCurrentSiteConnection));
    if (total != self->changesSettled.exchange(total))
        self->changedSinceOpened = true;
    return 0;
}

void clsDB32API::watchFile()
{
    sqlite3* db = SqliteStatement::handleOf(cnnCurrentSiteConnection);
    sqlite3_commit_hook(db, NoteOwnCommit, this);
    sqlite3_rollback_hook(
        db,
        [](void* self) {
            auto* study = static_cast<clsDB32API*>(self);
            study->ownWrites = true;
            study->ownRollback = true;
            if (study->journal)
                study->journal->RolledBack();
            study->commitMark.set = false;
            study->markInDoubt = false;
            // What was rolled back changed nothing.
            study->changesSettled = sqlite3_total_changes64(
                SqliteStatement::handleOf(study->cnnCurrentSiteConnection));
        },
        this);
    commitMark.set = false;
    markInDoubt = false;
    markSince = MarkAsSeen;
    changesSettled = sqlite3_total_changes64(db);
    changedSinceOpened = false;
    // A study without sqlite_sequence has no mark: the other rules still hold.
    marksCommits = CommitMark::Install(db, &commitMark);
    seenStamp = lock.stamp();
    seenHeader = lock.header();
    seenDataVersion = dataVersionOf(db);
    seenMarks = StudyContinuity::OfConnection(db, seenHeader);
    ownWrites = false;
    ownRollback = false;
    ownCommits = 0;
    startJournal(db);
}

void clsDB32API::startJournal(sqlite3* db)
{
    // The session's changes are kept beside the backup it can be rebuilt
    // from; a study without a backup has nothing to rebuild them on.
    journal.reset();
    journalRefusal.clear();
    const QString backup = backupOfLeftStudy();
    if (backup.isEmpty())
        return;
    // The record names its backup from its first byte, so that a later
    // opening knows which backup it follows whatever the closing could write.
    auto made = std::make_unique<ChangeJournal>();
    if (made->Start(db, StudyBackup::JournalPathOf(backup), StudyBackup::IdOf(backup).toUtf8(),
            &journalRefusal))
        journal = std::move(made);
}

void clsDB32API::RecordChanges()
{
    if (journal || !hasOpenStudy() || !lock.held())
        return;
    // The backup made since the study was opened here marked the study's
    // opening in its file (StudyBackup::Make): the study as it is now is
    // what the record follows, never a change it lacks.
    (void)overwrittenNow();
    startJournal(SqliteStatement::handleOf(cnnCurrentSiteConnection));
}

bool clsDB32API::overwrittenNow() const
{
    if (lock.overwritten())
        return true;
    if (!hasOpenStudy() || !lock.held() || !seenStamp.valid)
        return false;
    // Work under way may have the connection on a thread of its own (the
    // report index being built, a commit): nothing here reaches SQLite then.
    // The file is looked at by the next use, which the busy guard refuses
    // until the work has ended.
    if (isBusy())
        return false;
    sqlite3* db = SqliteStatement::handleOf(cnnCurrentSiteConnection);
    // Inside a transaction the connection writes the file itself: the file is
    // looked at once the transaction has ended.
    if (intTransactionDepth > 0 || !sqlite3_get_autocommit(db))
        return false;
    const FileStamp now = lock.stamp();
    const QByteArray header = lock.header();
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
        const StudyContinuity::FileMarks file = StudyContinuity::OfFile(lock);
        const std::optional<StudyContinuity::Marks> expected = expectedMarks();
        if (file.damaged
            || (file.marks && !StudyContinuity::Continues(*own, *file.marks)
                && (!expected || !StudyContinuity::Continues(*expected, *file.marks)))) {
            lock.markOverwritten();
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

std::optional<StudyContinuity::Marks> clsDB32API::expectedMarks() const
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

bool clsDB32API::changedByAnother(const FileStamp& now, const QByteArray& header,
    const std::optional<StudyContinuity::Marks>& expected) const
{
    // The file's stamp was taken before this read: a write meanwhile shows
    // again at the next look, and is judged then.
    const StudyContinuity::FileMarks file = StudyContinuity::OfFile(lock);
    // A file that no longer reads as a study is not written into: SQLite
    // would write the study's cached pages into what another left there.
    if (file.damaged) {
        lock.markOverwritten();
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
        lock.markOverwritten();
        return true;
    }
    // Still the study, touched or changed by another program: it goes on.
    // SQLite drops what it cached of the file only when the header's counters
    // moved; what it cached is read again from the file all the same. (The
    // study's record is read afresh by every Site(), and the statements kept
    // are prepared again by SQLite when another program changed the tables.)
    sqlite3* db = SqliteStatement::handleOf(cnnCurrentSiteConnection);
    sqlite3_db_release_memory(db);
    // Another program's commit (the change counter moved) is not in the
    // session's journal: a study rebuilt from it lacks that change.
    if (journal && seenHeader.size() == 40 && header.size() == 40
        && StudyContinuity::ChangeCounterOf(header) != StudyContinuity::ChangeCounterOf(seenHeader))
        journal->NoteOutsideChange();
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

QString clsDB32API::StudyBusyText()
{
    return QStringLiteral(
        "The study is busy with the work under way and cannot be used until it has ended.");
}

void clsDB32API::refuseWhileBusy() const
{
    if (isBusy())
        throw DatabaseError(StudyBusyText());
}

const QSqlDatabase& clsDB32API::studyConnection() const
{
    refuseWhileBusy();
    if (overwrittenNow())
        throw DatabaseError(notTheStudyText(QStringLiteral("use"),
                                QStringLiteral("Nothing was read from it or written into it.")),
            StudyWriteFailure::NotTheStudy);
    return cnnCurrentSiteConnection;
}

clsSite& clsDB32API::Site()
{
    LoadSiteInfo();
    return site;
}

bool clsDB32API::LoadSite(const QString& NewStudyFile)
{
    refuseWhileBusy();
    const QString trimmed = NewStudyFile.trimmed();
    if (!trimmed.isEmpty()) {
        // "The same study" means the same file: names that differ only in letter
        // case are two files on Linux, so canonical paths decide.
        const QString current = QFileInfo(site.filename).canonicalFilePath();
        const bool sameFile = !current.isEmpty() ? QFileInfo(trimmed).canonicalFilePath() == current
                                                 : trimmed == site.filename;
        if (hasOpenStudy() && !sameFile) {
            closeBackup();
            CloseRecordsets();
            closeConnection();
        }
        site.filename = NewStudyFile;
    }
    if (!hasOpenStudy()) {
        if (site.filename.trimmed().isEmpty())
            return false;
        if (!QFileInfo(site.filename).isFile())
            return false;
        OpenSiteConnection(site.filename);
    }
    LoadSiteInfo();
    return RefreshMergeRecordsets();
}

bool clsDB32API::RefreshMergeRecordsets()
{
    // The cached table recordsets are prepared statements, made on first use
    // per open study (statement()); an open connection is all they need.
    return hasOpenStudy();
}

void clsDB32API::AdoptLock(StudyLock&& held)
{
    refuseWhileBusy();
    lock = std::move(held);
}

void clsDB32API::OpenSiteConnection(const QString& file)
{
    site.filename = file;
    if (!lock.stillAt(file) && !lock.acquire(file))
        throw DatabaseError(QStringLiteral("%1 is in use by another program.").arg(file));
    try {
        cnnCurrentSiteConnection = StudySql::Open(file);
        QString reason;
        if (!StudySql::IsStudy(cnnCurrentSiteConnection, &reason))
            throw DatabaseError(
                QStringLiteral("%1 is not a study: %2.").arg(QFileInfo(file).fileName(), reason));
        // After the first read, which puts back a change a crashed program
        // left half done: from here on, every write is the connection's own
        // or another program's.
        watchFile();
        // Nothing the program writes for the user lands in the study's file.
        guarded = lock.stamp();
        if (guarded.valid)
            StudyFileGuard::Hold(file, guarded.device, guarded.inode);
        // A study left without its report index opens without it: the
        // opening builds it where the user sees it (ReportIndex).
    } catch (const DatabaseError& failure) {
        // The backup made for this opening goes while the study is still ours.
        deleteBackup();
        closeConnection();
        if (StudySql::IsBusyError(failure))
            throw StudySql::OpenFailure(file, failure);
        throw;
    }
    LoadSiteInfo();
}

void clsDB32API::closeConnection()
{
    // The journal's hooks go before the connection does; so does its file,
    // which served the closing (KeepLeftStudy).
    if (journal && keepJournal)
        journal->Leave();
    journal.reset();
    keepJournal = false;
    leftStudyRebuilt = false;
    journalRefusal.clear();
    statements.clear();
    if (cnnCurrentSiteConnection.isValid())
        StudySql::Close(cnnCurrentSiteConnection);
    // Closing ends every open transaction; a later commit must not act on the
    // next study's connection.
    intTransactionDepth = 0;
    if (guarded.valid)
        StudyFileGuard::Release(guarded.device, guarded.inode);
    guarded = {};
    lock.release();
    leftStudyKept = false;
    seenStamp = {};
    seenHeader.clear();
    seenDataVersion = -1;
    seenMarks.reset();
    ownWrites = false;
}

void clsDB32API::deleteBackup()
{
    // Without the lock the study, and its backup, may be another holder's.
    if (!lock.held() || site.filename.trimmed().isEmpty())
        return;
    // The one rule (StudyBackup::Stays) keeps the backup of a study whose
    // file left its path while it was open.
    StudyBackup::RemoveOwn(site.filename, &lock);
}

QString clsDB32API::backupOfLeftStudy() const
{
    // A backup kept before, when another session of a study at this path
    // left it, holds no state of this session.
    const QString backup = StudyBackup::MadeFrom(site.filename, lock.lockedPath(), &lock);
    return backup.isEmpty() || StudyBackup::IsKept(backup) ? QString() : backup;
}

bool clsDB32API::lastStateWanted(const QString& backup) const
{
    // A study left without a name goes as it closes; what the session
    // changed is in no other file. Unchanged, its backup holds it whole.
    return lock.fileUnlinked()
        && (backup.isEmpty()
            || sqlite3_total_changes64(SqliteStatement::handleOf(cnnCurrentSiteConnection)) > 0);
}

bool clsDB32API::rebuildWanted(const QString& backup) const
{
    // Written over in place, the file holds another state of the study: what
    // the session changed is rebuilt on its backup from the session's journal.
    return lock.overwritten() && changedSinceOpened && !backup.isEmpty();
}

bool clsDB32API::ClosingCopiesStudy() const
{
    if (leftStudyKept || !lock.held() || !hasOpenStudy() || site.filename.trimmed().isEmpty())
        return false;
    const QString backup = backupOfLeftStudy();
    return (!lock.stillAt(site.filename) && lastStateWanted(backup))
        || (overwrittenNow() && rebuildWanted(backup));
}

std::optional<StudyReadFailure::KeptAtClose> clsDB32API::KeepLeftStudy()
{
    if (leftStudyKept || !lock.held() || !hasOpenStudy() || site.filename.trimmed().isEmpty()
        || StillAtItsPath())
        return std::nullopt;
    StudyReadFailure::KeptAtClose kept;
    kept.studyPath = site.filename;
    kept.overwritten = lock.overwritten();
    kept.changed = changedSinceOpened;
    kept.onlyCopy = lock.fileUnlinked();
    kept.movedTo = kept.overwritten ? QString() : lock.whereNow();
    const QString backup = backupOfLeftStudy();
    const bool copies = lastStateWanted(backup);
    const bool rebuilds = kept.overwritten && rebuildWanted(backup);
    // Changes no copy will hold unless the closing saves one: their record
    // belongs beside the backup until then, which its mark says.
    const bool changesToKeep
        = (copies || rebuilds) && kept.changed && journal && journal->holdsCommits();
    kept.backup = StudyBackup::KeepIfLeft(site.filename, lock, changesToKeep, &kept.notMarked);
    if (kept.backup.isEmpty() && !copies)
        return std::nullopt;
    leftStudyKept = true;
    leftStudyRebuilt = !copies && rebuilds;
    if (copies || rebuilds) {
        if (leftStudyRebuilt && !journal)
            kept.lastStateFailure = journalRefusal.isEmpty()
                ? QStringLiteral("no record of them was kept")
                : QStringLiteral("no record of them could be kept: %1").arg(journalRefusal);
        else if (leftStudyRebuilt && !journal->failure().isEmpty())
            kept.lastStateFailure = QStringLiteral("the record of them could not be written: %1")
                                        .arg(journal->failure());
        else
            saveLeftState(kept);
        kept.outsideChange = leftStudyRebuilt && journal && journal->outsideChange();
        keepJournalWithoutCopy(kept);
    }
    return kept;
}

bool clsDB32API::SaveLeftStudyAgain(StudyReadFailure::KeptAtClose& kept)
{
    if (!leftStudyKept || !kept.canRetry || !kept.lastState.isEmpty() || !hasOpenStudy()
        || (leftStudyRebuilt && !journal))
        return false;
    saveLeftState(kept);
    return !kept.lastState.isEmpty();
}

void clsDB32API::saveLeftState(StudyReadFailure::KeptAtClose& kept)
{
    const auto shown = [this](double part) {
        // The copy is the session's work: a cancel stops nothing.
        qint16 ignored = 0;
        raise(&clsDB32API::PercentComplete, float(part), ignored);
    };
    qint16 code = 0;
    raise(&clsDB32API::ProgressMessage,
        QStringLiteral("Saving %1 with its changes").arg(QFileInfo(site.filename).fileName()),
        code);
    kept.lastStateFailure.clear();
    // Only a journal that holds every commit of the session rebuilds it: a
    // copy lacking some of its changes is never passed off as the study.
    kept.lastState = leftStudyRebuilt
        ? StudyBackup::SaveReplayedState(kept.backup, journal->path(), site.filename,
            lock.lockedPath(), shown, &kept.lastStateFailure)
        : StudyBackup::SaveLastState(SqliteStatement::handleOf(cnnCurrentSiteConnection),
            site.filename, lock.lockedPath(), kept.backup, shown, &kept.lastStateFailure);
    kept.canRetry = kept.lastState.isEmpty();
    keepJournalWithoutCopy(kept);
}

void clsDB32API::keepJournalWithoutCopy(StudyReadFailure::KeptAtClose& kept)
{
    // Until a copy holds them, the session's changes are only in the study's
    // own file, which goes as it closes or holds another content, and in their
    // record beside the backup (all of them, or those recorded before it could
    // not be written): that record stays, and is told.
    keepJournal = kept.lastState.isEmpty() && kept.changed && journal && journal->holdsCommits();
    kept.changesKept = keepJournal ? journal->path() : QString();
    // Whole, the record gives the changes back later, on the backup, once
    // there is room: the next opening of the study's name offers it. Sealed
    // for the backup, it also keeps that backup where its mark could not be
    // written (the disk full).
    kept.changesWhole = keepJournal && !kept.backup.isEmpty()
        && journal->Seal(StudyBackup::IdOf(kept.backup).toUtf8());
    if (kept.changesWhole)
        kept.notMarked.clear();
}

namespace {

// The connection's busy wait in ms: how long a statement waits for another
// program's lock before it fails with SQLITE_BUSY.
[[nodiscard]] int busyWaitOf(sqlite3* db)
{
    sqlite3_stmt* pragma = nullptr;
    int wait = 0;
    if (sqlite3_prepare_v2(db, "PRAGMA busy_timeout", -1, &pragma, nullptr) == SQLITE_OK
        && sqlite3_step(pragma) == SQLITE_ROW)
        wait = sqlite3_column_int(pragma, 0);
    sqlite3_finalize(pragma);
    return std::max(0, wait);
}

// One read of the study's schema, the read the closing makes (closeBackup),
// waiting as the connection's busy wait is set: SQLITE_BUSY while another
// program holds the study locked.
[[nodiscard]] int readSchema(sqlite3* db)
{
    return sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
}

// Between two tries while another program holds the study: the progress
// window's events run after each, a few times a second.
constexpr int HolderBeatMs = 50;

} // namespace

bool clsDB32API::HeldByAnotherProgram()
{
    if (!hasOpenStudy() || !lock.held() || isBusy())
        return false;
    sqlite3* db = SqliteStatement::handleOf(cnnCurrentSiteConnection);
    const int wait = busyWaitOf(db);
    sqlite3_busy_timeout(db, 0);
    const bool held = readSchema(db) == SQLITE_BUSY;
    sqlite3_busy_timeout(db, wait);
    return held;
}

void clsDB32API::AwaitOtherProgram()
{
    if (!hasOpenStudy() || !lock.held())
        return;
    sqlite3* db = SqliteStatement::handleOf(cnnCurrentSiteConnection);
    // As long as the closing's own read would have waited, but in short
    // tries, so that the windows answer between them.
    const int patience = busyWaitOf(db);
    sqlite3_busy_timeout(db, 0);
    qint16 ignored = 0;
    raise(&clsDB32API::ProgressMessage,
        QStringLiteral("Waiting for another program to let go of ")
            + QFileInfo(site.filename).fileName(),
        ignored);
    QElapsedTimer waited;
    waited.start();
    int rc = readSchema(db);
    while (rc == SQLITE_BUSY && waited.elapsed() < patience) {
        raise(&clsDB32API::PercentComplete, float(double(waited.elapsed()) / patience), ignored);
        QThread::msleep(HolderBeatMs);
        rc = readSchema(db);
    }
    if (rc == SQLITE_BUSY)
        return; // the busy wait stays at none: it has been waited
    sqlite3_busy_timeout(db, patience);
    raise(&clsDB32API::PercentComplete, 1.0f, ignored);
}

void clsDB32API::closeBackup()
{
    // A study whose file is no longer at its path keeps its backup, marked so
    // that no later opening takes it for a crash's, and its changes when its
    // file goes with it; the user is told where each is. Once kept, nothing
    // more is done.
    if (leftStudyKept)
        return;
    if (const std::optional<StudyReadFailure::KeptAtClose> kept = KeepLeftStudy()) {
        StudyReadFailure::ShowBackupKeptAtClose(*kept);
        return;
    }
    // Only a study that is open here, and still there, is looked at: a study
    // that can no longer be read is told whether or not it has a backup, which
    // may be the only good copy and then stays.
    if (lock.held() && hasOpenStudy() && lock.stillAt(site.filename)) {
        // The connection, not the busy guard: a study closes whatever it is
        // doing.
        QSqlQuery probe(cnnCurrentSiteConnection);
        if (!probe.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"))) {
            const DatabaseError failure = StudySql::ErrorOf(probe.lastError());
            const QString backup = StudyBackup::OwnBackupOf(site.filename);
            // A study another program holds locked may be half written by
            // it as it closes here: its backup stays, and the next opening
            // tells why rather than a crash.
            StudyBackup::NoteClosedUnreadable(backup, StudySql::IsBusyError(failure));
            if (StudySql::IsBusyError(failure))
                StudyReadFailure::ShowInUseAtClose(site.filename, backup);
            else
                StudyReadFailure::ShowAtClose(failure, site.filename, backup);
            return;
        }
    }
    deleteBackup();
}

void clsDB32API::CloseRecordsets()
{
    statements.clear();
}

QSqlQuery& clsDB32API::statement(const QString& sql)
{
    // The study's connection, looked at as every use of the study is, also
    // for a statement prepared before.
    const QSqlDatabase& study = studyConnection();
    auto found = statements.find(sql);
    if (found == statements.end())
        found = statements.insert(sql, StudySql::Prepare(study, sql));
    return found.value();
}

// ---- transactions ---------------------------------------------------------
// The outermost level is a plain transaction and every level inside it a
// savepoint: committing the outermost commits, and rolling back a level undoes
// the work of every level inside it, committed or not. (Were the outermost a
// savepoint as well, SQLite would keep the undo pages of every statement of
// the transaction in a temporary file, a page written for each page a
// statement changes.) Inside a transaction someone else opened on the
// connection, the outermost level is a savepoint.

bool clsDB32API::BeginTrans()
{
    if (!hasOpenStudy())
        return false;
    if (intTransactionDepth == 0
        && sqlite3_get_autocommit(SqliteStatement::handleOf(studyConnection()))) {
        StudySql::Run(studyConnection(), QStringLiteral("BEGIN"));
        outermostIsTransaction = true;
    } else {
        StudySql::Run(studyConnection(),
            QStringLiteral("SAVEPOINT ") + savepointName(intTransactionDepth + 1));
        if (intTransactionDepth == 0)
            outermostIsTransaction = false;
    }
    ++intTransactionDepth;
    return true;
}

void clsDB32API::markBeforeCommit()
{
    sqlite3* db = SqliteStatement::handleOf(cnnCurrentSiteConnection);
    // Rows changed by statements no trigger marks (the reports'): the
    // transaction sets the mark as it commits. Should that fail, the commit
    // that follows fails as well, or leaves the mark as it was.
    if (marksCommits && !commitMark.set && sqlite3_total_changes64(db) != changesSettled)
        (void)CommitMark::Set(db, &commitMark);
}

void clsDB32API::CommitTrans()
{
    if (intTransactionDepth <= 0)
        return;
    if (intTransactionDepth == 1)
        markBeforeCommit();
    if (intTransactionDepth == 1 && outermostIsTransaction)
        StudySql::Run(studyConnection(), QStringLiteral("COMMIT"));
    else
        StudySql::Run(
            studyConnection(), QStringLiteral("RELEASE ") + savepointName(intTransactionDepth));
    --intTransactionDepth;
}

void clsDB32API::CommitTrans(const std::function<void()>& beat)
{
    if (!beat || intTransactionDepth != 1 || !outermostIsTransaction) {
        CommitTrans();
        return;
    }
    // The connection is the thread's alone until the commit returns: the
    // object is busy, so that nothing the beat lets run reaches the study.
    sqlite3* handle = SqliteStatement::handleOf(studyConnection());
    markBeforeCommit();
    std::exception_ptr failed;
    std::unique_ptr<QThread> committer(QThread::create([handle, &failed] {
        try {
            SqliteStatement::exec(handle, "COMMIT");
        } catch (...) {
            failed = std::current_exception();
        }
    }));
    ++busyDepth;
    const auto idle = qScopeGuard([this] { --busyDepth; });
    constexpr int CommitBeatMs = 100;
    std::exception_ptr escaped;
    committer->start();
    while (!committer->wait(QDeadlineTimer(CommitBeatMs))) {
        if (escaped)
            continue;
        try {
            beat();
        } catch (...) {
            escaped = std::current_exception();
        }
    }
    if (failed)
        std::rethrow_exception(failed);
    --intTransactionDepth;
    if (escaped)
        std::rethrow_exception(escaped);
}

void clsDB32API::RollbackTrans()
{
    if (intTransactionDepth <= 0)
        return;
    // After a full disk, an I/O error or a busy commit SQLite may have rolled
    // the whole transaction back itself: every level is gone then.
    if (sqlite3_get_autocommit(SqliteStatement::handleOf(studyConnection()))) {
        intTransactionDepth = 0;
        return;
    }
    if (intTransactionDepth == 1 && outermostIsTransaction) {
        StudySql::Run(studyConnection(), QStringLiteral("ROLLBACK"));
    } else {
        const QString name = savepointName(intTransactionDepth);
        // The mark the transaction set may go with what is rolled back: set
        // again by its next change, and not known at its commit.
        commitMark.set = false;
        markInDoubt = true;
        StudySql::Run(studyConnection(), QStringLiteral("ROLLBACK TO ") + name);
        StudySql::Run(studyConnection(), QStringLiteral("RELEASE ") + name);
    }
    --intTransactionDepth;
}

// ---- creation ---------------------------------------------------------------

void clsDB32API::MakeVigitraxDatabase(const QString& Pathname, float VersionNum,
    const QString& strStudyName, const QString& strAuthor, const QString& strComment)
{
    qint16 cancelled = 0;
    raise(
        &clsDB32API::AlertMessage, QStringLiteral(" Creating new study in ") + Pathname, cancelled);
    if (cancelled != 0)
        return;
    if (hasOpenStudy())
        throw DatabaseError(
            QStringLiteral("A study is already open; close it before creating %1.").arg(Pathname));

    DatabaseCreation::CreateStudyFile(Pathname, VersionNum);
    site.filename = Pathname;
    try {
        OpenSiteConnection(site.filename);
        saveStudySetting(QStringLiteral("Study"), QStringLiteral("Name"), strStudyName);
        saveStudySetting(QStringLiteral("Study"), QStringLiteral("Author"), strAuthor);
        saveStudySetting(QStringLiteral("Study"), QStringLiteral("Comment"), strComment);
        saveStudySetting(
            QStringLiteral("Study"), QStringLiteral("UniqueID"), System::CreateGUIDString());
    } catch (const DatabaseError&) {
        closeConnection();
        // A study without its identity rows is not a whole study.
        QFile::remove(Pathname);
        throw;
    }
    closeConnection();
}

// ---- settings table ---------------------------------------------------------

QString clsDB32API::storedSetting(const QString& file, const QString& section, const QString& key)
{
    QSqlQuery& query
        = statement(QStringLiteral("SELECT \"Value\" FROM \"INISettings\" WHERE \"FileName\" = ? "
                                   "AND \"Section\" = ? AND \"Tag\" = ?"));
    query.bindValue(0, StudySql::Text(file));
    query.bindValue(1, StudySql::Text(section));
    query.bindValue(2, StudySql::Text(key));
    StudySql::Exec(query);
    QString stored;
    if (query.next())
        stored = TypeConvUtils::NullToString(query.value(0));
    query.finish();
    return stored;
}

void clsDB32API::ReadINISetting(const QString& strSection, const QString& strKeyName,
    const QString& strDefault, const QString& strFile, QVariantList& retval, int intNumEl,
    qint32 intType, int UseINIFile)
{
    int choice = UseINIFile;
    const QString file = INISettings::ResolveSettingsFileName(strFile, choice);
    QString stored;
    if (hasOpenStudy())
        stored = storedSetting(file, strSection, strKeyName);
    INISettings::ConvertSettingValues(stored, intNumEl, strDefault, retval, intType,
        QStringLiteral(","), QStringLiteral("."), false);
}

void clsDB32API::SaveINISetting(const QString& strSection, const QString& strKeyName,
    const QString& strValue, const QString& strFile, int UseINIFile)
{
    int choice = UseINIFile;
    const QString file = INISettings::ResolveSettingsFileName(strFile, choice);
    if (!hasOpenStudy())
        return;
    QSqlQuery& update
        = statement(QStringLiteral("UPDATE \"INISettings\" SET \"Value\" = ? WHERE \"FileName\" = "
                                   "? AND \"Section\" = ? AND \"Tag\" = ?"));
    update.bindValue(0, StudySql::Text(strValue));
    update.bindValue(1, StudySql::Text(file));
    update.bindValue(2, StudySql::Text(strSection));
    update.bindValue(3, StudySql::Text(strKeyName));
    StudySql::Exec(update);
    if (update.numRowsAffected() > 0)
        return;
    // No row yet (also when the table holds no row at all): add it.
    QSqlQuery& insert
        = statement(QStringLiteral("INSERT INTO \"INISettings\" (\"FileName\", \"Section\", "
                                   "\"Tag\", \"Value\") VALUES (?, ?, ?, ?)"));
    insert.bindValue(0, StudySql::Text(file));
    insert.bindValue(1, StudySql::Text(strSection));
    insert.bindValue(2, StudySql::Text(strKeyName));
    insert.bindValue(3, StudySql::Text(strValue));
    StudySql::Exec(insert);
}

QVariant clsDB32API::readOne(
    const QString& section, const QString& key, const QString& defaultText, qint32 type)
{
    QVariantList values;
    ReadINISetting(section, key, defaultText, StudyFile, values, 1, type, INISettings::UseStore);
    return values.value(0);
}

void clsDB32API::saveStudySetting(const QString& section, const QString& key, const QString& value)
{
    SaveINISetting(section, key, value, StudyFile, INISettings::UseStore);
}

// ---- identity -----------------------------------------------------------------

void clsDB32API::LoadSiteInfo()
{
    // Read whole before the record changes: a study that cannot be read leaves
    // the record, its file name above all, as it was.
    clsSite loaded;
    const QString path = site.filename;
    loaded.filename = path;
    // The name is read whole: a list read would cut "Trial, phase 2" at its comma
    // and drop a name's double quotes.
    loaded.Name
        = readOne(QStringLiteral("Study"), QStringLiteral("Name"), path, INISettings::TypeWholeText)
              .toString();
    loaded.StudyID = readOne(QStringLiteral("Study"), QStringLiteral("UniqueID"),
        QStringLiteral(" "), INISettings::TypeText)
                         .toString();
    loaded.DBModTime = recogniseDateTime(readOne(QStringLiteral("Main"),
        QStringLiteral("DBModTime"), QStringLiteral(" "), INISettings::TypeText)
                                             .toString());
    site.copy(loaded);
}

void clsDB32API::GetUserDBFields(QString& strStudyName, QString& strAuthor, QString& strComment)
{
    strStudyName = readOne(
        QStringLiteral("Study"), QStringLiteral("Name"), QString(), INISettings::TypeWholeText)
                       .toString();
    strAuthor = readOne(
        QStringLiteral("Study"), QStringLiteral("Author"), QString(), INISettings::TypeWholeText)
                    .toString();
    strComment = readOne(
        QStringLiteral("Study"), QStringLiteral("Comment"), QString(), INISettings::TypeWholeText)
                     .toString();
}

void clsDB32API::SaveUserDBFields(
    const QString& strStudyName, const QString& strAuthor, const QString& strComment)
{
    StudyTransaction transaction(*this);
    saveStudySetting(QStringLiteral("Study"), QStringLiteral("Name"), strStudyName);
    saveStudySetting(QStringLiteral("Study"), QStringLiteral("Author"), strAuthor);
    saveStudySetting(QStringLiteral("Study"), QStringLiteral("Comment"), strComment);
    transaction.commit();
    // The record takes the saved name without reading it back: reading is
    // another matter, which the caller tells as such.
    site.Name = strStudyName;
}

// ---- option accessors ---------------------------------------------------------

void clsDB32API::GetStatisticalOptions(
    qint16& intOrder, qint32& intMin, qint16& intTrend, qint16& intConf)
{
    const QString section = QStringLiteral("Options");
    intOrder = qint16(
        readOne(section, QStringLiteral("Order"), QStringLiteral("0"), INISettings::TypeInteger)
            .toInt());
    intMin = readOne(
        section, QStringLiteral("BackgroundMin"), QStringLiteral("100"), INISettings::TypeLong)
                 .toInt();
    intTrend = qint16(
        readOne(section, QStringLiteral("TrendType"), QStringLiteral("0"), INISettings::TypeInteger)
            .toInt());
    intConf = qint16(readOne(
        section, QStringLiteral("TrendConf"), QStringLiteral("99"), INISettings::TypeInteger)
                         .toInt());
}

void clsDB32API::SaveStatisticalOptions(
    qint16 intOrder, qint32 intMin, qint16 intTrend, qint16 intConf)
{
    const QString section = QStringLiteral("Options");
    StudyTransaction transaction(*this);
    saveStudySetting(section, QStringLiteral("Order"), QString::number(intOrder));
    saveStudySetting(section, QStringLiteral("BackgroundMin"), QString::number(intMin));
    saveStudySetting(section, QStringLiteral("TrendType"), QString::number(intTrend));
    saveStudySetting(section, QStringLiteral("TrendConf"), QString::number(intConf));
    transaction.commit();
}

void clsDB32API::GetBackgroundSettings(
    qint16& BackgroundWindow, bool& ClipData, QString& strIgnoreAfter)
{
    const QString section = QStringLiteral("Background");
    BackgroundWindow = qint16(readOne(section, QStringLiteral("BackgroundTimeWindow"),
        QStringLiteral("0"), INISettings::TypeInteger)
                                  .toInt());
    ClipData = readOne(section, QStringLiteral("ClipData"), QStringLiteral("False"),
                   INISettings::TypeText)
                   .toString()
                   .compare(QLatin1String("True"), Qt::CaseInsensitive)
        == 0;
    strIgnoreAfter = readOne(
        section, QStringLiteral("IgnoreAfter"), QStringLiteral("20101231"), INISettings::TypeText)
                         .toString();
}

void clsDB32API::SaveBackgroundSettings(
    qint16 BackgroundWindow, bool ClipData, const QString& strIgnoreAfter)
{
    const QString section = QStringLiteral("Background");
    saveStudySetting(
        section, QStringLiteral("BackgroundTimeWindow"), QString::number(BackgroundWindow));
    saveStudySetting(section, QStringLiteral("ClipData"),
        ClipData ? QStringLiteral("True") : QStringLiteral("False"));
    if (!strIgnoreAfter.isEmpty())
        saveStudySetting(section, QStringLiteral("IgnoreAfter"), strIgnoreAfter);
}

// ---- time windows, date range, features ---------------------------------------

std::optional<QList<TimeWindowRow>> clsDB32API::GetTimeWindows(bool boolUp)
{
    if (!hasOpenStudy())
        return std::nullopt;
    // Opening the time-window editor reads every window of a study with
    // thousands of drugs, so the rows come through the sqlite3 API and the
    // dates are read from the bytes SQLite holds. Ties of equal names go by
    // drug, then window.
    SqliteStatement query(SqliteStatement::handleOf(studyConnection()),
        "SELECT \"TimeWindow\".\"ID\", \"TimeWindow\".\"DrugID\", \"TimeWindow\".\"StartDisplay\","
        " \"TimeWindow\".\"StartWindow\", \"TimeWindow\".\"EndWindow\", \"Drug\".\"Name\""
        " FROM \"TimeWindow\" INNER JOIN \"Drug\" ON \"TimeWindow\".\"DrugID\" = \"Drug\".\"ID\""
        " WHERE \"TimeWindow\".\"Inter\" = ?"
        " ORDER BY \"Drug\".\"Name\" COLLATE NameOrder, \"Drug\".\"ID\", \"TimeWindow\".\"ID\"");
    query.bind(1, qint64(boolUp ? 1 : 0));
    QList<TimeWindowRow> rows;
    while (query.step()) {
        TimeWindowRow row;
        row.ID = qint32(query.intAt(0));
        row.DrugID = qint32(query.intAt(1));
        row.StartDisplay = StudySql::DateOfUtf8(query.utf8At(2));
        row.StartWindow = StudySql::DateOfUtf8(query.utf8At(3));
        row.EndWindow = StudySql::DateOfUtf8(query.utf8At(4));
        row.Name = query.textAt(5);
        rows.append(std::move(row));
    }
    return rows;
}

void clsDB32API::SaveTimeWindows(
    qint32 lngIndex, const QDate& StartDisplay, const QDate& StartWindow, const QDate& EndWindow)
{
    if (!hasOpenStudy())
        throw DatabaseError(QStringLiteral("No study is open."));
    if (!StartDisplay.isValid() || !StartWindow.isValid() || !EndWindow.isValid())
        throw DatabaseError(QStringLiteral("A time window needs three valid dates."));
    QSqlQuery& update
        = statement(QStringLiteral("UPDATE \"TimeWindow\" SET \"StartDisplay\" = ?, "
                                   "\"StartWindow\" = ?, \"EndWindow\" = ? WHERE \"ID\" = ?"));
    update.bindValue(0, StudySql::DateText(StartDisplay));
    update.bindValue(1, StudySql::DateText(StartWindow));
    update.bindValue(2, StudySql::DateText(EndWindow));
    update.bindValue(3, lngIndex);
    StudySql::Exec(update);
}

void clsDB32API::GetDateRange(QString& strStartDate, QString& strEndDate)
{
    if (!strStartDate.isEmpty() && !strEndDate.isEmpty())
        return;
    if (!hasOpenStudy())
        throw DatabaseError(QStringLiteral("No study is open."));
    QSqlQuery& query
        = statement(QStringLiteral("SELECT Max(\"Date\") AS MaxDate FROM \"SampleDate\""));
    StudySql::Exec(query);
    if (query.next()) {
        const QDate latest = StudySql::DateOf(query.value(0));
        strStartDate = latest.isValid() ? latest.toString(QStringLiteral("yyyyMMdd")) : QString();
        strEndDate = strStartDate;
    }
    query.finish();
    if (strStartDate.isEmpty() || strEndDate.isEmpty()) {
        strStartDate = QStringLiteral("20010101");
        strEndDate = strStartDate;
    }
}

bool clsDB32API::Supports(Command command) const
{
    // A study offers the commands whose row says so.
    return Commands::studyUse(command) == StudyUse::Offered;
}

bool clsDB32API::Supports(const QString& FeatureName) const
{
    // Features that are not commands: the Database menu and per-study settings.
    if (FeatureName == QLatin1String("Database") || FeatureName == QLatin1String("INISettings"))
        return true;
    const std::optional<Command> command = Commands::fromText(FeatureName);
    return command && Supports(*command);
}
