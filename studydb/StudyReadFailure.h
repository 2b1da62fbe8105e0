// StudyReadFailure: how the program tells that the open study cannot be read
// any more (its file overwritten or damaged, its disk or share gone), the
// command that needed it then ending without harm: "Couldn't read the study
// <path>: <why>.", why in SQLite's words ("file is not a database").
// The telling never reads the study itself: the path is the one the study was
// opened with.
#pragma once

#include <QString>

#include <functional>

class DatabaseError;
class clsDB32API;

namespace StudyReadFailure {

// "Couldn't read the study <studyPath>: <failure's description>."; a refusal
// of a study that is no longer its file (StudyWriteFailure::NotTheStudy) is
// its description alone, the whole message.
[[nodiscard]] QString Message(const DatabaseError& failure, const QString& studyPath);

// Shows the failure as the "Database Error" message: Message for the study's
// file (study may be null: the description alone). F1 on the refusal of a
// study that is no longer its file opens the help's section on it.
void Show(const DatabaseError& failure, const clsDB32API* study);

// Shows, as the "Database Error" message, that the study at studyPath can no
// longer be read as it closes, and that its backup at backupPath, the study as
// it was when it was opened, has been kept; or, when backupPath is "", that it
// has no backup. F1 on it opens the help's answer: what to do next.
void ShowAtClose(const DatabaseError& failure, const QString& studyPath, const QString& backupPath);

// What the closing of a study whose file was replaced, moved, deleted or
// overwritten in place while it was open kept of it (clsDB32API::KeepLeftStudy).
struct KeptAtClose {
    QString studyPath;          // the path the study was opened by
    QString backup;             // its backup, the study as it was opened; "" when none
    QString notMarked;          // why the backup could not be marked as kept; "" when it was
    bool onlyCopy = false;      // the study's file has no name left and goes as it closes
    QString movedTo;            // the file's path now, when moved and known; "" otherwise
    bool overwritten = false;   // the file was overwritten in place by another program
    bool changed = false;       // the session committed a change to the study
    QString lastState;          // the copy of the study as it closed; "" when none was made
    QString lastStateFailure;   // why that copy could not be made; "" when made or not needed
    bool outsideChange = false; // the copy lacks changes another program made while it was open
    bool canRetry = false;      // the copy failed where another try may make it (a full disk)
    QString changesKept;        // the record of the changes (ChangeJournal) kept because no
                                // copy holds them; "" when none is kept
    bool changesWhole = false;  // that record holds every change and is sealed: the next
                                // opening of studyPath offers to save the study with them
};

// Shows, as the "Study Backup Kept" message, that the study's file at
// kept.studyPath was replaced, moved, deleted or overwritten in place by
// another program while the study was open, what
// was kept of it (its backup, the study as it was when it was opened; its last
// state with the session's changes, or where its file is now), with how to
// open each, and, when the backup could not be marked as kept, what to do
// before the study's name is opened again. F1 on it opens the help's section
// on the backup.
void ShowBackupKeptAtClose(const KeptAtClose& kept);

// Asks, with Retry and Cancel, whether to try again to save the study as it
// closed (kept.canRetry: the copy could not be written, a full disk), once the
// user has made room on its disk; Cancel says what becomes of the changes
// then. True for Retry.
[[nodiscard]] bool AskToSaveAgain(const KeptAtClose& kept);

// Shows, as the "Study in Use" message, that the study at studyPath was held
// locked by another program as it closed (SQLite's busy error), so that
// Vigitrax could not look at it, and that its backup at backupPath has been
// kept; or, when backupPath is "", that it has no backup.
void ShowInUseAtClose(const QString& studyPath, const QString& backupPath);

// Runs read, which reads the study (a window filling its controls from it).
// True when it returned; false after showing a DatabaseError it threw (Show),
// the command then to end. Other exceptions pass.
[[nodiscard]] bool Run(const std::function<void()>& read, const clsDB32API* study);

} // namespace StudyReadFailure
