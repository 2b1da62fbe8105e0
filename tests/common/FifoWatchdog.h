// FifoWatchdog: keeps a test of code that must never wait on a FIFO from hanging when it
// does. Should the code still be at work after a while, the watchdog opens and closes the
// FIFO's other end again and again: a wait in open() or read() on the FIFO then ends, and
// the test fails (finished() is false) instead of hanging.
#pragma once

#include <QString>

#include <atomic>
#include <thread>

class FifoWatchdog {
public:
    explicit FifoWatchdog(const QString& fifo);
    ~FifoWatchdog();
    FifoWatchdog(const FifoWatchdog&) = delete;
    FifoWatchdog& operator=(const FifoWatchdog&) = delete;

    // Stops watching; true when the code never had to be let go.
    bool finished();

private:
    std::atomic<bool> done {false};   // the test has finished watching
    std::atomic<bool> waited {false}; // the FIFO's other end had to be opened
    std::thread watcher;
};
