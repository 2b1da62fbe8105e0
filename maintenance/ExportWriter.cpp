// ExportWriter: the export file's writes, on a thread of their own.
#include "maintenance/ExportWriter.h"

#include "platform/SafeFile.h"

#include <chrono>

namespace {

// Blocks handed over and not written yet, at most: the window's thread runs
// ahead of the disk by no more than this.
constexpr size_t MostWaiting = 16;
// How often the waiting caller is let run the window's events.
constexpr auto WaitingTurn = std::chrono::milliseconds(40);

} // namespace

ExportWriter::ExportWriter(SafeFile& file) : file(file), thread([this] { run(); })
{
}

ExportWriter::~ExportWriter()
{
    {
        const std::lock_guard lock(mutex);
        quit = true;
    }
    changed.notify_all();
    thread.join();
}

void ExportWriter::await(
    std::unique_lock<std::mutex>& lock, const std::function<bool()>& ready, const Waiting& waiting)
{
    while (!changed.wait_for(lock, WaitingTurn, ready)) {
        lock.unlock();
        if (waiting)
            waiting();
        lock.lock();
    }
}

bool ExportWriter::write(QByteArray block, const Waiting& waiting)
{
    std::unique_lock lock(mutex);
    await(
        lock, [this] { return failed || blocks.size() < MostWaiting; }, waiting);
    if (failed)
        return false;
    blocks.push_back(std::move(block));
    changed.notify_all();
    return true;
}

bool ExportWriter::commit(bool syncToDisk, const Waiting& waiting)
{
    std::unique_lock lock(mutex);
    committing = true;
    sync = syncToDisk;
    changed.notify_all();
    await(
        lock, [this] { return done; }, waiting);
    return committed;
}

void ExportWriter::run()
{
    std::unique_lock lock(mutex);
    for (;;) {
        changed.wait(lock, [this] { return quit || !blocks.empty() || committing; });
        if (quit)
            return;
        if (!blocks.empty()) {
            const QByteArray block = std::move(blocks.front());
            blocks.pop_front();
            lock.unlock();
            const bool written = !failed && file.write(block) == block.size();
            lock.lock();
            if (!written) {
                failed = true;
                blocks.clear();
            }
            changed.notify_all();
            continue;
        }
        const bool syncToDisk = sync;
        lock.unlock();
        bool ok = !failed;
        if (ok) {
            file.setSyncToDisk(syncToDisk);
            ok = file.commit();
        }
        lock.lock();
        committed = ok;
        done = true;
        changed.notify_all();
        // Nothing more to do: the thread waits for the destructor.
        changed.wait(lock, [this] { return quit; });
        return;
    }
}
