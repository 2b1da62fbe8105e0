// SmallDisk: a real, small file system (tmpfs) mounted on a folder for the
// length of a test, which a test fills to make the program's writes meet a
// full disk as a user's would: the system itself refuses with ENOSPC,
// part-way through a write where a block is still free.
//
// Made read-only, it stands for a disk no one may write to, root included:
// every write meets EROFS.
//
// Mounting needs root; mount() gives the reason when it cannot, for QSKIP.
// The folder is unmounted (and whatever was written there with it) when the
// object goes.
#pragma once

#include <QString>

class SmallDisk {
public:
    SmallDisk() = default;
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    // Mounts a file system of kilobytes KB on folder (made when missing).
    // "" when mounted, else why not.
    QString mount(const QString& folder, int kilobytes);

    // Makes the mounted disk read-only, with what was written on it kept. ""
    // when done, else why not.
    QString makeReadOnly();

    // Fills the disk with a hidden file until the system refuses, then gives
    // back bytesFree (rounded up to the disk's blocks). False when it cannot.
    bool fill(qint64 bytesFree = 0);
    // Takes the filling away again.
    void empty();

private:
    QString m_folder; // mounted here; "" when nothing is mounted
};
