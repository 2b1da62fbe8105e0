// ExportWriter: an export file written on a thread of its own.
//
// The window's thread formats the lines and hands them over in blocks; the
// writes themselves, which the system may hold for seconds when the disk is
// behind with other programs' writes, and the file's sync to the disk and its
// putting in place, run here. The window's thread waits only while the writer
// is several blocks behind, and then lets its caller run the window's events
// every few tens of milliseconds, so that Cancel is answered meanwhile.
#pragma once

#include <QByteArray>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

class SafeFile;

class ExportWriter {
public:
    // Called every few tens of milliseconds while the caller waits for the
    // writer.
    using Waiting = std::function<void()>;

    // file: open; it is written here alone until the writer is destroyed.
    explicit ExportWriter(SafeFile& file);
    // Ends the thread once its write under way is done; blocks not written
    // yet are dropped (the caller then discards the file).
    ~ExportWriter();
    ExportWriter(const ExportWriter&) = delete;
    ExportWriter& operator=(const ExportWriter&) = delete;

    // Hands a block over, written after the blocks before it. False once a
    // write failed: nothing more is written, and the file's errorNumber()
    // says why.
    [[nodiscard]] bool write(QByteArray block, const Waiting& waiting);
    // Writes what is still handed over, then puts the file in place
    // (SafeFile::commit), synced to the disk when sync is true. False on
    // failure: the file is then not put in place, and its errorNumber() says
    // why.
    [[nodiscard]] bool commit(bool sync, const Waiting& waiting);

private:
    void run();
    // Waits until ready() holds, calling waiting every few tens of
    // milliseconds meanwhile. The lock is held on entry and on return.
    void await(std::unique_lock<std::mutex>& lock, const std::function<bool()>& ready,
        const Waiting& waiting);

    SafeFile& file;
    std::mutex mutex;
    std::condition_variable changed; // a block was taken or handed over, or the end came
    std::deque<QByteArray> blocks;   // handed over, not written yet
    bool committing = false;         // commit() asked: write the rest, then commit
    bool sync = true;                // the commit syncs the file to the disk
    bool failed = false;             // a write failed
    bool done = false;               // the commit has run
    bool committed = false;          // and put the file in place
    bool quit = false;               // the destructor ends the thread
    std::thread thread;              // last: started once the rest is set
};
