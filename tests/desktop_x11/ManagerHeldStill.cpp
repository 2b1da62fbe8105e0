// ManagerHeldStill: the window manager stopped and continued by signals.
#include "ManagerHeldStill.h"

#include "X11Desktop.h"

#include <csignal>

ManagerHeldStill::ManagerHeldStill(std::chrono::milliseconds longest)
    : manager(X11Desktop::windowManager())
{
    // No manager is known, or it refused the stop: goOn stays unjoinable, so held() is false and
    // letGo() does nothing.
    if (manager <= 0 || kill(manager, SIGSTOP) != 0)
        return;
    goOn = std::thread([this, longest] {
        std::unique_lock<std::mutex> held(lock);
        // Returns once letGo() sets released or once longest has passed, whichever comes first;
        // the manager is continued either way.
        wake.wait_for(held, longest, [this] { return released; });
        kill(manager, SIGCONT);
    });
}

ManagerHeldStill::~ManagerHeldStill()
{
    letGo();
}

void ManagerHeldStill::letGo()
{
    // Never held, or already let go and joined: nothing to wake.
    if (!goOn.joinable())
        return;
    {
        const std::lock_guard<std::mutex> held(lock);
        released = true;
    }
    wake.notify_one();
    goOn.join();
}
