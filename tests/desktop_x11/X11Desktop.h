// X11Desktop: a real window system for the tests that need one: an X server of
// their own (Xvfb, on the first free display) with a window manager (openbox),
// the xcb platform, and key presses and clicks sent as the user's, through the
// X server's test extension (XTest). What the window system does with them
// (which window is active, where the focus goes when a window closes, the menu
// bar's keyboard mode) is then the real one, which the offscreen platform the
// other tests run on does not have.
//
// A test executable starts the desktop before its QApplication with
// VIGITRAX_X11_TEST_MAIN. Only where Xvfb is not installed, so that no X server
// can start at all, it says so and ends with SkipExitCode, which CTest counts as
// skipped. Where Xvfb is installed (./setup.sh installs it with openbox), a
// desktop that does not start is a failure, named as such: a lane that
// silently skips would pass without testing anything.
#pragma once

#include "DesktopPatience.h"
#include "ModalGuard.h"

#include <QKeySequence>
#include <QList>
#include <QPoint>
#include <QString>
#include <QTest>

#include <cstdlib>
#include <string>
#include <sys/types.h>
#include <vector>

class QWidget;

class X11Desktop {
public:
    // The exit code of an executable where no X server can start.
    static constexpr int SkipExitCode = 77;

    enum class Start {
        Ready,    // the server and the window manager run, ready for windows
        NoServer, // no X server can start here
        Failed,   // one could, but the desktop did not start
    };

    X11Desktop() = default;
    // Stops the window manager and the server.
    ~X11Desktop();
    X11Desktop(const X11Desktop&) = delete;
    X11Desktop& operator=(const X11Desktop&) = delete;

    // Starts the server (with serverOptions after the lane's own) and the
    // window manager, waits until the manager has finished starting, and
    // points DISPLAY and QT_QPA_PLATFORM at them; when not Ready, why() tells
    // why. Each step waits the lane's patience (DesktopPatience).
    Start start(const std::vector<std::string>& serverOptions = {});
    QString why() const { return reason; }
    // The window manager of the desktop this process started, or 0: for a
    // test that holds it still to show what a click meets meanwhile.
    static pid_t windowManager();
    // Kills the X server (SIGKILL) as a desktop that dies does, and waits for
    // its end: its clients find their connection broken. This process's own
    // connection is dropped without a word to the server (a word to a dead
    // server ends the process), so a process that kills it runs no windows of
    // its own on it. The window manager is stopped too.
    void killServer();

    // Runs a test object on a started desktop, as QTEST_MAIN does.
    template <typename TestObject> static int run(int argc, char** argv);

private:
    void stop();

    pid_t server = 0;
    pid_t manager = 0;
    QString reason;
};

// Input as the user makes it: sent to the X server, which hands it to the
// window that has the focus (or lies under the pointer), as it does the user's.
namespace XInput {

// Presses and releases the first key of keys, holding its modifiers (Ctrl,
// Alt, Shift) meanwhile.
void key(const QKeySequence& keys);
// Moves the pointer to a point of a widget (its centre by default) and clicks,
// and returns once the program has had both halves of the click.
void click(QWidget* widget, QPoint at = QPoint(-1, -1), Qt::MouseButton button = Qt::LeftButton);
// The halves of a click, for a click held as long as a user's. The press
// waits, as a user does, until the pointer is over the widget's own window,
// not over the frame of a window that has just closed.
void press(QWidget* widget, QPoint at = QPoint(-1, -1), Qt::MouseButton button = Qt::LeftButton);
void release(Qt::MouseButton button = Qt::LeftButton);
// True when a key sent now reaches window (a top-level window): the X server
// sends the keys to it, or to another of the program's windows while Qt, which
// hands the keys it gets to the window it takes as focused, takes it as such.
bool keysReach(const QWidget* window);
// True when window (a top-level window) has the keys and the program knows
// it: the X server sends them to it, and the program has been told so. The
// program answers a focus move of its own (Qt hands the keys that reach a
// window a modal one blocks back to the modal window); once it has been told
// where the keys are, those answers have gone to the window manager, and
// what the user does next comes after them, as it does on a real desktop.
bool hasKeys(const QWidget* window);
// Where the keys and the program's windows are, for a message: the X focus,
// what the program was last told of it, its active window and the windows it
// shows.
QString state();
// Watches what the program is told about the keys, for hasKeys(): once, as
// the application starts.
void watchFocus();
// Waits until the server has handled what was sent.
void sync();

// Another program's windows, for a test with two programs on the desktop,
// by their X window ids.
using XWindow = unsigned long;
// The window that has the keyboard focus (0 for none).
XWindow focused();
// True when window is ancestor or lies inside it.
bool inside(XWindow window, XWindow ancestor);
// The shown top-level windows of the process pid, as the window manager lists
// them, the largest first.
QList<XWindow> windowsOf(qint64 pid);
// The process that shows window (0 when none tells).
qint64 processOf(XWindow window);
// Moves the X focus to window, as a window manager that hands the keys
// elsewhere does.
void setFocus(XWindow window);
// True while the window manager holds window in a frame of its own.
bool framed(XWindow window);
// Brings window in front with the keys, as the user does through the
// desktop's taskbar, and waits until its program has them (the window
// manager hands them to a dialog that window waits for); false when it never
// does.
bool turnTo(XWindow window);
// True when the window upper is shown above the window lower.
bool above(XWindow upper, XWindow lower);

} // namespace XInput

template <typename TestObject> int X11Desktop::run(int argc, char** argv)
{
    X11Desktop desktop;
    switch (desktop.start()) {
    case Start::Ready:
        break;
    case Start::NoServer:
        qInfo("SKIP: %s", qPrintable(desktop.why()));
        return SkipExitCode;
    case Start::Failed:
        qCritical("FAIL! The test desktop did not start: %s", qPrintable(desktop.why()));
        return EXIT_FAILURE;
    }
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    // A window here may wait through a few steps, each of which waits for the
    // program's answer up to the lane's patience, and the steps close what they
    // left open after one patience: the guard only stands behind them.
    ModalGuard::setPatience(3 * DesktopPatience::ms());
    XInput::watchFocus();
    TestObject test;
    return QTest::qExec(&test, argc, argv);
}

#define VIGITRAX_X11_TEST_MAIN(TestObject)                                                         \
    int main(int argc, char* argv[])                                                               \
    {                                                                                              \
        return X11Desktop::run<TestObject>(argc, argv);                                            \
    }
