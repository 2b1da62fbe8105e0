// StudyStepThread: a long step on the study's connection, run on a thread of
// its own while the calling thread (the window's) tells its progress and
// passes a stop on, so that the windows answer throughout.
//
// The step's thread has the connection to itself until it returns: the
// caller keeps the study object busy meanwhile, so that nothing the progress
// lets run reaches the study, and raises its progress signals itself, never
// inside SQLite. SQLite's progress handler counts the steps of its virtual
// machine in beats, which the caller turns into a share; a stop makes the
// handler interrupt the statement, and is also there for the step to look at
// between statements.
#pragma once

#include <QtGlobal>

#include <atomic>
#include <functional>

struct sqlite3;

namespace StudyStepThread {

struct Pace {
    int beatSteps = 1000; // SQLite's steps a beat; 0: no progress handler
    int tellMs = 50;      // how often the progress is told
    // Each beat waits until it was told (a test sees every beat where the
    // step is); tellMs is then not used.
    bool everyBeat = false;
};

// Runs work(stop) on a thread of its own and tell(beats) here every tellMs
// until it returns; tell answering false sets stop. True when the step ran
// without being stopped. Something thrown by tell stops the step and is
// thrown again once the thread has returned; something thrown by work is
// thrown again unless the step was stopped.
[[nodiscard]] bool Run(sqlite3* study, const Pace& pace,
    const std::function<void(const std::atomic<bool>& stop)>& work,
    const std::function<bool(qint64 beats)>& tell);

} // namespace StudyStepThread
