// StatusMergeRunner: the merge's progress in the program's progress window.
#include "import/forms/StatusMergeRunner.h"

#include "app/forms/HelpService.h"
#include "app/forms/frmStatus.h"

void StatusMergeRunner::ShowStatus(const QString& strTitle)
{
    frmStatus* status = frmStatus::instance();
    status->AskKeepOnCancel = true;
    // While it waits for the user at the end, F1 explains what it tells.
    HelpService::setContext(status, HelpTopic::MergeProgress);
    status->ShowStatus(true, strTitle);
}

void StatusMergeRunner::HideStatus()
{
    if (frmStatus::isLoaded())
        frmStatus::instance()->HideStatus();
}
