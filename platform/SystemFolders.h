// SystemFolders: the folders of the system's own pseudo-files (/proc, /sys,
// /dev), which no file dialog opens or remembers. Their "files" are the
// kernel's: reading one may wait for good (/proc/kmsg waits for the kernel's
// next message), and a dialog reads the files of the folder it shows to pick
// their icons and types.
#pragma once

#include <QString>

namespace SystemFolders {

// True for /proc, /sys, /dev and everything under them (but /dev/shm, a
// folder of ordinary files), by the path as given (made absolute and cleaned)
// or by the one it leads to through links.
[[nodiscard]] bool Holds(const QString& path);

// The folder a file dialog starts in for `folder`: the folder itself, or the
// user's documents folder for one the system holds.
[[nodiscard]] QString ForDialog(const QString& folder);

} // namespace SystemFolders
