// SaveName: the name of a file the user chooses to write, through the save
// dialog of the prompt service. What is no regular file at that name (a FIFO,
// a device, a folder, or a link to one) is refused at once, before any
// question about replacing it, and the dialog comes back for another name; an
// existing file is replaced only after a question whose default keeps it.
#pragma once

#include "platform/Prompt.h"

#include <QString>

namespace SaveName {

// The chosen path, with `defaultExtension` added to a name without one; ""
// when the user cancels. request.overwritePrompt says whether an existing
// regular file is asked about ("The file <path> already exists.\r\nDo you want
// to replace it?", default No, which shows the dialog again).
QString Choose(Prompt::FileRequest request, const QString& defaultExtension);

} // namespace SaveName
