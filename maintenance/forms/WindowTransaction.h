#pragma once
// The alias and capitalisation windows keep every change in one transaction of
// the study until the user closes them: OK commits, closing otherwise asks.

#include <QString>

#include <memory>

class DatabaseError;
class StudyTransaction;
class clsDB32API;

namespace WindowTransaction {

// Tells the user of a failed call on the study ("Database Error"), a study
// that cannot be written to as such (StudyWriteFailure).
void ShowDatabaseError(const DatabaseError& failure, clsDB32API* study);

// Commits the window's changes to the study (a failure is told) and drops the
// transaction.
void Commit(std::unique_ptr<StudyTransaction>& transaction, clsDB32API* study);

// Closing without OK: when changedList names what changed, asks title/question
// and commits on Yes. Whatever is left uncommitted rolls back as it is dropped.
void CloseAsking(std::unique_ptr<StudyTransaction>& transaction, clsDB32API* study,
    const QString& changedList, const QString& title, const QString& question);

} // namespace WindowTransaction
