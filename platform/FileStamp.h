// FileStamp: what a file is at one moment -- which file (device and inode),
// its length and the time of its last change -- so that a reader can tell
// afterwards whether the file it read changed meanwhile.
//
// Times are the file system's own, to the nanosecond where it keeps them: a
// write within the same second still changes the stamp. Taken from an open
// file (the one being read, whatever its name names now) or by name (the file
// the name names now; none when there is no such file).
#pragma once

#include <QString>
#include <QtGlobal>

struct FileStamp {
    bool valid = false;   // the file was there and could be looked at
    quint64 device = 0;   // the device that holds it
    quint64 inode = 0;    // its number on that device
    qint64 size = 0;      // its length in bytes
    qint64 changedNs = 0; // its last change, in nanoseconds since 1970
    // The last change of the file or of what the system keeps of it (its
    // time included), which no program can set: a time put back, or a copy
    // that keeps its source's time, still moves it.
    qint64 statusChangedNs = 0;

    // The stamp of the open file descriptor fd; not valid when fd is not open.
    [[nodiscard]] static FileStamp OfOpen(int fd);
    // The stamp of the file path names now (links followed); not valid when
    // there is none.
    [[nodiscard]] static FileStamp OfName(const QString& path);

    // Whether both stamps are of the same file (which may have changed).
    [[nodiscard]] bool sameFile(const FileStamp& other) const
    {
        return valid && other.valid && device == other.device && inode == other.inode;
    }
    // Whether both stamps are of the same file with the same length and time.
    [[nodiscard]] bool unchangedAs(const FileStamp& other) const
    {
        return sameFile(other) && size == other.size && changedNs == other.changedNs;
    }
    // unchangedAs, and nothing at all done to the file since (not even its
    // time set, back or forward).
    [[nodiscard]] bool untouchedAs(const FileStamp& other) const
    {
        return unchangedAs(other) && statusChangedNs == other.statusChangedNs;
    }
};
