// SessionBackup: the open study's backup and the record of its session's
// changes.
#include "studydb/backup/SessionBackup.h"

#include "studydb/SqliteStatement.h"
#include "studydb/StudyFileWatch.h"
#include "studydb/StudySql.h"
#include "studydb/backup/ChangeJournal.h"
#include "studydb/backup/StudyBackup.h"
#include "studydb/clsDB32API.h"

#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

#include <sqlite3.h>

SessionBackup::SessionBackup(clsDB32API& owner) : owner(owner)
{
}

SessionBackup::~SessionBackup() = default;

void SessionBackup::Committing()
{
    if (journal)
        journal->Committing();
}

void SessionBackup::RolledBack()
{
    if (journal)
        journal->RolledBack();
}

void SessionBackup::NoteOutsideChange()
{
    if (journal)
        journal->NoteOutsideChange();
}

void SessionBackup::ConnectionClosing()
{
    if (journal && keepJournal)
        journal->Leave();
    journal.reset();
    keepJournal = false;
    leftStudyRebuilt = false;
    journalRefusal.clear();
    leftStudyKept = false;
}

void SessionBackup::startJournal(sqlite3* db)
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

void SessionBackup::RecordChanges()
{
    if (journal || !owner.hasOpenStudy() || !owner.lock.held())
        return;
    // The backup made since the study was opened here marked the study's
    // opening in its file (StudyBackup::Make): the study as it is now is
    // what the record follows, never a change it lacks.
    (void)owner.fileWatch->overwrittenNow();
    startJournal(SqliteStatement::handleOf(owner.cnnCurrentSiteConnection));
}

void SessionBackup::deleteBackup()
{
    // Without the lock the study, and its backup, may be another holder's.
    if (!owner.lock.held() || owner.site.filename.trimmed().isEmpty())
        return;
    // The one rule (StudyBackup::Stays) keeps the backup of a study whose
    // file left its path while it was open.
    StudyBackup::RemoveOwn(owner.site.filename, &owner.lock);
}

QString SessionBackup::backupOfLeftStudy() const
{
    // A backup kept before, when another session of a study at this path
    // left it, holds no state of this session.
    const QString backup
        = StudyBackup::MadeFrom(owner.site.filename, owner.lock.lockedPath(), &owner.lock);
    return backup.isEmpty() || StudyBackup::IsKept(backup) ? QString() : backup;
}

bool SessionBackup::lastStateWanted(const QString& backup) const
{
    // A study left without a name goes as it closes; what the session
    // changed is in no other file. Unchanged, its backup holds it whole.
    return owner.lock.fileUnlinked()
        && (backup.isEmpty()
            || sqlite3_total_changes64(SqliteStatement::handleOf(owner.cnnCurrentSiteConnection))
                > 0);
}

bool SessionBackup::rebuildWanted(const QString& backup) const
{
    // Written over in place, the file holds another state of the study: what
    // the session changed is rebuilt on its backup from the session's journal.
    return owner.lock.overwritten() && owner.fileWatch->changedSinceOpened && !backup.isEmpty();
}

bool SessionBackup::ClosingCopiesStudy() const
{
    if (leftStudyKept || !owner.lock.held() || !owner.hasOpenStudy()
        || owner.site.filename.trimmed().isEmpty())
        return false;
    const QString backup = backupOfLeftStudy();
    return (!owner.lock.stillAt(owner.site.filename) && lastStateWanted(backup))
        || (owner.fileWatch->overwrittenNow() && rebuildWanted(backup));
}

std::optional<StudyReadFailure::KeptAtClose> SessionBackup::KeepLeftStudy()
{
    if (leftStudyKept || !owner.lock.held() || !owner.hasOpenStudy()
        || owner.site.filename.trimmed().isEmpty() || owner.StillAtItsPath())
        return std::nullopt;
    StudyReadFailure::KeptAtClose kept;
    kept.studyPath = owner.site.filename;
    kept.overwritten = owner.lock.overwritten();
    kept.changed = owner.fileWatch->changedSinceOpened;
    kept.onlyCopy = owner.lock.fileUnlinked();
    kept.movedTo = kept.overwritten ? QString() : owner.lock.whereNow();
    const QString backup = backupOfLeftStudy();
    const bool copies = lastStateWanted(backup);
    const bool rebuilds = kept.overwritten && rebuildWanted(backup);
    // Changes no copy will hold unless the closing saves one: their record
    // belongs beside the backup until then, which its mark says.
    const bool changesToKeep
        = (copies || rebuilds) && kept.changed && journal && journal->holdsCommits();
    kept.backup
        = StudyBackup::KeepIfLeft(owner.site.filename, owner.lock, changesToKeep, &kept.notMarked);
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

bool SessionBackup::SaveLeftStudyAgain(StudyReadFailure::KeptAtClose& kept)
{
    if (!leftStudyKept || !kept.canRetry || !kept.lastState.isEmpty() || !owner.hasOpenStudy()
        || (leftStudyRebuilt && !journal))
        return false;
    saveLeftState(kept);
    return !kept.lastState.isEmpty();
}

void SessionBackup::saveLeftState(StudyReadFailure::KeptAtClose& kept)
{
    const auto shown = [this](double part) {
        // The copy is the session's work: a cancel stops nothing.
        qint16 ignored = 0;
        owner.raise(&clsDB32API::PercentComplete, float(part), ignored);
    };
    qint16 code = 0;
    owner.raise(&clsDB32API::ProgressMessage,
        QStringLiteral("Saving %1 with its changes").arg(QFileInfo(owner.site.filename).fileName()),
        code);
    kept.lastStateFailure.clear();
    // Only a journal that holds every commit of the session rebuilds it: a
    // copy lacking some of its changes is never passed off as the study.
    kept.lastState = leftStudyRebuilt
        ? StudyBackup::SaveReplayedState(kept.backup, journal->path(), owner.site.filename,
            owner.lock.lockedPath(), shown, &kept.lastStateFailure)
        : StudyBackup::SaveLastState(SqliteStatement::handleOf(owner.cnnCurrentSiteConnection),
            owner.site.filename, owner.lock.lockedPath(), kept.backup, shown,
            &kept.lastStateFailure);
    kept.canRetry = kept.lastState.isEmpty();
    keepJournalWithoutCopy(kept);
}

void SessionBackup::keepJournalWithoutCopy(StudyReadFailure::KeptAtClose& kept)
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

void SessionBackup::closeBackup()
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
    if (owner.lock.held() && owner.hasOpenStudy() && owner.lock.stillAt(owner.site.filename)) {
        // The connection, not the busy guard: a study closes whatever it is
        // doing.
        QSqlQuery probe(owner.cnnCurrentSiteConnection);
        if (!probe.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"))) {
            const DatabaseError failure = StudySql::ErrorOf(probe.lastError());
            const QString backup = StudyBackup::OwnBackupOf(owner.site.filename);
            // A study another program holds locked may be half written by
            // it as it closes here: its backup stays, and the next opening
            // tells why rather than a crash.
            StudyBackup::NoteClosedUnreadable(backup, StudySql::IsBusyError(failure));
            if (StudySql::IsBusyError(failure))
                StudyReadFailure::ShowInUseAtClose(owner.site.filename, backup);
            else
                StudyReadFailure::ShowAtClose(failure, owner.site.filename, backup);
            return;
        }
    }
    deleteBackup();
}
