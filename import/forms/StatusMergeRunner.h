// StatusMergeRunner: a MergeRunner whose progress display is the program's
// progress window (frmStatus) with its Cancel button: the read before the
// merge runs on a thread of its own while the window shows how far it is, and
// a Cancel during the merge asks whether the records merged so far stay. The
// study's side derives from it and supplies the merge and its questions.
#pragma once

#include "import/MergeRunner.h"

#include <atomic>
#include <functional>

class StatusMergeRunner : public MergeRunner {
public:
    void ShowStatus(const QString& strTitle) override;
    [[nodiscard]] bool ReadBeforeMerge(
        const MergeFileScan::Request& request, MergeFileScan::Result& result) override;
    // Nothing was merged, as the user's own answer asked (No to a question,
    // Cancel while the file was read): the window says so, and HideStatus
    // closes it at once, so that the keys and clicks go straight back to the
    // merge wizard. A window that showed an alert still waits for Close.
    void TellNothingMerged(const QString& why) override;
    void HideStatus() override;

    // Runs on the reading thread before the read before the merge, with the
    // flag that asks the read to stop: tests hold the read there, as a slow
    // disk would, until the user has done what they test. Empty for none.
    using ReadGate = std::function<void(const std::atomic<bool>& stop)>;
    static void setReadGate(ReadGate gate);
};
