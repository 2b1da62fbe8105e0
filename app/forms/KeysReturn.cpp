// KeysReturn: the one place that gives the keys back.
#include "app/forms/KeysReturn.h"

#include "app/forms/SystemFocus.h"

#include <QApplication>
#include <QHash>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QSet>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace KeysReturn {

namespace {

// A window the keeper looks after: one that takes the keys when it shows.
// Menus, tool tips, the splash and windows shown without activation (the
// help balloon) never take them.
[[nodiscard]] bool takesKeys(const QWidget* w)
{
    if (!w->isWindow() || w->testAttribute(Qt::WA_ShowWithoutActivating))
        return false;
    const Qt::WindowType type = w->windowType();
    return type != Qt::Popup && type != Qt::ToolTip && type != Qt::SplashScreen
        && !w->windowFlags().testFlag(Qt::X11BypassWindowManagerHint);
}

// True when the modal window blocks window: any window but its own for an
// application modal one, the windows it stands on for a window modal one.
[[nodiscard]] bool blocks(const QWidget* modal, const QWidget* window)
{
    for (const QWidget* up = window; up; up = up->parentWidget())
        if (up == modal)
            return false;
    if (modal->windowModality() == Qt::ApplicationModal)
        return true;
    for (const QWidget* up = modal->parentWidget(); up; up = up->parentWidget())
        if (up->window() == window)
            return true;
    return false;
}

// A control the keys can go to in window.
[[nodiscard]] bool canTake(const QWidget* control, const QWidget* window)
{
    return control && control->window() == window && control->isEnabled() && control->isVisible();
}

// Keys a menu bar holding the keyboard has no use for: with Ctrl (no title's
// letter) and the function keys. They belong to the window.
[[nodiscard]] bool windowKey(const QKeyEvent* key)
{
    return key->modifiers().testFlag(Qt::ControlModifier)
        || (key->key() >= Qt::Key_F1 && key->key() <= Qt::Key_F35);
}

class Keeper : public QObject {
public:
    using QObject::QObject;

    QWidget* home(const QWidget* window) const
    {
        QWidget* control = homes.value(window);
        return control && control->window() == window ? control : nullptr;
    }

    void focusChanged(QWidget*, QWidget* now)
    {
        if (now && !qobject_cast<QMenuBar*>(now) && !qobject_cast<QMenu*>(now))
            homes.insert(forgottenWhenDestroyed(now->window()), now);
    }

    // Qt's idea of where the keys go can part from the window system's,
    // which is where they go, and nothing more would set it right:
    // - A window shown and hidden again before the window manager came to it
    //   (the progress window of work that ended at once) is handed the keys
    //   and takes them back late, or never. Qt then takes the hidden window,
    //   or no window, as active, while the keys go to the window below all
    //   along: its shortcuts would do nothing until the user left the
    //   program and came back. That window is made active again.
    // - A modal window the window manager did not hand the keys (it may
    //   refuse a new window while it takes the user to be working elsewhere)
    //   leaves them in a window it blocks, where Qt drops them: Return and
    //   Escape would do nothing. The program has the keys and moves them to
    //   the modal window itself.
    // Looked at whenever Qt's active window changes or the window system
    // moves the keys or shows a window, once the events at hand have run.
    void lookLater()
    {
        if (lookPending)
            return;
        lookPending = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                lookPending = false;
                look();
            },
            Qt::QueuedConnection);
    }

    // Qt is told the keys moved between the program's windows, or to none
    // of them. A window of the program that has them again, handed back or
    // because the user came back, ends a handing back.
    void focusWindowChanged(QWindow* now)
    {
        if (now)
            handingBack = false;
        lookLater();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!watched->isWidgetType())
            return false;
        auto* w = static_cast<QWidget*>(watched);
        switch (event->type()) {
        case QEvent::ShortcutOverride:
            // Before the key is matched against the shortcuts, so that the
            // window's own (the print keys) find the focus in the window. A
            // bar the keys reached from no control keeps them (F1 there is
            // for its highlighted title).
            if (qobject_cast<QMenuBar*>(w) && !QApplication::activePopupWidget()
                && windowKey(static_cast<QKeyEvent*>(event))
                && canTake(home(w->window()), w->window()))
                leaveMenuBar(w->window());
            break;
        case QEvent::Show:
            if (takesKeys(w) && !event->spontaneous())
                shown(w);
            break;
        case QEvent::Hide:
            if (takesKeys(w) && !event->spontaneous())
                hidden(w);
            break;
        case QEvent::EnabledChange:
            // A window that waited, disabled, for the one in front.
            if (w->isEnabled() && owed.remove(w->window()))
                giveBackLater(w->window());
            break;
        default:
            break;
        }
        return false;
    }

private:
    void look()
    {
        QWidget* modal = QApplication::activeModalWidget();
        QWidget* active = QApplication::activeWindow();
        const bool stale = !active || !active->isVisible();
        if (!stale && !modal && !anyWaiting())
            return;
        QWidget* holder = SystemFocus::window();
        if (!holder)
            return;
        // Whether or not Qt takes the blocked window as active.
        if (modal && holder != modal) {
            if (blocks(modal, holder))
                SystemFocus::moveTo(modal);
            return;
        }
        // A window that waits, disabled, for a window in front of it (the
        // main window for Merge Data, Export Records, Delete Records or the
        // progress window) drops the keys, and the window manager hands them
        // to it whenever the user comes back to the program through it, as
        // through a taskbar or a click: the window it waits for takes them,
        // in front.
        if (!holder->isEnabled()) {
            if (QWidget* front = waitedFor(holder)) {
                front->raise();
                SystemFocus::moveTo(front);
                return;
            }
        }
        if (!stale)
            return;
        // The keys on the control they were on, not on the window's first,
        // where Qt puts them when it knows none.
        if (!focusHome(holder))
            owed.insert(forgottenWhenDestroyed(holder));
        QT_WARNING_PUSH
        QT_WARNING_DISABLE_DEPRECATED
        QApplication::setActiveWindow(holder);
        QT_WARNING_POP
    }

    // Some window of the program is on the screen and disabled: it waits for
    // another.
    static bool anyWaiting()
    {
        const QWidgetList windows = QApplication::topLevelWidgets();
        return std::any_of(windows.begin(), windows.end(),
            [](const QWidget* w) { return w->isVisible() && !w->isEnabled() && takesKeys(w); });
    }

    // The window that waiting waits for: a window on the screen that can take
    // the keys and was shown from it (it took the keys from it) or stands on
    // it; nullptr when there is none.
    QWidget* waitedFor(const QWidget* waiting) const
    {
        QWidget* standsOn = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w == waiting || !w->isVisible() || !w->isEnabled() || w->isMinimized()
                || !takesKeys(w))
                continue;
            if (openers.value(w) == waiting)
                return w;
            for (const QWidget* up = w->parentWidget(); up && !standsOn; up = up->parentWidget())
                if (up->window() == waiting)
                    standsOn = w;
        }
        return standsOn;
    }

    void shown(QWidget* w)
    {
        if (!openers.contains(w)) {
            QWidget* active = QApplication::activeWindow();
            if (active == w || !active)
                active = w->parentWidget() ? w->parentWidget()->window() : nullptr;
            if (active && active != w)
                openers.insert(forgottenWhenDestroyed(w), active);
        }
        // A window shown modal takes the keys. Hidden and shown again in one
        // go (the progress window becoming modal) it has them from the window
        // system already, which then never tells Qt's widgets: Enter, Escape
        // and its shortcuts would not reach it.
        if (w->isModal())
            QMetaObject::invokeMethod(
                this, [w = QPointer<QWidget>(w)] { takeKeys(w); }, Qt::QueuedConnection);
    }

    void hidden(QWidget* w)
    {
        // The window had the keys: the window manager hands them on as it
        // goes, perhaps to another program's window, while the user was
        // working here; they come back to the program's window below.
        if (w->windowHandle() && QGuiApplication::focusWindow() == w->windowHandle())
            handingBack = true;
        const QPointer<QWidget> opener = openers.take(w);
        if (opener)
            giveBackLater(opener, w);
    }

    static void takeKeys(QWidget* w)
    {
        if (!w || !w->isVisible() || QApplication::activeWindow() == w
            || QApplication::activeModalWidget() != w)
            return;
        if (QGuiApplication::focusWindow() != w->windowHandle()) {
            w->activateWindow();
            return;
        }
        QT_WARNING_PUSH
        QT_WARNING_DISABLE_DEPRECATED
        QApplication::setActiveWindow(w);
        QT_WARNING_POP
    }

    // Once the events of the hiding have run: the window that hid may show
    // again at once (the progress window becoming modal), and another window
    // may have taken the keys meanwhile, which then keeps them.
    void giveBackLater(QWidget* window, QWidget* from = nullptr)
    {
        QMetaObject::invokeMethod(
            this,
            [this, window = QPointer<QWidget>(window), from = QPointer<QWidget>(from)] {
                // Shown again, it keeps the keys until it hides for good, and
                // then gives them to the window it took them from before it
                // hid: showing again, it takes itself, or its parent, as
                // that window.
                if (from && from->isVisible()) {
                    if (window)
                        openers.insert(forgottenWhenDestroyed(from), window);
                    handingBack = false;
                    return;
                }
                giveBack(window);
            },
            Qt::QueuedConnection);
    }

    void giveBack(QWidget* window)
    {
        owed.remove(window);
        if (!window || !window->isVisible())
            return;
        // Another window of the program that took the keys meanwhile keeps
        // them. The window that has just hidden, which Qt may still take as
        // active, does not, nor does another program's window the window
        // manager handed them to as a window of the program that had them
        // closed: that is the window used before the one that closed, which
        // may be another program's the user looked at meanwhile, while the
        // user was working here.
        QWidget* active = QApplication::activeWindow();
        if (active && active != window && active->isVisible())
            return;
        if (!focusHome(window)) {
            owed.insert(forgottenWhenDestroyed(window));
            return;
        }
        // The user types in another program's window (another copy of this
        // one, or any other): a window of the program that closes, or a step
        // that ends, leaves the keys there. The control is ready for when the
        // user comes back. Handed back once: what the window manager does
        // with the keys from then on is the user's doing.
        const bool here = keysHere();
        handingBack = false;
        if (!here)
            return;
        window->raise();
        window->activateWindow();
    }

    // The user works in the program: one of its windows on the screen has
    // the keys, as far as Qt has been told, or one that had them has closed
    // and the window manager may have handed them to another program's
    // window meanwhile. (Qt may still take a window that has gone as the one
    // with the keys until it is told where they went.)
    bool keysHere() const
    {
        const QWindow* keys = QGuiApplication::focusWindow();
        return (keys && keys->isVisible()) || handingBack;
    }

    // Focuses the control the keys were on in window, its child window in
    // front; false when window cannot take them yet (it, or that control, is
    // disabled). Focused first: a window not active yet keeps it as the
    // control that takes the keys once it is.
    bool focusHome(QWidget* window) const
    {
        QWidget* control = window->focusWidget();
        if (!canTake(control, window) || qobject_cast<QMenuBar*>(control))
            control = home(window);
        if (!window->isEnabled() || (control && !control->isEnabled()))
            return false;
        if (canTake(control, window)) {
            for (QWidget* up = control; up && up != window; up = up->parentWidget()) {
                if (auto* child = qobject_cast<QMdiSubWindow*>(up)) {
                    if (child->mdiArea())
                        child->mdiArea()->setActiveSubWindow(child);
                    break;
                }
            }
            control->setFocus(Qt::ActiveWindowFocusReason);
        }
        return true;
    }

    // The key for a window the keeper is about to hold something for, and
    // what it holds is forgotten as the window is destroyed, so that a window
    // made later at its address starts afresh (and is never handed keys owed
    // to the one before).
    const QObject* forgottenWhenDestroyed(const QWidget* window)
    {
        connect(window, &QObject::destroyed, this, &Keeper::forget, Qt::UniqueConnection);
        return window;
    }

    void forget(QObject* window)
    {
        homes.remove(window);
        openers.remove(window);
        owed.remove(window);
    }

    // Keyed by the window's address, which only forgottenWhenDestroyed() puts in.
    QHash<const QObject*, QPointer<QWidget>> homes; // per window, the control the keys were on
    QHash<const QObject*, QPointer<QWidget>>
        openers;               // per shown window, the window it took them from
    QSet<const QObject*> owed; // windows to give the keys back to once they are enabled
    bool lookPending = false;
    bool handingBack = false; // a window that had the keys closed, none has them since
};

Keeper*& keeper()
{
    static Keeper* instance = nullptr;
    return instance;
}

} // namespace

void install()
{
    if (keeper() || !qApp)
        return;
    keeper() = new Keeper(qApp);
    qApp->installEventFilter(keeper());
    QObject::connect(qApp, &QApplication::focusChanged, keeper(), &Keeper::focusChanged);
    QObject::connect(
        qApp, &QGuiApplication::focusWindowChanged, keeper(), &Keeper::focusWindowChanged);
    SystemFocus::watch(keeper(), [instance = keeper()] { instance->lookLater(); });
}

void bringForward(QWidget* window)
{
    if (!window)
        return;
    window->raise();
    window->activateWindow();
}

QWidget* home(const QWidget* window)
{
    return keeper() && window ? keeper()->home(window) : nullptr;
}

bool leaveMenuBar(const QWidget* window)
{
    auto* bar = qobject_cast<QMenuBar*>(QApplication::focusWidget());
    if (!bar || bar->window() != window)
        return false;
    // Escape ends the bar's keyboard mode, which hands the focus back to the
    // control it took it from, when it knows one: after a menu closed with
    // Escape the bar takes itself for that control.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(bar, &escape);
    if (QApplication::focusWidget() == bar) {
        QWidget* control = home(window);
        if (!canTake(control, window))
            return false;
        control->setFocus(Qt::MenuBarFocusReason);
    }
    return true;
}

} // namespace KeysReturn
