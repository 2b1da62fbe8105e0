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

// "Couldn't read the study <studyPath>: <failure's description>."
QString Message(const DatabaseError& failure, const QString& studyPath);

// Shows the failure as the "Database Error" message: Message for the study's
// file (study may be null: the description alone).
void Show(const DatabaseError& failure, const clsDB32API* study);

// Shows, as the "Database Error" message, that the study at studyPath can no
// longer be read as it closes, and that its backup at backupPath, the study as
// it was when it was opened, has been kept; or, when backupPath is "", that it
// has no backup. F1 on it opens the help's answer: what to do next.
void ShowAtClose(const DatabaseError& failure, const QString& studyPath, const QString& backupPath);

// Shows, as the "Study Backup Kept" message, that the study's file at
// studyPath was replaced, moved or deleted while the study was open, and that
// its backup at backupPath, the study as it was when it was opened, has been
// kept, with how to open it. onlyCopy: the study's own file has no name left
// (deleted, or replaced by a file moved over it) and goes as the study
// closes, so the backup is the only copy left of the study. notMarked: why the
// backup could not be marked as kept ("" when it was), which the user is then
// told with what to do before the study's name is opened again. F1 on it opens
// the help's section on the backup.
void ShowBackupKeptAtClose(const QString& studyPath, const QString& backupPath, bool onlyCopy,
    const QString& notMarked = QString());

// Runs read, which reads the study (a window filling its controls from it).
// True when it returned; false after showing a DatabaseError it threw (Show),
// the command then to end. Other exceptions pass.
[[nodiscard]] bool Run(const std::function<void()>& read, const clsDB32API* study);

} // namespace StudyReadFailure
