// X11Desktop: Xvfb, openbox and XTest for the desktop tests.
#include "X11Desktop.h"

#include "DesktopPatience.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QElapsedTimer>
#include <QSet>
#include <QStandardPaths>
#include <QStringList>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The window manager of the desktop started last in this process.
pid_t startedManager = 0;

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
    // The signals this process waits for are the program's to take.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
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

// What came of reading the server's display number.
enum class Told {
    Line,  // a line came
    Ended, // the writer closed its end (it ended) before a whole line
    Late,  // nothing more came within the lane's patience
};

// Reads the first line written to the descriptor fd (without its end) into line.
Told readLine(int fd, std::string& line)
{
    for (;;) {
        pollfd p {fd, POLLIN, 0};
        const int ready = poll(&p, 1, DesktopPatience::ms());
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return Told::Late;
        char c = 0;
        const ssize_t got = read(fd, &c, 1);
        if (got < 0 && errno == EINTR)
            continue;
        if (got != 1)
            return Told::Ended;
        if (c == '\n')
            return Told::Line;
        line += c;
    }
}

// How the child process pid ended, for a message ("with exit code 1", "by
// signal 9"), once it has; nullopt when it still runs after the lane's
// patience.
std::optional<QString> howEnded(pid_t pid)
{
    int status = 0;
    for (int waited = 0; waitpid(pid, &status, WNOHANG) == 0; waited += 20) {
        if (waited >= DesktopPatience::ms())
            return std::nullopt;
        usleep(20000);
    }
    if (WIFEXITED(status))
        return QStringLiteral("with exit code %1").arg(WEXITSTATUS(status));
    if (WIFSIGNALED(status))
        return QStringLiteral("by signal %1").arg(WTERMSIG(status));
    return QString();
}

// True when the program is on the search path.
bool installed(const char* program)
{
    return !QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty();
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

// Watches for a whole click anywhere in the program: its press, then its
// release. A release alone is no click: its press went to another window.
class ClickSeen : public QObject {
public:
    bool pressed = false;
    bool whole = false;
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::NonClientAreaMouseButtonPress:
        case QEvent::NonClientAreaMouseButtonDblClick:
            pressed = true;
            break;
        case QEvent::MouseButtonRelease:
        case QEvent::NonClientAreaMouseButtonRelease:
            whole = whole || pressed;
            break;
        default:
            break;
        }
        return false;
    }
};

// The window of the program that, as the program was last told, has the
// keys: its X events pass here before the program handles them. For a
// message, it also keeps what the program was told lately of the keys and the
// pointer, and which window it took as active.
class FocusTold : public QAbstractNativeEventFilter {
public:
    xcb_window_t window = XCB_WINDOW_NONE;
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        const int kind = event->response_type & ~0x80;
        switch (kind) {
        case XCB_FOCUS_IN:
        case XCB_FOCUS_OUT: {
            const auto* focus = reinterpret_cast<const xcb_focus_in_event_t*>(event);
            const bool in = kind == XCB_FOCUS_IN;
            note(QStringLiteral("Focus%1 %2 (mode %3, detail %4)")
                     .arg(in ? "In" : "Out", windowName(focus->event))
                     .arg(focus->mode)
                     .arg(focus->detail));
            // Sent only because the pointer is over the window: the keys are elsewhere.
            if (focus->detail == XCB_NOTIFY_DETAIL_POINTER)
                break;
            if (in)
                window = focus->event;
            else if (focus->event == window)
                window = XCB_WINDOW_NONE;
            break;
        }
        case XCB_ENTER_NOTIFY:
        case XCB_LEAVE_NOTIFY: {
            const auto* crossing = reinterpret_cast<const xcb_enter_notify_event_t*>(event);
            note(QStringLiteral("%1 %2 (mode %3, detail %4)")
                     .arg(kind == XCB_ENTER_NOTIFY ? "Enter" : "Leave", windowName(crossing->event))
                     .arg(crossing->mode)
                     .arg(crossing->detail));
            break;
        }
        case XCB_BUTTON_PRESS:
        case XCB_BUTTON_RELEASE: {
            const auto* button = reinterpret_cast<const xcb_button_press_event_t*>(event);
            note(QStringLiteral("Button%1 %2")
                     .arg(kind == XCB_BUTTON_PRESS ? "Press" : "Release",
                         windowName(button->event)));
            break;
        }
        // Whether a window is on the screen, and in the window manager's frame.
        case XCB_MAP_NOTIFY: {
            const auto* map = reinterpret_cast<const xcb_map_notify_event_t*>(event);
            note(QStringLiteral("MapNotify %1").arg(windowName(map->window)));
            exposed.remove(map->window);
            break;
        }
        case XCB_UNMAP_NOTIFY: {
            const auto* unmap = reinterpret_cast<const xcb_unmap_notify_event_t*>(event);
            note(QStringLiteral("UnmapNotify %1").arg(windowName(unmap->window)));
            break;
        }
        case XCB_REPARENT_NOTIFY: {
            const auto* reparent = reinterpret_cast<const xcb_reparent_notify_event_t*>(event);
            note(QStringLiteral("ReparentNotify %1 into %2")
                     .arg(windowName(reparent->window), QString::number(reparent->parent, 16)));
            break;
        }
        case XCB_EXPOSE: {
            // Its first after it was mapped: it is on the screen.
            const auto* expose = reinterpret_cast<const xcb_expose_event_t*>(event);
            if (!exposed.contains(expose->window)) {
                exposed.insert(expose->window);
                note(QStringLiteral("Expose %1").arg(windowName(expose->window)));
            }
            break;
        }
        default:
            break;
        }
        return false;
    }
    // Notes what the program was told, with when, keeping the last few.
    void note(const QString& what)
    {
        if (!clock.isValid())
            clock.start();
        lately << QStringLiteral("%1 ms %2").arg(clock.elapsed()).arg(what);
        if (lately.size() > 40)
            lately.removeFirst();
    }
    // An X window, and the object name of the program's window it is.
    static QString windowName(WId x)
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->internalWinId() == x)
                return QStringLiteral("%1 %2").arg(QString::number(x, 16),
                    w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                              : w->objectName());
        return QString::number(x, 16);
    }
    QStringList lately;

private:
    QElapsedTimer clock;
    QSet<xcb_window_t> exposed;
};

FocusTold& focusTold()
{
    static FocusTold told;
    return told;
}

} // namespace

X11Desktop::Start X11Desktop::start(const std::vector<std::string>& serverOptions)
{
    if (!installed("Xvfb")) {
        reason = QStringLiteral("Xvfb is not installed, so no X server can start here");
        return Start::NoServer;
    }
    if (!installed("openbox")) {
        reason = QStringLiteral("Xvfb is installed but openbox is not (./setup.sh installs both)");
        return Start::Failed;
    }
    int fds[2];
    if (pipe(fds) != 0) {
        reason = QStringLiteral("no pipe for the X server's display number");
        return Start::Failed;
    }
    std::vector<std::string> arguments = {"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen",
        "0", "1280x1024x24", "-dpi", "96", "-nolisten", "tcp"};
    arguments.insert(arguments.end(), serverOptions.begin(), serverOptions.end());
    server = spawn(arguments, fds[1]);
    close(fds[1]);
    std::string number;
    const Told told = readLine(fds[0], number);
    close(fds[0]);
    if (told == Told::Ended) {
        // The server holds the pipe's only writing end: it ended before
        // telling its display (its options, its display or its screen
        // refused), or closed the pipe unused.
        if (const std::optional<QString> how = howEnded(server)) {
            server = 0;
            reason = QStringLiteral("Xvfb ended at once %1, before telling its display").arg(*how);
        } else {
            reason
                = QStringLiteral("Xvfb closed the pipe for its display number without telling it");
        }
        stop();
        return Start::Failed;
    }
    if (told == Told::Late || number.empty()) {
        reason = QStringLiteral("Xvfb did not tell its display within %1 s "
                                "(VIGITRAX_DESKTOP_PATIENCE sets how long)")
                     .arg(DesktopPatience::ms() / 1000);
        stop();
        return Start::Failed;
    }
    const QByteArray name = QByteArrayLiteral(":") + QByteArray::fromStdString(number);
    Display* display = XOpenDisplay(name.constData());
    if (!display) {
        reason = QStringLiteral("Xvfb started but its display %1 cannot be opened")
                     .arg(QString::fromLatin1(name));
        stop();
        return Start::Failed;
    }
    connection() = display;
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display, &event, &error, &major, &minor)) {
        reason = QStringLiteral("the X server has no XTest extension");
        stop();
        return Start::Failed;
    }
    // A key the lane sends is a tap: pressed and released at once. An X
    // server left behind on a loaded machine may come to the release only
    // after its repeat delay (660 ms), and would then repeat the key meanwhile,
    // as for a key held down: one Alt+F4 would close two windows. The lane's
    // keys never repeat.
    XAutoRepeatOff(display);
    XSync(display, False);
    setenv("DISPLAY", name.constData(), 1);
    // openbox names its check window on the screen as soon as it has taken
    // it, but a window mapped while it still sets itself up may never be
    // managed: it stays unmapped, and never becomes active. The command it
    // runs once it has started (its --startup) signals this process; the end
    // of openbox or of the server does too.
    sigset_t awaited, before;
    sigemptyset(&awaited);
    sigaddset(&awaited, SIGUSR1);
    sigaddset(&awaited, SIGCHLD);
    sigprocmask(SIG_BLOCK, &awaited, &before);
    manager = spawn({"openbox", "--sm-disable", "--startup",
        "sh -c 'kill -USR1 " + std::to_string(getpid()) + "'"});
    const timespec limit {DesktopPatience::ms() / 1000, 0};
    int got = -1;
    do
        got = sigtimedwait(&awaited, nullptr, &limit);
    while (got < 0 && errno == EINTR);
    // A signal of a start that is over comes to nothing.
    std::signal(SIGUSR1, SIG_IGN);
    sigprocmask(SIG_SETMASK, &before, nullptr);
    if (got != SIGUSR1) {
        reason = got == SIGCHLD ? QStringLiteral("openbox or Xvfb ended while openbox started")
                                : QStringLiteral("openbox did not finish starting within %1 s "
                                                 "(VIGITRAX_DESKTOP_PATIENCE sets how long)")
                                      .arg(DesktopPatience::ms() / 1000);
        stop();
        return Start::Failed;
    }
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    startedManager = manager;
    return Start::Ready;
}

pid_t X11Desktop::windowManager()
{
    return startedManager;
}

void X11Desktop::killServer()
{
    // Left open: Xlib would write to the dead server as it closes, and end
    // this process at the failure.
    connection() = nullptr;
    if (server > 0) {
        kill(server, SIGKILL);
        waitpid(server, nullptr, 0);
        server = 0;
    }
    stop();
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
    if (manager == startedManager)
        startedManager = 0;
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

// True when the X server sends the keys to window (a top-level window), as the
// window manager has given it the focus.
bool hasKeyboard(const QWidget* window)
{
    ::Window focus = 0;
    int revert = 0;
    XGetInputFocus(connection(), &focus, &revert);
    return window && focus == window->winId();
}

// A window for a message: its object name and title.
QString nameOf(const QWidget* w)
{
    if (!w)
        return QStringLiteral("no window");
    return QStringLiteral("%1 \"%2\"")
        .arg(w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                       : w->objectName(),
            w->window()->windowTitle());
}

// The window manager hands the keyboard on in steps (the window that closed
// loses it, the next one gets it): a key sent in between reaches no window. A
// key waits until the X focus is on the window the program takes as active.
void waitForKeyboard(const QKeySequence& keys)
{
    const bool settled = DesktopPatience::wait([] {
        if (QApplication::activePopupWidget())
            return true;
        return hasKeyboard(QApplication::activeWindow());
    });
    if (!settled) {
        ::Window focus = 0;
        int revert = 0;
        XGetInputFocus(connection(), &focus, &revert);
        qWarning("%s; the key is sent all the same",
            DesktopPatience::gaveUp(QStringLiteral("the X focus on the program's active window "
                                                   "(%1) before the key %2; it is on X window %3")
                                        .arg(nameOf(QApplication::activeWindow()), keys.toString(),
                                            QString::number(focus, 16)))
                .constData());
    }
}

// The deepest X window under the pointer, which the server hands a press to
// (unless a window grabs the pointer), and where the pointer is.
::Window underPointer(QPoint& where)
{
    Display* display = connection();
    ::Window window = DefaultRootWindow(display);
    for (;;) {
        ::Window root = 0, child = 0;
        int rootX = 0, rootY = 0, x = 0, y = 0;
        unsigned int buttons = 0;
        if (!XQueryPointer(display, window, &root, &child, &rootX, &rootY, &x, &y, &buttons))
            return 0;
        where = QPoint(rootX, rootY);
        if (child == None)
            return window;
        window = child;
    }
}

// The window's parent and the screen's root window; false when the server no
// longer knows the window.
bool parentOf(::Window window, ::Window& parent, ::Window& root)
{
    ::Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(connection(), window, &root, &parent, &children, &count))
        return false;
    if (children)
        XFree(children);
    return true;
}

// True when window is ancestor or lies inside it.
bool within(::Window window, ::Window ancestor)
{
    while (window != 0) {
        if (window == ancestor)
            return true;
        ::Window root = 0, parent = 0;
        if (!parentOf(window, parent, root))
            return false;
        if (window == root)
            return false;
        window = parent;
    }
    return false;
}

// Waits until the window manager has handled all the program has asked of the
// X server so far: false when it does not within the lane's patience. A window
// the program shows and hides at once is framed by the manager only when it
// comes to the request, and a loaded manager may come to it after the program
// has closed the window: its frame then shows for a moment where the pointer
// is, and takes a click meant for the window below. A person's click comes
// long after; the lane's click waits for the manager to catch up. The manager
// handles the X server's messages in turn, so once it has answered a request
// sent after the program's, it has handled those too: the request is for the
// frame extents of a window it does not manage, which it answers by setting a
// property on that window.
bool managerCaughtUp()
{
    // The program's requests first reach the X server.
    if (auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>()) {
        xcb_connection_t* program = x11->connection();
        free(xcb_get_input_focus_reply(program, xcb_get_input_focus(program), nullptr));
    }
    Display* display = connection();
    const Atom extents = XInternAtom(display, "_NET_FRAME_EXTENTS", False);
    static const ::Window probe = [display] {
        XSetWindowAttributes attributes {};
        attributes.override_redirect = False;
        attributes.event_mask = PropertyChangeMask;
        return XCreateWindow(display, DefaultRootWindow(display), -100, -100, 1, 1, 0,
            CopyFromParent, InputOnly, CopyFromParent, CWEventMask, &attributes);
    }();
    XEvent request {};
    request.xclient.type = ClientMessage;
    request.xclient.window = probe;
    request.xclient.message_type = XInternAtom(display, "_NET_REQUEST_FRAME_EXTENTS", False);
    request.xclient.format = 32;
    XSendEvent(display, DefaultRootWindow(display), False,
        SubstructureRedirectMask | SubstructureNotifyMask, &request);
    XSync(display, False);
    return DesktopPatience::wait([&] {
        XEvent event;
        while (XCheckTypedWindowEvent(display, probe, PropertyNotify, &event))
            if (event.xproperty.atom == extents && event.xproperty.state == PropertyNewValue)
                return true;
        return false;
    });
}

// Moves the pointer to the point (on the screen) that point() gives and
// waits, as a user's eye does, until the pointer is over target's own window:
// false when it never is. A window that has just hidden keeps its window
// manager's frame on the screen a moment longer, and the manager drops a
// press that lands on a frame it is tearing down.
bool pointOver(::Window target, const std::function<QPoint()>& point)
{
    return DesktopPatience::wait([&] {
        const QPoint global = point();
        QPoint where;
        const ::Window deepest = underPointer(where);
        if (where != global) {
            XTestFakeMotionEvent(connection(), -1, global.x(), global.y(), CurrentTime);
            sync();
            return false;
        }
        return within(deepest, target);
    });
}

// The same for the point at of widget, and a wait that gives up says so.
void pointAt(QWidget* widget, QPoint at)
{
    if (pointOver(widget->window()->winId(), [&] { return widget->mapToGlobal(at); }))
        return;
    const QPoint global = widget->mapToGlobal(at);
    QPoint where;
    const ::Window deepest = underPointer(where);
    qWarning("%s; the button is pressed all the same",
        DesktopPatience::gaveUp(
            QStringLiteral(
                "the pointer to be over %1 at (%2, %3); it is at (%4, %5) over X window %6")
                .arg(nameOf(widget))
                .arg(global.x())
                .arg(global.y())
                .arg(where.x())
                .arg(where.y())
                .arg(QString::number(deepest, 16)))
            .constData());
}

// One property of window, as a list of 32-bit items (which Xlib hands over
// as longs).
QList<unsigned long> property(::Window window, const char* name, Atom type)
{
    Display* display = connection();
    QList<unsigned long> items;
    Atom got = 0;
    int format = 0;
    unsigned long count = 0, left = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 4096, False, type,
            &got, &format, &count, &left, &data)
            == Success
        && data) {
        if (format == 32) {
            const auto* values = reinterpret_cast<const unsigned long*>(data);
            items = QList<unsigned long>(values, values + count);
        }
        XFree(data);
    }
    return items;
}

// The window that holds window among the screen's top-level windows (its
// window manager's frame), or 0.
::Window topOf(::Window window)
{
    for (;;) {
        ::Window root = 0, parent = 0;
        if (!parentOf(window, parent, root))
            return 0;
        if (parent == root)
            return window;
        if (window == root)
            return 0;
        window = parent;
    }
}

} // namespace

void key(const QKeySequence& keys)
{
    waitForKeyboard(keys);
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
    if (!managerCaughtUp())
        qWarning("%s; the button is pressed all the same",
            DesktopPatience::gaveUp(QStringLiteral("the window manager to handle what the "
                                                   "program asked of the X server"))
                .constData());
    pointAt(widget, at);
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
    if (at == QPoint(-1, -1))
        at = widget->rect().center();
    ClickSeen seen;
    qApp->installEventFilter(&seen);
    press(widget, at, button);
    release(button);
    DesktopPatience::waitFor(
        QStringLiteral("the program to receive both halves of the click on %1 at (%2, %3)")
            .arg(nameOf(widget))
            .arg(at.x())
            .arg(at.y()),
        [&seen] { return seen.whole; });
    qApp->removeEventFilter(&seen);
}

bool keysReach(const QWidget* window)
{
    if (!window)
        return false;
    const QWidgetList windows = QApplication::topLevelWidgets();
    const bool program = std::any_of(windows.cbegin(), windows.cend(),
        [](const QWidget* w) { return w->isVisible() && hasKeyboard(w); });
    return hasKeyboard(window)
        || (program && QGuiApplication::focusWindow() == window->windowHandle());
}

bool hasKeys(const QWidget* window)
{
    return window && focusTold().window == window->winId() && hasKeyboard(window);
}

QString state()
{
    if (!connection() || !qApp)
        return QStringLiteral("no desktop yet");
    // An X window, the program's window it lies in or the process that shows it.
    const auto whose = [](::Window x) {
        if (x == 0)
            return QStringLiteral("no window");
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->internalWinId() && within(x, w->internalWinId()))
                return QStringLiteral("X window %1, %2%3")
                    .arg(QString::number(x, 16), nameOf(w),
                        w->isVisible() ? QString() : QStringLiteral(" (hidden)"));
        const qint64 pid = processOf(x);
        return QStringLiteral("X window %1, %2")
            .arg(QString::number(x, 16),
                pid ? QStringLiteral("of process %1").arg(pid) : QStringLiteral("no program's"));
    };
    // Shown for Qt, but not on the screen: the window manager has not mapped
    // it (yet).
    const auto onScreen = [](const QWidget* w) {
        XWindowAttributes attributes;
        if (!w->internalWinId()
            || !XGetWindowAttributes(connection(), w->internalWinId(), &attributes))
            return QStringLiteral(" (no X window)");
        return attributes.map_state == IsViewable  ? QString()
            : attributes.map_state == IsUnviewable ? QStringLiteral(" (mapped, not on the screen)")
                                                   : QStringLiteral(" (not mapped)");
    };
    QStringList shown;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowType() != Qt::ToolTip)
            shown << nameOf(w) + onScreen(w);
    const QWidget* keys = QApplication::focusWidget();
    return QStringLiteral("the X focus is on %1; the program was last told the keys are on %2, "
                          "takes %3 as active with the keys on %4, and shows %5")
               .arg(whose(focused()), whose(focusTold().window),
                   nameOf(QApplication::activeWindow()),
                   keys ? QString::fromLatin1(keys->metaObject()->className()) + QLatin1Char(' ')
                           + keys->objectName()
                        : QStringLiteral("no control"),
                   shown.isEmpty() ? QStringLiteral("no window") : shown.join(QStringLiteral(", ")))
        + QStringLiteral("; lately it was told: %1")
              .arg(focusTold().lately.join(QStringLiteral(", ")));
}

void watchFocus()
{
    qApp->installNativeEventFilter(&focusTold());
    QObject::connect(qApp, &QGuiApplication::focusWindowChanged, [](QWindow* window) {
        focusTold().note(QStringLiteral("the program takes %1 as active")
                             .arg(window ? FocusTold::windowName(window->winId())
                                         : QStringLiteral("no window")));
    });
}

void sync()
{
    XSync(connection(), False);
}

XWindow focused()
{
    ::Window focus = 0;
    int revert = 0;
    XGetInputFocus(connection(), &focus, &revert);
    return focus;
}

bool inside(XWindow window, XWindow ancestor)
{
    return within(window, ancestor);
}

QList<XWindow> windowsOf(qint64 pid)
{
    Display* display = connection();
    QList<std::pair<int, XWindow>> found; // by area
    for (unsigned long window :
        property(DefaultRootWindow(display), "_NET_CLIENT_LIST", XA_WINDOW)) {
        XWindowAttributes attributes;
        if (processOf(window) == pid && XGetWindowAttributes(display, window, &attributes)
            && attributes.map_state == IsViewable)
            found.append({attributes.width * attributes.height, window});
    }
    std::sort(found.begin(), found.end(), std::greater<>());
    QList<XWindow> windows;
    for (const auto& [area, window] : found)
        windows << window;
    return windows;
}

qint64 processOf(XWindow window)
{
    while (window != 0) {
        const QList<unsigned long> pid = property(window, "_NET_WM_PID", XA_CARDINAL);
        if (pid.size() == 1)
            return qint64(pid.first());
        ::Window root = 0, parent = 0;
        if (!parentOf(window, parent, root))
            return 0;
        if (window == root)
            return 0;
        window = parent;
    }
    return 0;
}

void setFocus(XWindow window)
{
    XSetInputFocus(connection(), window, RevertToPointerRoot, CurrentTime);
    sync();
}

bool framed(XWindow window)
{
    ::Window parent = 0;
    ::Window root = 0;
    return parentOf(window, parent, root) && parent != root;
}

bool turnTo(XWindow window)
{
    Display* display = connection();
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = 2; // asked by the user, through a taskbar or pager
    event.xclient.data.l[1] = CurrentTime;
    const qint64 program = processOf(window);
    // openbox keeps the keys where the user worked less than half a second
    // ago, and only marks the window asked for: the user asks again, and
    // at last clicks into the window, which is then in front with the keys
    // as the window manager's click would leave it.
    QElapsedTimer asked;
    int asks = 0;
    return DesktopPatience::wait([&] {
        if (!asked.isValid() || asked.elapsed() > 700) {
            if (++asks <= 2) {
                XSendEvent(display, DefaultRootWindow(display), False,
                    SubstructureRedirectMask | SubstructureNotifyMask, &event);
            } else if (XWindowAttributes attributes;
                       XGetWindowAttributes(display, window, &attributes)
                       && attributes.map_state == IsViewable) {
                XRaiseWindow(display, topOf(window));
                XSetInputFocus(display, window, RevertToPointerRoot, CurrentTime);
            }
            sync();
            asked.start();
        }
        return processOf(focused()) == program;
    });
}

bool above(XWindow upper, XWindow lower)
{
    Display* display = connection();
    const ::Window a = topOf(upper), b = topOf(lower);
    ::Window root = 0, parent = 0;
    ::Window* children = nullptr;
    unsigned int count = 0;
    if (!a || !b
        || !XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return false;
    // From the bottom of the stack to its top.
    int at = -1, below = -1;
    for (unsigned int i = 0; i < count; ++i) {
        if (children[i] == a)
            at = int(i);
        if (children[i] == b)
            below = int(i);
    }
    XFree(children);
    return at >= 0 && below >= 0 && at > below;
}

} // namespace XInput
