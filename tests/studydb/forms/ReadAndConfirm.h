// ReadAndConfirm: what the merge wizard does before a merge, for the runner's
// tests: a merge an earlier failure left unfinished is settled, the read before the merge takes the
// digests the study's merge log asks about and the sample the records look needs, then the runner
// asks its questions. The start the answers give; nullopt when they merge nothing.
#pragma once

#include "import/MergeFileScan.h"
#include "import/clsMergeFormat.h"
#include "studydb/forms/StudyMergeRunner.h"

#include <optional>

inline std::optional<MergeStart> ReadAndConfirm(
    StudyMergeRunner& runner, const QString& file, const clsMergeFormat& format)
{
    if (!runner.SettleStoppedMerges())
        return std::nullopt;
    MergeFileScan::Result read;
    MergeFileScan::Request request
        = MergeFileScan::ForMerge(file, format, runner.EarlierParts(file));
    request.sample = runner.LooksForRecordsHeld(file);
    if (request.sample)
        request.sketches = runner.EarlierSketches(file);
    if (!runner.ReadBeforeMerge(request, read))
        return std::nullopt;
    return runner.ConfirmMerge(file, format, read);
}
