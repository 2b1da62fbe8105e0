// StudyMergeRunner: the open study's side of the merge wizard's Merge button.
// It merges through the wrapper's database object; the wrapper's events reach
// the progress window through the program's one relay (StudyWiring), which
// also carries the user's Cancel answer back to the merge.
#pragma once

#include "import/forms/StatusMergeRunner.h"

class clsDBWrapper;

class StudyMergeRunner : public StatusMergeRunner {
public:
    explicit StudyMergeRunner(clsDBWrapper& wrapper);

    // Merges into the wrapper's open study; nothing when no study is open. A
    // failure of the study is shown as "Database Error" (StudyWriteFailure::Show:
    // a study that is no longer its file with the Help button of that) and ends
    // the merge.
    void MergeSampleData(const QString& DatFileName, const clsMergeFormat& MergeFormat,
        const QString& strComment, const MergeStart& start = {}) override;
    // Settles the merges an earlier failure of the study left unfinished
    // (InterruptedMerges::Offer, as the study's next opening would), with
    // the questions and progress windows of the opening; false when a
    // failure of the study stopped that. True when no study is open.
    [[nodiscard]] bool SettleStoppedMerges() override;
    // The study's own refusal of any merge (clsDB32API::StudyTakesMerge); a
    // study that cannot be read or whose file was replaced or moved is shown as
    // "Database Error". True when no study is open: the merge does nothing then.
    [[nodiscard]] bool StudyTakesMerge() override;
    // The first parts whose digests the study's merge log compares; none for
    // a study that cannot be read, which the merge tells.
    [[nodiscard]] MergeFileScan::EarlierParts EarlierParts(const QString& DatFileName) override;
    // What held for the file the continuation file continues, from the
    // study's merge log (clsDB32API::MergeAnswersFor); empty for a study that
    // cannot be read, which the merge tells.
    [[nodiscard]] FileAnswers AnswersFor(const QString& DatFileName) override;
    // Whether the study holds reports the file's records may be among
    // (clsDB32API::LooksForRecordsHeld); false for a study that cannot be
    // read, which the merge tells.
    [[nodiscard]] bool LooksForRecordsHeld(const QString& DatFileName) override;
    // The line sketches of the study's merges (clsDB32API::MergeSketches);
    // none for a study that cannot be read, which the merge tells.
    [[nodiscard]] MergeFileScan::Sketches EarlierSketches(const QString& DatFileName) override;
    // When the file begins with lines the study holds the records of from an
    // earlier merge (by the digests the read took), under any name, asks
    // whether to merge it: with lines after that part, the whole file (Yes),
    // only those lines (No) or nothing (Cancel, the default); else the whole
    // file or nothing (No, the default). Otherwise, when the study holds most
    // of the file's records by its sample (RecordsHeld), or the file holds
    // most of an earlier merge's (MergeOverlap), asks how to merge it: in
    // place of those earlier merges (Replace, only when there are such), only
    // the records the study does not hold (New Records), the whole file
    // (Whole File), or nothing (Cancel, the default, and Escape). The records of a merge logged
    // without their count are counted first in the progress window, whose Cancel then merges
    // nothing. A study that cannot be read is left to the merge to tell.
    [[nodiscard]] std::optional<MergeStart> ConfirmMerge(const QString& DatFileName,
        const clsMergeFormat& MergeFormat, const MergeFileScan::Result& read) override;

    // The window of the Merge Data command: shows the merge wizard with a
    // runner of this kind on the wrapper's study and returns once it has
    // closed; the main window is disabled meanwhile. A study whose file is no
    // longer the study at its path (clsDB32API::StillAtItsPath) is refused
    // first, as "Database Error" with the Help button of what happened to its
    // file (StudyWriteFailure::Show), and the wizard does not open.
    static void ShowMergeWizard(clsDBWrapper& wrapper);

private:
    clsDBWrapper& wrapper; // owner of the open study
};
