// SystemFocus: the X server's input focus, on X11.
#include "app/forms/SystemFocus.h"

#include <QApplication>
#include <QGuiApplication>
#include <QWidget>

#ifdef VIGITRAX_HAVE_XCB
#include <xcb/xcb.h>

#include <cstdlib>
#endif

namespace SystemFocus {

QWidget* window()
{
#ifdef VIGITRAX_HAVE_XCB
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return nullptr;
    xcb_connection_t* connection = x11->connection();
    xcb_get_input_focus_reply_t* reply
        = xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr);
    if (!reply)
        return nullptr;
    const xcb_window_t focus = reply->focus;
    std::free(reply);
    // The window manager hands the keys to a top-level window's own X window.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->internalWinId() == focus)
            return w;
#endif
    return nullptr;
}

} // namespace SystemFocus
