// FifoWatchdog: keeps a test of code that must never wait on a FIFO from hanging when it
// does. Should the code still be at work after a while, the watchdog holds a reading end of
// the FIFO open and opens and closes a writing end again and again: a wait in open(), read()
// or write() on the FIFO then ends without a SIGPIPE, and the test fails by name
// (finished() is false) instead of hanging or dying.
#pragma once

#include <QString>

#include <atomic>
#include <chrono>
#include <thread>

class FifoWatchdog {
public:
    // `patience`: how long the code may take before it is taken to wait on the FIFO.
    explicit FifoWatchdog(
        const QString& fifo, std::chrono::milliseconds patience = std::chrono::seconds(10));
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
