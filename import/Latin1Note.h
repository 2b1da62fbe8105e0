// Latin1Note: what the merge wizard says of a report file whose lines are not
// all UTF-8. The merge reads each such line as Latin-1, one byte one
// character, and the user is told so before anything is merged, since a file
// written in another encoding (Windows-1252, say) then gives other names.
#pragma once

#include <QString>

namespace Latin1Note {

// "" for none; else, with the line numbers from 1 and counts grouped as the
// desktop groups numbers, "Line 2 is not UTF-8: it is read as Latin-1." or
// "3 lines are not UTF-8, the first of them line 2: they are read as
// Latin-1." `first` counts from 0.
[[nodiscard]] QString Text(qint64 lines, qint64 first);

} // namespace Latin1Note
