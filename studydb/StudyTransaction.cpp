// StudyTransaction: a scope guard over the study object's nested transactions.
#include "studydb/StudyTransaction.h"

#include "studydb/clsDB32API.h"

StudyTransaction::StudyTransaction(clsDB32API& study)
    : study(study), outerDepth(study.TransactionDepth()), active(study.BeginTrans())
{
}

StudyTransaction::StudyTransaction(clsDB32API& study, LaterLevels)
    : study(study), outerDepth(study.TransactionDepth()), active(true)
{
}

StudyTransaction::~StudyTransaction()
{
    if (!active)
        return;
    // A destructor may run while an exception unwinds: a failing rollback is
    // not thrown on, and leaves the remaining levels as they are.
    try {
        while (study.TransactionDepth() > outerDepth)
            study.RollbackTrans();
    } catch (...) {
    }
}

void StudyTransaction::commit(const std::function<void()>& beat)
{
    if (!active)
        return;
    while (study.TransactionDepth() > outerDepth)
        study.CommitTrans(beat);
    active = false;
}

void StudyTransaction::commit()
{
    if (!active)
        return;
    while (study.TransactionDepth() > outerDepth)
        study.CommitTrans();
    active = false;
}
