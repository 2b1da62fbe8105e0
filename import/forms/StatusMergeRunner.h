// StatusMergeRunner: a MergeRunner whose progress display is the program's
// progress window (frmStatus) with its Cancel button: the read before the
// merge runs on a thread of its own while the window shows how far it is, and
// a Cancel during the merge asks whether the records merged so far stay. The
// study's side derives from it and supplies the merge and its questions.
#pragma once

#include "import/MergeRunner.h"

class StatusMergeRunner : public MergeRunner {
public:
    void ShowStatus(const QString& strTitle) override;
    [[nodiscard]] bool ReadBeforeMerge(
        const MergeFileScan::Request& request, MergeFileScan::Result& result) override;
    void TellNothingMerged(const QString& why) override;
    void HideStatus() override;
};
