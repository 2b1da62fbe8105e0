// Deadline: ends a test that waits where no event loop turns -- inside a
// system call, on a lock, in a statement another thread holds -- and would
// otherwise wait until the test runner kills it minutes later with nothing
// said. Held around the step that must answer: should it still be at work
// when the limit passes, the test fails at once, naming the test function and
// what it waited for, and the process ends (no wait can be broken off from
// another thread, and none of the test's state can be trusted after it).
#pragma once

#include <QString>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

class Deadline {
public:
    // `what` says what the step waits for, as in "the file dialog to open".
    Deadline(const QString& what, std::chrono::seconds limit = std::chrono::seconds(30));
    ~Deadline();
    Deadline(const Deadline&) = delete;
    Deadline& operator=(const Deadline&) = delete;

private:
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    std::thread watcher;
};
