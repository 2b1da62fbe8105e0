// SessionBackup: the open study's backup (StudyBackup) and the record of the
// session's changes beside it (ChangeJournal), from the study's opening to its
// closing: the record started once the study is watched, told of the
// connection's commits and rollbacks, and, as the study closes, the backup
// deleted, or kept with a copy of the study for a study whose file left its
// path. The database object holds one; it reads the object's study, lock and
// connection.
#pragma once

#include "studydb/StudyReadFailure.h"

#include <QString>

#include <memory>
#include <optional>

class ChangeJournal;
class clsDB32API;
struct sqlite3;

class SessionBackup {
public:
    explicit SessionBackup(clsDB32API& owner);
    ~SessionBackup();

    // As a study whose file was replaced, moved away, deleted or overwritten in
    // place by another program while it was open closes, before the object
    // goes: keeps its backup (StudyBackup::KeepIfLeft) and, when its file has
    // no name left, copies the
    // study as it is now beside that name (StudyBackup::SaveLastState), so
    // that the changes of the session are not lost with the file; a study not
    // changed since it opened needs no copy beside its backup. The copy raises
    // ProgressMessage and PercentComplete as it goes, the object busy
    // meanwhile. What was kept, for telling it (ShowBackupKeptAtClose);
    // nothing when no study is open, when it is still at its path, or when it
    // was moved away without a backup (nothing is lost). Done once: the
    // closing then neither does nor tells it again.
    [[nodiscard]] std::optional<StudyReadFailure::KeptAtClose> KeepLeftStudy();
    // After KeepLeftStudy answered a copy that could not be made but may be
    // made by another try (kept.canRetry: the user made room on the disk),
    // tries it once more, raising the same progress; kept says what was made
    // or why not, as KeepLeftStudy does. True when the copy was made: the
    // record of the changes kept for want of it then goes with the study.
    [[nodiscard]] bool SaveLeftStudyAgain(StudyReadFailure::KeptAtClose& kept);
    // True when closing the open study will copy it (KeepLeftStudy), a step
    // as long as the study is large: for showing the progress window first.
    [[nodiscard]] bool ClosingCopiesStudy() const;
    // Starts the record of the session's changes (ChangeJournal) beside the
    // study's backup made after it was opened (a new study's): from then on
    // its changes are kept as an opened study's are. Nothing when a record is
    // kept already, or the study has no backup.
    void RecordChanges();

    // The connection's hooks: a commit of its own, a rollback, and a commit
    // of another program found in the file; each is noted in the record.
    void Committing();
    void RolledBack();
    void NoteOutsideChange();
    // As the connection closes, before it goes: the record lets go of its
    // hooks, its file left only where the closing kept it (keepJournal).
    void ConnectionClosing();
    // The record, while one is kept; null otherwise.
    [[nodiscard]] ChangeJournal* changeJournal() const { return journal.get(); }

private:
    friend class StudyFileWatch;
    friend class clsDB32API;

    // Starts the journal of the session's changes (ChangeJournal) beside the
    // study's backup, when it has one made from it and not kept before.
    void startJournal(sqlite3* db);
    // True when the closing rebuilds the study from its backup and journal:
    // its file was overwritten in place after the session changed it.
    [[nodiscard]] bool rebuildWanted(const QString& backup) const;
    // The closing copy of a study whose file went (KeepLeftStudy), made as
    // it is now or rebuilt from its backup and journal (leftStudyRebuilt),
    // into kept; the journal is kept while it holds changes no copy holds.
    void saveLeftState(StudyReadFailure::KeptAtClose& kept);
    // Keeps the journal (keepJournal, kept.changesKept) while no copy holds
    // the changes it records.
    void keepJournalWithoutCopy(StudyReadFailure::KeptAtClose& kept);
    void deleteBackup();
    // deleteBackup as the study closes, unless the study can no longer be
    // read: its backup may then be the only good copy, and stays. A study that
    // can no longer be read is told, with its backup or without one
    // (StudyReadFailure::ShowAtClose).
    void closeBackup();
    // The backup KeepLeftStudy would keep ("" when none), and whether it
    // would copy the study as it is now beside it.
    [[nodiscard]] QString backupOfLeftStudy() const;
    [[nodiscard]] bool lastStateWanted(const QString& backup) const;

    clsDB32API& owner;             // the database object whose study this is the backup of
    bool leftStudyKept = false;    // KeepLeftStudy has run for the open study
    bool leftStudyRebuilt = false; // its closing copy is rebuilt from backup and journal
    bool keepJournal = false;      // the journal holds changes no copy holds: it stays
    // The record of the connection's committed changes beside the study's
    // backup (ChangeJournal), while the study has one; otherwise null, and
    // journalRefusal says why when one could not be made.
    std::unique_ptr<ChangeJournal> journal;
    QString journalRefusal;
};
