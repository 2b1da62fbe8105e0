// Folders: making the folder a file is to be written in, with the reason in
// the file layer's words when it cannot be made (QDir::mkpath says only that
// it failed, which a message would have to guess at).
#pragma once

#include <QString>

namespace Folders {

// Makes folder and the parents it lacks. "" when the folder is there (made now
// or before); else why the first one missing could not be made
// (FileErrors::Text: "Permission denied" for a parent that may not be
// written, "Path not found" for a parent that is a file, ...). Each folder
// made is a "mkdir" step of the file layer (FileLayer).
[[nodiscard]] QString Make(const QString& folder);

} // namespace Folders
