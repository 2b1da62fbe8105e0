// StudyStepThread: a long step on the study beside the window's thread.
#include "studydb/StudyStepThread.h"

#include <QDeadlineTimer>
#include <QScopeGuard>
#include <QSemaphore>
#include <QThread>

#include <exception>
#include <memory>
#include <sqlite3.h>

namespace StudyStepThread {

namespace {

// Shared by the progress handler on the step's thread and the loop in Run; with everyBeat the two
// semaphores pair each beat with one telling.
struct Beats {
    std::atomic<qint64> counted {0}; // beats so far
    std::atomic<bool> stop {false};  // set to stop the step
    bool everyBeat = false;
    QSemaphore beat;  // a beat waits to be told (everyBeat)
    QSemaphore shown; // it was told
};

// SQLite calls this on the step's thread every beatSteps steps; a nonzero return interrupts the
// statement. Once stop is set it no longer waits on shown, so a stopped step can always finish.
int onBeat(void* context)
{
    auto* beats = static_cast<Beats*>(context);
    beats->counted.fetch_add(1, std::memory_order_relaxed);
    if (beats->everyBeat && !beats->stop.load(std::memory_order_relaxed)) {
        beats->beat.release();
        beats->shown.acquire();
    }
    return beats->stop.load(std::memory_order_relaxed) ? 1 : 0;
}

} // namespace

bool Run(sqlite3* study, const Pace& pace,
    const std::function<void(const std::atomic<bool>& stop)>& work,
    const std::function<bool(qint64 beats)>& tell)
{
    Beats beats;
    // Without a handler no beat would ever release beat, and the loop would wait on it forever.
    beats.everyBeat = pace.everyBeat && pace.beatSteps > 0;
    if (pace.beatSteps > 0)
        sqlite3_progress_handler(study, pace.beatSteps, &onBeat, &beats);
    // Removes the handler before beats goes out of scope, also when an exception is thrown on.
    const auto removeHandler = qScopeGuard([study, &pace] {
        if (pace.beatSteps > 0)
            sqlite3_progress_handler(study, 0, nullptr, nullptr);
    });

    std::exception_ptr failed;
    // An exception leaving the thread's function would end the program, so it is kept for Run to
    // throw.
    std::unique_ptr<QThread> step(QThread::create([&work, &beats, &failed] {
        try {
            work(beats.stop);
        } catch (...) {
            failed = std::current_exception();
        }
    }));
    std::exception_ptr escaped;
    // After tell answers false or throws, it is not called again.
    const auto told = [&] {
        if (escaped || beats.stop.load(std::memory_order_relaxed))
            return;
        try {
            if (!tell(beats.counted.load(std::memory_order_relaxed)))
                beats.stop.store(true, std::memory_order_relaxed);
        } catch (...) {
            escaped = std::current_exception();
            beats.stop.store(true, std::memory_order_relaxed);
        }
    };
    step->start();
    constexpr int EveryBeatPollMs = 5;
    // A zero deadline only polls; otherwise tell runs about every tellMs, 50 by default.
    while (!step->wait(QDeadlineTimer(beats.everyBeat ? 0 : pace.tellMs))) {
        if (!beats.everyBeat) {
            told();
        } else if (beats.beat.tryAcquire(1, EveryBeatPollMs)) {
            told();
            beats.shown.release();
        }
    }
    if (escaped)
        std::rethrow_exception(escaped);
    // A stop that came as the step ended stops it all the same.
    if (beats.stop.load(std::memory_order_relaxed))
        return false;
    if (failed)
        std::rethrow_exception(failed);
    return true;
}

} // namespace StudyStepThread
