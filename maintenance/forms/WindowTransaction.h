#pragma once
// The alias and capitalisation windows keep every change in one transaction of
// the study until the user closes them: OK commits, closing otherwise asks.

#include <QString>

#include <memory>

class DatabaseError;
class StudyTransaction;

namespace WindowTransaction {

// Tells the user of a failed database call ("Database Error").
void ShowDatabaseError(const DatabaseError& failure);

// Commits the window's changes (a failure is told) and drops the transaction.
void Commit(std::unique_ptr<StudyTransaction>& transaction);

// Closing without OK: when changedList names what changed, asks title/question
// and commits on Yes. Whatever is left uncommitted rolls back as it is dropped.
void CloseAsking(std::unique_ptr<StudyTransaction>& transaction, const QString& changedList,
    const QString& title, const QString& question);

} // namespace WindowTransaction
