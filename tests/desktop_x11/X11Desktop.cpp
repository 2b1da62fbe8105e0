// X11Desktop: Xvfb, openbox and XTest for the desktop tests.
#include "X11Desktop.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int StartTimeoutMs = 15000;

// The desktop's own connection, for the test extension's input.
Display*& connection()
{
    static Display* display = nullptr;
    return display;
}

// Starts a program whose output goes nowhere; it ends with this process. The
// descriptor keep (or -1) stays open in it.
pid_t spawn(const std::vector<std::string>& arguments, int keep = -1)
{
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    const int nowhere = open("/dev/null", O_RDWR);
    dup2(nowhere, STDIN_FILENO);
    dup2(nowhere, STDOUT_FILENO);
    dup2(nowhere, STDERR_FILENO);
    for (int fd = 3; fd < 1024; ++fd)
        if (fd != keep)
            close(fd);
    std::vector<char*> argv;
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
}

// The display number Xvfb writes to the descriptor once it listens, or -1.
int readDisplayNumber(int fd)
{
    char text[16] = {};
    for (std::size_t length = 0; length + 1 < sizeof text;) {
        pollfd p {fd, POLLIN, 0};
        if (poll(&p, 1, StartTimeoutMs) <= 0)
            return -1;
        char c = 0;
        if (read(fd, &c, 1) != 1)
            return -1;
        if (c == '\n')
            return length > 0 ? std::atoi(text) : -1;
        text[length++] = c;
    }
    return -1;
}

// The window manager has taken the screen once it names its check window on
// the root window.
bool managerRunning(Display* display)
{
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False,
        XA_WINDOW, &type, &format, &count, &after, &data);
    const bool found = status == Success && type == XA_WINDOW && count == 1;
    if (data)
        XFree(data);
    return found;
}

KeySym keySymOf(Qt::Key key)
{
    switch (key) {
    case Qt::Key_Escape:
        return XK_Escape;
    case Qt::Key_Tab:
        return XK_Tab;
    case Qt::Key_Backspace:
        return XK_BackSpace;
    case Qt::Key_Return:
        return XK_Return;
    case Qt::Key_Enter:
        return XK_KP_Enter;
    case Qt::Key_Delete:
        return XK_Delete;
    case Qt::Key_Home:
        return XK_Home;
    case Qt::Key_End:
        return XK_End;
    case Qt::Key_Left:
        return XK_Left;
    case Qt::Key_Up:
        return XK_Up;
    case Qt::Key_Right:
        return XK_Right;
    case Qt::Key_Down:
        return XK_Down;
    case Qt::Key_PageUp:
        return XK_Page_Up;
    case Qt::Key_PageDown:
        return XK_Page_Down;
    case Qt::Key_Space:
        return XK_space;
    case Qt::Key_Alt:
        return XK_Alt_L;
    case Qt::Key_Control:
        return XK_Control_L;
    case Qt::Key_Shift:
        return XK_Shift_L;
    case Qt::Key_Slash:
        return XK_slash;
    case Qt::Key_Minus:
        return XK_minus;
    case Qt::Key_Period:
        return XK_period;
    default:
        break;
    }
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12)
        return XK_F1 + (key - Qt::Key_F1);
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return XK_a + (key - Qt::Key_A);
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return XK_0 + (key - Qt::Key_0);
    return NoSymbol;
}

void send(KeySym symbol, bool down)
{
    Display* display = connection();
    const KeyCode code = XKeysymToKeycode(display, symbol);
    if (code == 0)
        qFatal("The desktop's keyboard has no key for the X key symbol %lx", symbol);
    XTestFakeKeyEvent(display, code, down ? True : False, CurrentTime);
}

unsigned int buttonNumber(Qt::MouseButton button)
{
    return button == Qt::RightButton ? 3 : button == Qt::MiddleButton ? 2 : 1;
}

// Watches for the end of a click anywhere in the program.
class ReleaseSeen : public QObject {
public:
    bool released = false;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonRelease
            || event->type() == QEvent::NonClientAreaMouseButtonRelease)
            released = true;
        return false;
    }
};

} // namespace

bool X11Desktop::start()
{
    int fds[2];
    if (pipe(fds) != 0) {
        reason = QStringLiteral("no pipe for the X server's display number");
        return false;
    }
    server = spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x1024x24",
                       "-dpi", "96", "-nolisten", "tcp"},
        fds[1]);
    close(fds[1]);
    const int number = readDisplayNumber(fds[0]);
    close(fds[0]);
    if (number < 0) {
        reason = QStringLiteral("Xvfb did not start (is the package xvfb installed?)");
        stop();
        return false;
    }
    const QByteArray name = QByteArrayLiteral(":") + QByteArray::number(number);
    Display* display = XOpenDisplay(name.constData());
    if (!display) {
        reason = QStringLiteral("Xvfb started but its display %1 cannot be opened")
                     .arg(QString::fromLatin1(name));
        stop();
        return false;
    }
    connection() = display;
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display, &event, &error, &major, &minor)) {
        reason = QStringLiteral("the X server has no XTest extension");
        stop();
        return false;
    }
    setenv("DISPLAY", name.constData(), 1);
    manager = spawn({"openbox", "--sm-disable"});
    bool running = false;
    for (int waited = 0; waited < StartTimeoutMs && !running; waited += 20) {
        running = managerRunning(display);
        if (!running)
            usleep(20 * 1000);
    }
    if (!running) {
        reason
            = QStringLiteral("openbox did not take the screen (is the package openbox installed?)");
        stop();
        return false;
    }
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    return true;
}

X11Desktop::~X11Desktop()
{
    stop();
}

void X11Desktop::stop()
{
    if (connection()) {
        XCloseDisplay(connection());
        connection() = nullptr;
    }
    for (pid_t* pid : {&manager, &server}) {
        if (*pid <= 0)
            continue;
        kill(*pid, SIGTERM);
        waitpid(*pid, nullptr, 0);
        *pid = 0;
    }
}

namespace XInput {

namespace {

// The window manager hands the keyboard on in steps (the window that closed
// loses it, the next one gets it): a key sent in between reaches no window. A
// key waits until the X focus is on the window the program takes as active.
void waitForKeyboard()
{
    const bool settled = QTest::qWaitFor([] {
        if (QApplication::activePopupWidget())
            return true;
        QWidget* active = QApplication::activeWindow();
        if (!active)
            return false;
        ::Window focus = 0;
        int revert = 0;
        XGetInputFocus(connection(), &focus, &revert);
        return focus == active->winId();
    });
    if (!settled)
        qWarning("The X focus is not on the program's active window");
}

} // namespace

void key(const QKeySequence& keys)
{
    waitForKeyboard();
    const QKeyCombination combination = keys[0];
    const Qt::KeyboardModifiers modifiers = combination.keyboardModifiers();
    QList<KeySym> held;
    if (modifiers & Qt::ControlModifier)
        held << XK_Control_L;
    if (modifiers & Qt::AltModifier)
        held << XK_Alt_L;
    if (modifiers & Qt::ShiftModifier)
        held << XK_Shift_L;
    const KeySym symbol = keySymOf(combination.key());
    if (symbol == NoSymbol)
        qFatal("No X key symbol for the key %s", qPrintable(keys.toString()));
    for (KeySym m : held)
        send(m, true);
    send(symbol, true);
    send(symbol, false);
    for (qsizetype i = held.size() - 1; i >= 0; --i)
        send(held.at(i), false);
    sync();
}

void press(QWidget* widget, QPoint at, Qt::MouseButton button)
{
    if (at == QPoint(-1, -1))
        at = widget->rect().center();
    const QPoint global = widget->mapToGlobal(at);
    XTestFakeMotionEvent(connection(), -1, global.x(), global.y(), CurrentTime);
    XTestFakeButtonEvent(connection(), buttonNumber(button), True, CurrentTime);
    sync();
}

void release(Qt::MouseButton button)
{
    XTestFakeButtonEvent(connection(), buttonNumber(button), False, CurrentTime);
    sync();
}

void click(QWidget* widget, QPoint at, Qt::MouseButton button)
{
    // The window manager may hold a click until it has looked at it (openbox
    // does, for its own mouse bindings), while keys pass at once: a key sent
    // next would come first. The click returns once the program has it.
    ReleaseSeen seen;
    qApp->installEventFilter(&seen);
    press(widget, at, button);
    release(button);
    if (!QTest::qWaitFor([&seen] { return seen.released; }))
        qWarning("The program did not receive the click");
    qApp->removeEventFilter(&seen);
}

void sync()
{
    XSync(connection(), False);
}

} // namespace XInput
