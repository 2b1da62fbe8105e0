/*
 * Manages the single study transaction that a window holds. Commit commits it if there is one.
 * CloseAsking commits only when something changed and the user answers Yes. Both then drop the
 * transaction either way. A commit that throws DatabaseError is shown through StudyWriteFailure
 * and does not propagate.
 */
#include "maintenance/forms/WindowTransaction.h"

#include "platform/Prompt.h"
#include "studydb/DatabaseError.h"
#include "studydb/StudyTransaction.h"
#include "studydb/StudyWriteFailure.h"

namespace WindowTransaction {

void ShowDatabaseError(const DatabaseError& failure, clsDB32API* study)
{
    StudyWriteFailure::Show(failure, study);
}

namespace {

void commitTold(StudyTransaction& transaction, clsDB32API* study)
{
    try {
        transaction.commit();
    } catch (const DatabaseError& failure) {
        ShowDatabaseError(failure, study);
    }
}

} // namespace

void Commit(std::unique_ptr<StudyTransaction>& transaction, clsDB32API* study)
{
    if (transaction)
        commitTold(*transaction, study);
    transaction.reset();
}

void CloseAsking(std::unique_ptr<StudyTransaction>& transaction, clsDB32API* study,
    const QString& changedList, const QString& title, const QString& question)
{
    // With an empty change list or no transaction, nothing is asked, and the reset below drops the
    // transaction uncommitted.
    if (!changedList.isEmpty() && transaction
        && Prompt::show({title, question, Prompt::Icon::Question, Prompt::Buttons::YesNo})
            == Prompt::Yes)
        commitTold(*transaction, study);
    transaction.reset();
}

} // namespace WindowTransaction
