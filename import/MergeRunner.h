// MergeRunner: what the merge wizard needs of the open study to run a merge --
// the progress window around it, whether the study can take a merge, the read
// of the file before anything is stored, the question whether a file merged
// before is merged again, and the study's merge of a text file. The study
// database implements it; tests give the wizard a fake.
#pragma once

#include "import/MergeFileScan.h"
#include "import/MergeStart.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

class clsMergeFormat;

class MergeRunner {
public:
    virtual ~MergeRunner() = default;

    // Asked first of all, before the progress window shows: a merge that an
    // earlier failure of the study left unfinished (its records stored, its
    // end not recorded) is settled as the study's next opening would settle
    // it, asking what that asks, so that every question after a failure is
    // the one a restart would ask. False when a failure of the study stopped
    // that (told already): nothing is merged then. A runner that keeps no
    // merges has nothing to settle.
    [[nodiscard]] virtual bool SettleStoppedMerges() { return true; }
    // Shows the progress window with its Cancel button and the title; a Cancel
    // during the merge asks whether the records merged so far stay.
    virtual void ShowStatus(const QString& strTitle) = 0;
    // Asked first, before the file is read or anything asked about it: whether
    // the study can take a merge at all. False after telling why (the progress
    // window says that nothing was merged): a study replaced, moved away or made
    // read-only while open is named as such, never asked about as if it would
    // take the file. A runner with nothing to check answers true.
    [[nodiscard]] virtual bool StudyTakesMerge() { return true; }
    // The digests of the lines earlier merges read that the file may begin
    // with, which tell whether the study holds the records of its lines
    // already (MergeLog::EarlierParts); a runner that keeps no such record
    // has none.
    [[nodiscard]] virtual MergeFileScan::EarlierParts EarlierParts(const QString& DatFileName)
    {
        Q_UNUSED(DatFileName);
        return {};
    }
    // How the file is read where that is the file's own: for a continuation
    // file, what held for the file it continues (FileAnswers, from the merge
    // log of the merge that made it); empty for any other file, and from a
    // runner that keeps no merge log.
    [[nodiscard]] virtual FileAnswers AnswersFor(const QString& DatFileName)
    {
        Q_UNUSED(DatFileName);
        return {};
    }
    // Whether the read before the merge samples the file's lines, to look up
    // how many of its records the study holds already (ConfirmMerge asks
    // about a file it holds most of); a runner that keeps no records does not.
    [[nodiscard]] virtual bool LooksForRecordsHeld(const QString& DatFileName)
    {
        Q_UNUSED(DatFileName);
        return false;
    }
    // The line sketches of the earlier merges whose records the study holds,
    // which the read before the merge looks the file's lines up in, to know
    // a file that holds most of an earlier merge (MergeOverlap); a runner
    // that keeps no records has none.
    [[nodiscard]] virtual MergeFileScan::Sketches EarlierSketches(const QString& DatFileName)
    {
        Q_UNUSED(DatFileName);
        return {};
    }
    // Reads the file as the request asks, before anything is stored, into
    // result; false when the user cancelled the read. The progress window
    // shows the read as it goes, with a working Cancel. This one reads at once.
    [[nodiscard]] virtual bool ReadBeforeMerge(
        const MergeFileScan::Request& request, MergeFileScan::Result& result)
    {
        MergeFileScan::Progress progress;
        return MergeFileScan::Run(request, result, progress);
    }
    // Asked once the file is read: where the merge begins, or nullopt when
    // nothing is to be merged. A file that begins with lines the study holds
    // the records of already (by the digests the read took), or most of whose
    // records the study holds (by its sample, cut with the format), is merged
    // only when the user says so, whole or from the line after the part
    // merged before; a runner that keeps no such record merges it whole.
    [[nodiscard]] virtual std::optional<MergeStart> ConfirmMerge(const QString& DatFileName,
        const clsMergeFormat& MergeFormat, const MergeFileScan::Result& read)
    {
        Q_UNUSED(DatFileName);
        Q_UNUSED(MergeFormat);
        Q_UNUSED(read);
        return MergeStart {};
    }
    // Tells in the progress window that nothing was merged, and why: as the
    // user's own answer asked, so the window then goes without a wait of its
    // own, unless it showed an alert that it waits for the user to read.
    virtual void TellNothingMerged(const QString& why) { Q_UNUSED(why); }
    // Merges the file into the open study with the format, from where start
    // says; the comment goes to the study's edit log. Progress, cancelling,
    // leftovers and the report of the counts are the merge's own business.
    virtual void MergeSampleData(const QString& DatFileName, const clsMergeFormat& MergeFormat,
        const QString& strComment, const MergeStart& start = {})
        = 0;
    // Ends the progress display.
    virtual void HideStatus() = 0;
};
