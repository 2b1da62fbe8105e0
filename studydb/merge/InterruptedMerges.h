// InterruptedMerges: at the opening of a study, and before every merge while
// it stays open, the merges that a crash or a failure left unfinished are
// reported one by one, and for each the user keeps what it merged (it then
// ends as a kept cancel ends, with a continuation file for the lines it did
// not reach) or has it removed, as Cancel offers during a merge. The
// question says when the merge's file holds other lines now (no continuation
// file is then made, and No is the default: the records came from a content
// that is gone) or is not there; a merge that stored nothing is ended without
// a question.
#pragma once

#include "studydb/ProgressWindowHook.h"

#include <QString>

#include <functional>

class clsDB32API;

namespace InterruptedMerges {

// Asks about every unfinished merge of the open study, at its opening and
// again before the next merge while it stays open. A failure of the study
// is shown as "Database Error" and leaves the merges not yet ended as they are,
// to be found again at the next opening or merge: false then, else true.
// The count of the merges' records and the look at each merge's file before
// its question, and the steps the answer
// takes (the removal, or the look again and the copy of the lines that
// follow), are shown in the progress window from their start, its Cancel
// leaving the merge as it was, to be asked about again at the next opening.
bool Offer(clsDB32API& study);

// The progress window a removal at opening is seen in (ProgressWindowHook).
using ProgressWindow = ProgressWindowHook;
void setProgressWindow(ProgressWindow window);

} // namespace InterruptedMerges
