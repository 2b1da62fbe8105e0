// MergeRunner: what the merge wizard needs of the open study to run a merge --
// the progress window around it and the study's merge of a text file. The
// study database implements it; tests give the wizard a fake.
#pragma once

#include <QString>

class clsMergeFormat;

class MergeRunner {
public:
    virtual ~MergeRunner() = default;

    // Shows the progress window with its Cancel button and the title; a Cancel
    // asks whether the records merged so far stay.
    virtual void ShowStatus(const QString& strTitle) = 0;
    // Asked before the progress window shows: true when the file is to be
    // merged. A file the study holds the records of already is merged again
    // only when the user says so; a runner that keeps no such record merges.
    virtual bool ConfirmMerge(const QString& DatFileName)
    {
        Q_UNUSED(DatFileName);
        return true;
    }
    // Merges the file into the open study with the format; the comment goes to
    // the study's edit log. Progress, cancelling, leftovers and the report of
    // the counts are the merge's own business.
    virtual void MergeSampleData(
        const QString& DatFileName, const clsMergeFormat& MergeFormat, const QString& strComment)
        = 0;
    // Ends the progress display.
    virtual void HideStatus() = 0;
};
