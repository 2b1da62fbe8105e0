// ModalGuard: keeps a window test that meets a modal window it did not expect
// from waiting for good. A modal window (a message box, a dialog run with
// exec(), the progress window waiting for Close) that stays the active modal
// window longer than the patience fails the test function under way, naming
// the window by its title and text, and is rejected, so that the wait it holds
// ends and the test goes on to its next function; one still there after a
// second patience ends the test executable, naming it again. One met outside
// every test function (as the test object or the application goes) is named
// and rejected too, and the executable ends with a failure.
//
// A test that expects a window answers it (a timer, a scripted step) long
// before the patience, so it needs nothing of this. The guard is built into
// every test executable (vigitrax_add_test) and starts with each QApplication;
// a process without one, as every logic test, has nothing to watch.
#pragma once

namespace ModalGuard {

// The patience unless set otherwise: far beyond the moment a test takes to
// answer a window it expects, far short of CTest's end of the test.
constexpr int DefaultPatienceMs = 10'000;

// Sets how long a modal window may wait before the test fails (the desktop
// lane waits longer for the program's answer to real keys).
void setPatience(int ms);

} // namespace ModalGuard
