// X11Desktop: a real window system for the tests that need one: an X server of
// their own (Xvfb, on the first free display) with a window manager (openbox),
// the xcb platform, and key presses and clicks sent as the user's, through the
// X server's test extension (XTest). What the window system does with them
// (which window is active, where the focus goes when a window closes, the menu
// bar's keyboard mode) is then the real one, which the offscreen platform the
// other tests run on does not have.
//
// A test executable starts the desktop before its QApplication with
// VIGITRAX_X11_TEST_MAIN; where no X server can start (no Xvfb, no openbox, no
// test extension) it prints why and ends with SkipExitCode, which CTest counts
// as skipped.
#pragma once

#include <QKeySequence>
#include <QPoint>
#include <QString>
#include <QTest>

#include <sys/types.h>

class QWidget;

class X11Desktop {
public:
    // The exit code of an executable that could not start its desktop.
    static constexpr int SkipExitCode = 77;

    X11Desktop() = default;
    // Stops the window manager and the server.
    ~X11Desktop();
    X11Desktop(const X11Desktop&) = delete;
    X11Desktop& operator=(const X11Desktop&) = delete;

    // Starts the server and the window manager, waits until the manager has
    // taken the screen, and points DISPLAY and QT_QPA_PLATFORM at them. False,
    // with why(), when either cannot start.
    bool start();
    QString why() const { return reason; }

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
// Moves the pointer to a point of a widget (its centre by default) and clicks.
void click(QWidget* widget, QPoint at = QPoint(-1, -1), Qt::MouseButton button = Qt::LeftButton);
// The halves of a click, for a click held as long as a user's.
void press(QWidget* widget, QPoint at = QPoint(-1, -1), Qt::MouseButton button = Qt::LeftButton);
void release(Qt::MouseButton button = Qt::LeftButton);
// Waits until the server has handled what was sent.
void sync();

} // namespace XInput

template <typename TestObject> int X11Desktop::run(int argc, char** argv)
{
    X11Desktop desktop;
    if (!desktop.start()) {
        qInfo("SKIP: no X server with a window manager can start here: %s",
            qPrintable(desktop.why()));
        return SkipExitCode;
    }
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestObject test;
    return QTest::qExec(&test, argc, argv);
}

#define VIGITRAX_X11_TEST_MAIN(TestObject)                                                         \
    int main(int argc, char* argv[])                                                               \
    {                                                                                              \
        return X11Desktop::run<TestObject>(argc, argv);                                            \
    }
