// EngineWorker: runs a blocking engine call off the user-interface thread. An engine
// reports nothing while it runs, so the progress window shows which engine is running (modal
// to the whole program), the main window's menus, toolbars and child windows are disabled
// and its closing is held off, and the user-interface thread handles events until the call
// has returned.
#pragma once

#include <QString>

#include <functional>

class QMainWindow;

namespace EngineWorker {

// Calls `work` on a worker thread and returns when it has returned, with `message` in the
// progress window titled `title`. Whatever `work` throws is thrown again here, on the
// calling thread. `main` may be null (nothing to disable). Every window is enabled again
// and the progress window gone when this returns, whatever the outcome.
void Run(QMainWindow* main, const QString& title, const QString& message,
    const std::function<void()>& work);

// While one lives, the calls of Run share one progress window: a run of
// several steps shows it from its first step to its end, each step's message
// in turn, rather than a window of its own for each. The user who turns to the
// help from it (F1) keeps the help beside it from step to step and comes back
// to it, in front, when the help closes. The window goes when the last of
// these goes, or at once when a call fails (what failed is told without it).
class OneWindow {
public:
    OneWindow();
    ~OneWindow();
    OneWindow(const OneWindow&) = delete;
    OneWindow& operator=(const OneWindow&) = delete;
};

} // namespace EngineWorker
