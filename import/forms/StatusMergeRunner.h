// StatusMergeRunner: a MergeRunner whose progress display is the program's
// progress window (frmStatus) with its Cancel button and the question whether
// the records merged so far stay. The study's side derives from it and only
// supplies MergeSampleData.
#pragma once

#include "import/MergeRunner.h"

class StatusMergeRunner : public MergeRunner {
public:
    void ShowStatus(const QString& strTitle) override;
    void HideStatus() override;
};
