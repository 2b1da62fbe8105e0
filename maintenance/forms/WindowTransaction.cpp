#include "maintenance/forms/WindowTransaction.h"

#include "platform/Prompt.h"
#include "studydb/DatabaseError.h"
#include "studydb/StudyTransaction.h"

namespace WindowTransaction {

void ShowDatabaseError(const DatabaseError& failure)
{
    Prompt::show({QStringLiteral("Database Error"), failure.description(), Prompt::Icon::Critical});
}

namespace {

void commitTold(StudyTransaction& transaction)
{
    try {
        transaction.commit();
    } catch (const DatabaseError& failure) {
        ShowDatabaseError(failure);
    }
}

} // namespace

void Commit(std::unique_ptr<StudyTransaction>& transaction)
{
    if (transaction)
        commitTold(*transaction);
    transaction.reset();
}

void CloseAsking(std::unique_ptr<StudyTransaction>& transaction, const QString& changedList,
    const QString& title, const QString& question)
{
    if (!changedList.isEmpty() && transaction
        && Prompt::show({title, question, Prompt::Icon::Question, Prompt::Buttons::YesNo})
            == Prompt::Yes)
        commitTold(*transaction);
    transaction.reset();
}

} // namespace WindowTransaction
