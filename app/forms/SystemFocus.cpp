// SystemFocus: the X server's input focus, on X11.
#include "app/forms/SystemFocus.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>

#ifdef VIGITRAX_HAVE_XCB
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#endif

namespace SystemFocus {

namespace {

#ifdef VIGITRAX_HAVE_XCB
[[nodiscard]] xcb_connection_t* connection()
{
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

template <typename Reply> using Owned = std::unique_ptr<Reply, decltype(&std::free)>;

template <typename Reply> [[nodiscard]] Owned<Reply> owned(Reply* reply)
{
    return Owned<Reply>(reply, &std::free);
}

// Tells its owner of the X events that move the keys or put a window on the
// screen.
class Watcher : public QAbstractNativeEventFilter {
public:
    explicit Watcher(std::function<void()> changed) : changed(std::move(changed)) { }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        // A window the window manager puts in a frame is mapped before it is
        // on the screen, which it is once the frame is mapped too: its Map
        // does not tell it so, an Expose does. Every Expose is passed on, not
        // only a window's first: the looks they ask for are gathered into one
        // by the receiver, and one with nothing changed moves no keys.
        const auto kind = static_cast<xcb_generic_event_t*>(message)->response_type & 0x7f;
        if (kind == XCB_FOCUS_IN || kind == XCB_MAP_NOTIFY || kind == XCB_EXPOSE)
            changed();
        return false;
    }

private:
    std::function<void()> changed;
};
#endif

} // namespace

QWidget* window()
{
#ifdef VIGITRAX_HAVE_XCB
    xcb_connection_t* x = connection();
    if (!x)
        return nullptr;
    const auto reply = owned(xcb_get_input_focus_reply(x, xcb_get_input_focus(x), nullptr));
    if (!reply)
        return nullptr;
    // The window manager hands the keys to a top-level window's own X window.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->internalWinId() == reply->focus)
            return w;
#endif
    return nullptr;
}

bool moveTo(QWidget* window)
{
#ifdef VIGITRAX_HAVE_XCB
    xcb_connection_t* x = connection();
    if (!x || !window || !window->isVisible() || !window->internalWinId())
        return false;
    const auto id = xcb_window_t(window->internalWinId());
    // Only a window on the screen can take the focus; the window manager may
    // not have put it there yet, or have taken it away meanwhile, and then
    // the server refuses, which is no fault to report.
    const auto attributes
        = owned(xcb_get_window_attributes_reply(x, xcb_get_window_attributes(x, id), nullptr));
    if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
        return false;
    const auto refused = owned(xcb_request_check(
        x, xcb_set_input_focus_checked(x, XCB_INPUT_FOCUS_PARENT, id, XCB_CURRENT_TIME)));
    return !refused;
#else
    Q_UNUSED(window);
    return false;
#endif
}

void awaitWithdrawal(QWidget* window)
{
#ifdef VIGITRAX_HAVE_XCB
    xcb_connection_t* x = connection();
    if (!x || !window || !window->internalWinId())
        return;
    const auto id = xcb_window_t(window->internalWinId());
    const auto named
        = owned(xcb_intern_atom_reply(x, xcb_intern_atom(x, false, 8, "WM_STATE"), nullptr));
    if (!named)
        return;
    const xcb_atom_t wmState = named->atom;
    // Held while it is in the manager's frame or the manager still gives it
    // a state other than withdrawn (0); a manager lets go by taking it out of
    // its frame and its state away.
    const auto held = [x, id, wmState] {
        const auto tree = owned(xcb_query_tree_reply(x, xcb_query_tree(x, id), nullptr));
        if (!tree)
            return false;
        if (tree->parent != tree->root)
            return true;
        const auto state = owned(xcb_get_property_reply(
            x, xcb_get_property(x, false, id, wmState, wmState, 0, 1), nullptr));
        return state && xcb_get_property_value_length(state.get()) >= 4
            && *static_cast<const uint32_t*>(xcb_get_property_value(state.get())) != 0;
    };
    if (!held())
        return;
    constexpr int LongestMs = 3000;
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    QTimer tick;
    tick.setInterval(5);
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        if (!held() || clock.elapsed() > LongestMs)
            loop.quit();
    });
    tick.start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
#else
    Q_UNUSED(window);
#endif
}

void watch(QObject* context, std::function<void()> changed)
{
#ifdef VIGITRAX_HAVE_XCB
    if (!qApp || !connection())
        return;
    auto* watcher = new Watcher(std::move(changed));
    qApp->installNativeEventFilter(watcher);
    // Gone with its context; a filter takes itself off the application as it
    // is deleted.
    QObject::connect(context, &QObject::destroyed, [watcher] { delete watcher; });
#else
    Q_UNUSED(context);
    Q_UNUSED(changed);
#endif
}

} // namespace SystemFocus
