// SaveName: the name of a file the user chooses to write, through the save
// dialog of the prompt service. What can never be replaced is refused at once,
// before any question about replacing it, and the dialog comes back for
// another name: what is no regular file (a FIFO, a device, a folder, or a link
// to one), and the open study's file by any name or link. An existing file is
// replaced only after a question whose default keeps it; a question about a
// link says what the writing will do to it.
#pragma once

#include "platform/Prompt.h"

#include <QString>

namespace SaveName {

// Why the name the user chose to save under is refused before any question;
// "" when it may be written.
[[nodiscard]] QString Refusal(const QString& name);

// Whether saving under name writes over something: a file, or a link (to a
// file or to nothing).
[[nodiscard]] bool SomethingAt(const QString& name);

// The question before a link is written over: what the writing does to the
// link and to what it names.
[[nodiscard]] QString LinkQuestion(const QString& name);

// The chosen path, with `defaultExtension` added to a name without one; ""
// when the user cancels. request.overwritePrompt says whether an existing
// file is asked about ("The file <path> already exists.\r\nDo you want to
// replace it?", or LinkQuestion for a link; default No, which shows the dialog
// again).
[[nodiscard]] QString Choose(Prompt::FileRequest request, const QString& defaultExtension);

} // namespace SaveName
