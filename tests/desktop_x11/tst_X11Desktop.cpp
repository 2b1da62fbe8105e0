// How the test desktop tells a start that failed, so that a red desktop run
// reads as what happened: an X server that ends at once is told as ending,
// with how it ended, not as one too slow to tell its display. And what its
// server does with a key the lane sends: a tap, never repeated, however late
// the server comes to its release.
#include "X11Desktop.h"

#include <QScopeGuard>
#include <QStandardPaths>
#include <QTest>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <thread>

class tst_X11Desktop : public QObject {
    Q_OBJECT
private slots:
    void aServerThatEndsAtOnceIsToldAsEnding();
    void aKeyReleasedLateComesOnce();
};

void tst_X11Desktop::aServerThatEndsAtOnceIsToldAsEnding()
{
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
        QSKIP("Xvfb is not installed");
    if (QStandardPaths::findExecutable(QStringLiteral("openbox")).isEmpty())
        QSKIP("openbox is not installed");
    X11Desktop desktop;
    // An option Xvfb does not know: it says so and ends, at once.
    QCOMPARE(desktop.start({"-no-such-option"}), X11Desktop::Start::Failed);
    QCOMPARE(desktop.why(),
        QStringLiteral("Xvfb ended at once with exit code 1, before telling its display"));
}

// A loaded machine may leave the X server to come to a key's release only
// after its repeat delay: the key must still reach the window once, as the
// tap the lane sent, and not as a key held down and repeated (one Alt+F4 that
// closes the help and then the window below it).
void tst_X11Desktop::aKeyReleasedLateComesOnce()
{
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
        QSKIP("Xvfb is not installed");
    X11Desktop desktop;
    QCOMPARE(desktop.start(), X11Desktop::Start::Ready);
    Display* display = XOpenDisplay(nullptr);
    QVERIFY(display);
    const auto closeDisplay = qScopeGuard([display] { XCloseDisplay(display); });

    XKeyboardState keyboard {};
    XGetKeyboardControl(display, &keyboard);
    QCOMPARE(keyboard.global_auto_repeat, AutoRepeatModeOff);

    const Window window
        = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 100, 100, 0, 0, 0);
    XSelectInput(display, window, KeyPressMask | KeyReleaseMask | StructureNotifyMask);
    XMapWindow(display, window);
    XEvent event {};
    do
        XWindowEvent(display, window, StructureNotifyMask, &event);
    while (event.type != MapNotify);
    XSetInputFocus(display, window, RevertToPointerRoot, CurrentTime);
    const KeyCode key = XKeysymToKeycode(display, XK_space);
    XTestFakeKeyEvent(display, key, True, CurrentTime);
    XSync(display, False);
    // The release comes well after the server's repeat delay (660 ms).
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    XTestFakeKeyEvent(display, key, False, CurrentTime);
    XSync(display, False);

    // Every event the server made of the key is here once it has answered.
    int presses = 0;
    int releases = 0;
    while (XCheckWindowEvent(display, window, KeyPressMask | KeyReleaseMask, &event))
        (event.type == KeyPress ? presses : releases) += 1;
    QCOMPARE(presses, 1);
    QCOMPARE(releases, 1);
}

QTEST_GUILESS_MAIN(tst_X11Desktop)
#include "tst_X11Desktop.moc"
