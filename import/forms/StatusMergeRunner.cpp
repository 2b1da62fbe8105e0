// StatusMergeRunner: the merge's progress in the program's progress window.
#include "import/forms/StatusMergeRunner.h"

#include "app/forms/frmStatus.h"

void StatusMergeRunner::ShowStatus(const QString& strTitle)
{
    frmStatus* status = frmStatus::instance();
    status->AskKeepOnCancel = true;
    status->ShowStatus(true, strTitle);
}

void StatusMergeRunner::HideStatus()
{
    if (frmStatus::isLoaded())
        frmStatus::instance()->HideStatus();
}
