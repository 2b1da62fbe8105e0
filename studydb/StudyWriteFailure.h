// StudyWriteFailure: how the program tells that a study cannot be written to.
// Every command that changes the study words it alike, the merge included:
// "Couldn't <do> the study <path>: <why>.", where the why names the study or
// its folder and the reason in the file layer's words (permission denied, a
// read-only disk, a full disk), never SQLite's "attempt to write a readonly
// database".
#pragma once

#include <QString>

class DatabaseError;
class clsDB32API;

namespace StudyWriteFailure {

// The number of a DatabaseError that refuses a study whose file is no longer
// the study that was opened (Moved says why): its description is the whole
// message, told as it is (Describe, StudyReadFailure::Message).
inline constexpr int NotTheStudy = -39;

// Why the study file at studyPath cannot be written by this user: the file,
// or its folder (where SQLite makes the journal of every change), may not be
// written or lies on a read-only disk; a file marked read-only by its mode
// (StudySql::MarkedReadOnly) may not be written whoever runs the program. ""
// when both may be written.
[[nodiscard]] QString Reason(const QString& studyPath);

// Why a failure of the study at studyPath is a failure to write it: the
// refusal of the file or its folder (Reason), else a full disk or an I/O
// error. "" for every other failure (a record refused for its content, a
// study busy in another program, a damaged file), which says itself what
// happened.
[[nodiscard]] QString ReasonOf(const DatabaseError& failure, const QString& studyPath);

// Why a study whose file is no longer the one at studyPath (StudyLock::stillAt
// false) takes no changes: its file was replaced by another, or moved,
// renamed or deleted, while the study was open; or it was overwritten in
// place by another program (StudyLock::OverwrittenHere), so that it no longer
// holds the study. SQLite says only "attempt to write a readonly database"
// (or, for a file overwritten, "database disk image is malformed") then,
// though every file and disk may be written and the file is sound. movedTo:
// where the study's file is now, when it was moved and that is known; when
// not given, a study open here (StudyLock::WhereNowHere) is looked up.
[[nodiscard]] QString Moved(const QString& studyPath, const QString& movedTo = QString());

// Moved in a few words, for a label with room for a line or two: "the
// study's file was replaced", "the study's file was overwritten by another
// program" or "the study's file was moved or deleted".
[[nodiscard]] QString MovedBriefly(const QString& studyPath);

// "Couldn't <action> the study <studyPath>: <reason>.", one full stop at the
// end also when the reason ends in its own.
[[nodiscard]] QString Message(
    const QString& action, const QString& studyPath, const QString& reason);

// What a command that changed the study tells of its failure: a failure to
// write the study as Message("save the changes to", ...), any other failure
// its own description.
[[nodiscard]] QString Describe(const DatabaseError& failure, const QString& studyPath);

// Shows the failure of the study (null when none is open) as the "Database
// Error" message: Describe for the study's file (a failure to write a study
// whose file was replaced or moved says so, with Moved), the description
// without one. F1 on the message of a study that is no longer its file opens
// the help's section on it.
// The study is not read: the failure may be that it cannot be.
void Show(const DatabaseError& failure, const clsDB32API* study);

} // namespace StudyWriteFailure
