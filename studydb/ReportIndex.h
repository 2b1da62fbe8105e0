// ReportIndex: a study without its report index "Key". A large merge adds its
// records without the index and builds it after them; where the building
// fails (a full disk), the records stay and the study goes on without it:
// every query gives the same rows, more slowly. The merge says so, and every
// opening of such a study builds it in the progress window, or tells the user
// why it cannot and what to do.
#pragma once

#include "studydb/ProgressWindowHook.h"

#include <QString>

#include <functional>

class DatabaseError;
class clsDB32API;

namespace ReportIndex {

// Why the report index could not be built, as one sentence: a study that
// cannot be written says so in the file layer's words (a full disk), any
// other failure in its own.
[[nodiscard]] QString Why(const DatabaseError& failure, const QString& studyPath);

// What a study left without its report index tells the user: that the index
// could not be built and why (failure, in the words of a study that cannot be
// written where it is one), what the study does meanwhile, and what the user
// can do for it to be built. withReason false leaves the why out, for a
// message that has just told it.
[[nodiscard]] QString NotBuilt(
    const DatabaseError& failure, const QString& studyPath, bool withReason = true);

// The progress window the building at opening is seen in (ProgressWindowHook).
using ProgressWindow = ProgressWindowHook;
void SetProgressWindow(ProgressWindow window); // empty members unregister

// At a study's opening: a study without its report index has it built, seen
// in the progress window from its start; one where it cannot be built (a full
// disk, a study that cannot be written) opens without it, after the message
// "Report Index Missing" that says why and what the user can do. Nothing for
// a study that has it, or that cannot be read (its commands tell that).
// mergeCutShort: the opening found a merge a crash cut short (whose records
// were then kept or removed), which took the index away as it added its
// records and never built it again; else a merge that could not build it.
void BuildAtOpening(clsDB32API& study, bool mergeCutShort = false);

// Why a study has no report index, as the rest of "The study has no report
// index: ...": a merge that could not build it after its records, or one a
// crash cut short (mergeCutShort).
[[nodiscard]] QString WhyMissing(bool mergeCutShort);

} // namespace ReportIndex
