// PrintTempFile: the temporary files of print jobs (job files, private copies
// of the printed file, selection copies): new empty files whose names begin
// with "Zlk", in a folder of the program's own under the system's temporary
// folder, readable by the user alone. The print commands delete them when the
// job ends, whatever way it ends.
#pragma once

#include <QString>

namespace PrintTempFile {

// The private folder (made on first use); "" when it cannot be made.
[[nodiscard]] QString Folder();
// A new empty file in it whose name begins with "Zlk"; "" on failure.
[[nodiscard]] QString Create();
// Deletes the file when it exists; an empty path is ignored.
void Remove(const QString& path);

} // namespace PrintTempFile
