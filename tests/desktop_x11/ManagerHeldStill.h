// ManagerHeldStill: the test desktop's window manager held still, to show
// what the program and the user meet while a loaded window manager has not yet
// come to what the program asked of it: a hidden window still in its frame,
// the keys not yet moved. A thread of its own lets the manager go on after the
// longest hold whatever the test waits for meanwhile: stopped while it held
// the whole X server (as it does for a moment when a window comes or goes),
// the manager would leave every request of the test's own thread unanswered.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <sys/types.h>
#include <thread>

class ManagerHeldStill {
public:
    // Holds the window manager of the test desktop still until letGo(), or
    // for longest at most.
    explicit ManagerHeldStill(std::chrono::milliseconds longest);
    // Lets it go on, if it is still held.
    ~ManagerHeldStill();
    ManagerHeldStill(const ManagerHeldStill&) = delete;
    ManagerHeldStill& operator=(const ManagerHeldStill&) = delete;

    // True when the manager was stopped (there is one, and it could be) and
    // letGo() has not been called since.
    bool held() const { return goOn.joinable(); }
    // Lets the manager go on now; nothing once it goes on.
    void letGo();

private:
    pid_t manager = 0;
    std::mutex lock;
    std::condition_variable wake;
    bool released = false; // letGo() was called
    std::thread goOn;      // lets the manager go on after the longest hold
};
