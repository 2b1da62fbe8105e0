// ReviewSelection: the files in which the two Print Review windows keep the
// entries chosen in their lists from one opening to the next. Each window has
// a file of its own beside the result files, so that what one chooses, or
// clears, never changes what the other has chosen:
//   <root>.tables.sel  the result tables chosen for printing
//   <root>.graphs.sel  the groups of graphs chosen for printing
// where root is the result files' path without their extension (".../inter",
// ".../intra"). Each is a selection list file (PageLayout.h): one chosen
// entry a line, no file when nothing is chosen.
//
// Earlier versions kept both windows' choices in one file, <root>.sel. A
// window without a file of its own reads its choice from that shared file
// (the other window's entries in it match nothing of its list); saving takes
// the window's own entries out of the shared file and leaves the other's
// there for it, so a cleared choice does not come back from the shared file.
#pragma once

#include <QString>
#include <QStringList>

namespace ReviewSelection {

enum class Window { Tables, Graphs };

// The window's own file.
[[nodiscard]] QString FileName(const QString& root, Window window);
// The file both windows shared before: <root>.sel.
[[nodiscard]] QString SharedFileName(const QString& root);

// The file the window reads its choice from: its own when there is one, else
// the shared one (which may be missing too).
[[nodiscard]] QString FileToRead(const QString& root, Window window);

// Saves the chosen entries in the window's own file (nothing chosen: no
// file), then takes every line naming one of the window's entries (compared
// trimmed, without regard to case) out of the shared file, which goes when
// nothing is left in it. False when a file cannot be written: *failedFile
// names it, *reason says why, and that file keeps its old bytes.
[[nodiscard]] bool Save(const QString& root, Window window, const QStringList& entries,
    const QStringList& chosen, QString* failedFile = nullptr, QString* reason = nullptr);

} // namespace ReviewSelection
