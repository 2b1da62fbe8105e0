// ResultFiles: whether a result file in the working folder is a whole result of a finished
// run, the one test behind the View items of the Analysis menu and the result windows.
//
// A result is whole when no run of its kind is in progress or was interrupted (the run's
// marker running.tmp is absent from the working folder, or names the other kind) and the
// file is a regular file that carries the stamp the run puts on its outputs only after
// every earlier step succeeded: the first line of a text result (inter.plt, intra.plt, inter.tbl,
// intra.tbl), the row of ResultStamp in a result table database (inter.mdb, intra.mdb). An engine
// output that was cut short, a table database still being built or left by a failed conversion, and
// a file of a run that crashed are never whole.
//
// A text result cut short inside its first line has lost its stamp with its owner; it is
// offered all the same, as a file cut short anywhere after its stamp is, so that the window
// that opens it tells the user what became of it.
//
// A whole result is offered only to the study it belongs to: one whose stamp names another
// study than the one open (ResultOwner) is not this study's result.
#pragma once

#include "app/ResultOwner.h"

#include <QString>

#include <optional>

namespace ResultFiles {

// True when fileName (a bare name in the working folder, or a path) is a whole, stamped
// result as above, not another study's, or a text result cut inside its first line.
// Silent: it shows no message and changes nothing.
[[nodiscard]] bool IsWholeResult(const QString& fileName);

// Why a result file that is there is no result when it is damaged: it cannot be read, or
// holds no result stamp (empty, cut short, zeroed or written over), e.g. "file is not a
// database", "the file is empty". Nothing when it is absent or whole, when it is another
// study's result, when it is cut inside its first line (offered, and told when opened), and
// while a run of its kind is in progress or after one was cut short (its files are then no
// result, but not damaged). Silent.
[[nodiscard]] std::optional<QString> Damage(const QString& fileName);

// The study named by the stamp of a result file (a bare name or a path); unknown for a
// file without a stamp or whose stamp names none. Silent.
[[nodiscard]] ResultOwner OwnerOf(const QString& fileName);

} // namespace ResultFiles
