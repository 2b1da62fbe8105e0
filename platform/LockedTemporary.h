// LockedTemporary: a hidden file a writer makes under a fresh name and holds
// locked (flock) for as long as it works on it, and the clean-up of such files
// that killed writers left behind.
//
// The lock goes with the writer, so a file whose lock can be had is abandoned;
// one that another process is still writing is locked and stays. A clean-up
// that takes a file for abandoned between its making and its locking unlinks
// it; the maker sees that (no link left) and tries another name.
#pragma once

#include <QString>

#include <functional>

namespace LockedTemporary {

// Makes a new file (O_CREAT | O_EXCL, no link followed) under the names
// nextName gives, trying another while a name is taken, and locks it. The
// descriptor, opened with `access` (O_WRONLY or O_RDWR), holds the lock until
// it is closed; `made` is the file's path. -1 with errno set when no file could
// be made.
[[nodiscard]] int Make(const std::function<QString()>& nextName, int access, QString& made);

// Unlinks the regular file at path when no writer holds it; true when it did.
[[nodiscard]] bool RemoveIfAbandoned(const QString& path);

} // namespace LockedTemporary
