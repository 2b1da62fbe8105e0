// StudyLock: the exclusive lock an open study holds on its file for as long as
// it is open, so that a second process (or a second open in this process) can
// tell that the study is in use.
//
// The lock is flock(2), never an fcntl lock: SQLite takes fcntl locks on the same
// file itself, and the two kinds do not interfere on a local file system.
// flock locks belong to an open file description, so even this process's own
// second attempt sees the lock. The canonical paths held here are also kept in a
// process-wide list, so a probe of an own study answers without opening the file
// (closing any descriptor of a file would drop SQLite's fcntl locks on it).
#pragma once

#include "platform/FileStamp.h"

#include <QByteArray>
#include <QString>

class StudyLock {
public:
    StudyLock() = default;
    ~StudyLock();
    StudyLock(const StudyLock&) = delete;
    StudyLock& operator=(const StudyLock&) = delete;
    // Hands a held lock on without letting go of the file in between; the lock
    // the target held before is released.
    StudyLock(StudyLock&& other) noexcept;
    StudyLock& operator=(StudyLock&& other) noexcept;

    // Takes the lock on an existing regular file; false when another holder has
    // it, the file cannot be opened, or it is no regular file (a FIFO, a device,
    // a folder), which is opened without waiting and let go. A lock already
    // held by this object is first released.
    [[nodiscard]] bool acquire(const QString& path);
    void release();
    [[nodiscard]] bool held() const { return fd >= 0; }
    // True while the locked file is still the one at path: false when the lock
    // is not held, the file was deleted, moved away or replaced since, or it
    // was found overwritten in place (markOverwritten).
    [[nodiscard]] bool stillAt(const QString& path) const;
    // Marks the locked file as overwritten by another program while it was
    // held: the same file at the same name, but no longer holding what was
    // locked. For good, until the lock is released. Nothing when not held.
    void markOverwritten() const;
    [[nodiscard]] bool overwritten() const { return fd >= 0 && overwrittenMark; }
    // The locked file as the system knows it now (FileStamp::OfOpen), and the
    // first `length` bytes of SQLite's header (by default 40: its magic text,
    // then from offset 24 what every commit changes: the change counter, page
    // count and free-page list), read from the lock's own descriptor: nothing
    // of SQLite's is touched. Not valid, and short, when not held or
    // unreadable.
    [[nodiscard]] FileStamp stamp() const { return FileStamp::OfOpen(fd); }
    [[nodiscard]] QByteArray header(int length = 40) const;
    // The canonical path the file had when it was locked; "" when not held.
    [[nodiscard]] QString lockedPath() const { return canonicalPath; }
    // True when the locked file has no name left (deleted, or replaced by a
    // rename over it): it goes once it is closed. False when not held.
    [[nodiscard]] bool fileUnlinked() const;
    // The path the locked file has now, as the system names the open file
    // (/proc/self/fd), when that path still leads to it: for a file moved or
    // renamed while locked. "" when not held, when the file has no name left,
    // or when its name cannot be known (the name it was reached by was removed
    // while another name of it stays, or no /proc).
    [[nodiscard]] QString whereNow() const;

    // True when this process holds a StudyLock on the file: the same canonical
    // path, or the same file (device and inode) under another name.
    [[nodiscard]] static bool heldHere(const QString& path);
    // True when the file exists and someone (this process included) holds its
    // lock, or it cannot be used as a study here (it cannot be opened, or it is
    // no regular file: never waited on). False for a missing file.
    [[nodiscard]] static bool heldByAnyone(const QString& path);
    // True when the file at path is one this process holds and marked as
    // overwritten (markOverwritten).
    [[nodiscard]] static bool OverwrittenHere(const QString& path);
    // Where the file of the study held here that was locked by the name path
    // is now, when it was moved or renamed while held (whereNow); "" when no
    // study of that name is held here, or it is still there, or its place is
    // not known.
    [[nodiscard]] static QString WhereNowHere(const QString& path);

    // The name of the local server through which the process holding a study is
    // asked to bring its window forward: derived from a hash of the file's
    // device and inode, so every process names the same study alike by any of
    // its names (a hard link included). "" for a missing file.
    [[nodiscard]] static QString serverName(const QString& path);

private:
    int fd = -1;           // descriptor carrying the flock, -1 when not held
    QString canonicalPath; // the locked file's canonical path
    // What was found of the file rather than of the lock: marked by readers too.
    mutable bool overwrittenMark = false; // see markOverwritten
};
