// WindowHook: one event filter over the hooked windows.
#include "app/forms/WindowHook.h"

#include "app/forms/FormManipulation.h"
#include "app/forms/KeysReturn.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QWidget>
#include <QWindowStateChangeEvent>

namespace WindowHook {

namespace {

// One hook of one window; the QPointer turns null when the window is destroyed, which is what
// dropDestroyed looks for.
struct Hooked {
    QPointer<QWidget> window;
    // Kept so that UnhookWindow can take the filter off exactly these bars, passing over any
    // already destroyed.
    QList<QPointer<QScrollBar>> bars; // horizontal scroll bars inside it
    bool restoring = false;           // left the minimised state, not yet activated
};

// The single filter installed on every hooked window and on its horizontal bars; it only reacts
// and never consumes an event.
class HookFilter : public QObject {
public:
    QList<Hooked> hooked; // in hook order; a window hooked twice stands twice
    Actions actions;
    // Set once the session signals are connected, so later hooks do not connect them a second
    // time.
    bool sessionWatched = false;

    // Returns the earliest entry of the window; the later entries of a twice-hooked window are
    // reached only by the loop in the activation case.
    Hooked* entryOf(const QObject* window)
    {
        for (Hooked& h : hooked)
            if (h.window == window)
                return &h;
        return nullptr;
    }
    // The nearest hooked window around a scroll bar (a hooked window may sit
    // inside another, as a scrolling area inside its graph window).
    Hooked* entryOfBar(const QObject* bar)
    {
        // Null for anything that is not a scroll bar, so releases on the hooked window itself end
        // no scroll.
        if (!qobject_cast<const QScrollBar*>(bar))
            return nullptr;
        for (QObject* up = bar->parent(); up; up = up->parent())
            if (Hooked* h = entryOf(up))
                return h;
        return nullptr;
    }
    void dropDestroyed()
    {
        // Dead entries are not removed when a window dies; they are cleared here, before each hook
        // and unhook.
        hooked.removeIf([](const Hooked& h) { return h.window.isNull(); });
    }

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void activated();
    void scrollEnded(Hooked& h);
};

HookFilter& hookFilter()
{
    // A function-local static is made on first use and lives until the program exits, so its
    // address stays valid as the filter of every hooked widget.
    static HookFilter filter;
    return filter;
}

// These keys move a scroll bar, so their release ends a keyboard scroll as a mouse-button release
// does.
[[nodiscard]] bool isScrollKey(int key)
{
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        return true;
    default:
        return false;
    }
}

bool HookFilter::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::WindowStateChange: {
        // Null for a widget that is not hooked itself, such as a scroll bar, so only hooked
        // windows are marked as restoring.
        Hooked* h = entryOf(watched);
        auto* change = static_cast<QWindowStateChangeEvent*>(event);
        // Restored, and not yet activated: the activation that follows is the
        // restore's own, which brings nothing forward.
        if (h && (change->oldState() & Qt::WindowMinimized) && !h->window->isMinimized()
            && !h->window->isActiveWindow())
            h->restoring = true;
        break;
    }
    case QEvent::WindowActivate: {
        Hooked* h = entryOf(watched);
        // Every widget of a window hears its activation; only the window acts.
        if (!h || !h->window->isWindow())
            break;
        // Either sign counts: restoring covers a state change that came before the activation,
        // isMinimized an activation that arrives while the window is still minimised.
        const bool fromMinimised = h->restoring || h->window->isMinimized();
        // Clears the mark on every entry of the window, not just the first, so a twice-hooked
        // window keeps no stale mark for its next activation.
        for (Hooked& same : hooked)
            if (same.window == h->window)
                same.restoring = false;
        if (!fromMinimised)
            activated();
        break;
    }
    case QEvent::MouseButtonRelease:
        // Only the left button ends a drag of the bar.
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            if (Hooked* h = entryOfBar(watched))
                scrollEnded(*h);
        break;
    case QEvent::KeyRelease: {
        auto* key = static_cast<QKeyEvent*>(event);
        // Auto-repeat releases arrive while the key is still held, so they would repaint in the
        // middle of the scroll.
        if (!key->isAutoRepeat() && isScrollKey(key->key()))
            if (Hooked* h = entryOfBar(watched))
                scrollEnded(*h);
        break;
    }
    default:
        break;
    }
    // Nothing is filtered out: the watched window and bar still get every event.
    return false;
}

void HookFilter::activated()
{
    // For example, with only frmDataPrint and frmStatus loaded, index 0 finds nothing and is
    // skipped, so no window gets the keys and both are only raised.
    const QStringList names = ActivationOrder();
    for (int i = 0; i < names.size(); ++i) {
        try {
            QWidget* window = FormManipulation::FindForm(names.at(i));
            if (!window)
                continue;
            if (i == 0)
                actions.focus ? actions.focus(window) : KeysReturn::bringForward(window);
            else // raised only: the keys stay with the first
                actions.raise ? actions.raise(window) : window->raise();
        } catch (...) {
            // Bringing a window forward is a courtesy: the next one still comes.
        }
    }
}

void HookFilter::scrollEnded(Hooked& h)
{
    // Repaints the parent, not the window itself; a top-level hooked window has no parent, so
    // nothing is repainted.
    QWidget* parent = h.window ? h.window->parentWidget() : nullptr;
    if (!parent)
        return;
    actions.repaint ? actions.repaint(parent) : parent->update();
}

void applyRestart(QSessionManager& manager)
{
    // Connected to both the commit and the save-state requests, so the same restart command is set
    // whichever of them the session manager sends.
    const RestartRequest request = RestartFor(QCoreApplication::applicationFilePath());
    manager.setRestartCommand(request.command);
    manager.setRestartHint(request.hint);
}

} // namespace

void HookWindow(QWidget* window)
{
    if (!window)
        return;
    HookFilter& filter = hookFilter();
    filter.dropDestroyed();
    Hooked h;
    h.window = window;
    // Bars are gathered only at this point; a horizontal bar added later is watched only if the
    // window is hooked again.
    for (QScrollBar* bar : window->findChildren<QScrollBar*>()) {
        if (bar->orientation() != Qt::Horizontal)
            continue;
        h.bars << bar;
        bar->installEventFilter(&filter);
    }
    window->installEventFilter(&filter);
    filter.hooked << h;
    // Without qApp the connection is left undone and tried again at the next hook.
    if (!filter.sessionWatched && qApp) {
        filter.sessionWatched = true;
        QObject::connect(qApp, &QGuiApplication::commitDataRequest, &filter, applyRestart);
        QObject::connect(qApp, &QGuiApplication::saveStateRequest, &filter, applyRestart);
    }
}

void UnhookWindow(QWidget* window)
{
    HookFilter& filter = hookFilter();
    filter.dropDestroyed();
    for (qsizetype i = 0; i < filter.hooked.size(); ++i) {
        if (filter.hooked.at(i).window != window)
            continue;
        // The earliest entry goes first; a later entry that remains keeps the window and its bars
        // under the filter.
        const Hooked h = filter.hooked.takeAt(i);
        // Still hooked by an earlier hook: it keeps the filter.
        if (filter.entryOf(window))
            return;
        window->removeEventFilter(&filter);
        for (const QPointer<QScrollBar>& bar : h.bars)
            if (bar && !filter.entryOfBar(bar))
                bar->removeEventFilter(&filter);
        return;
    }
}

bool IsHooked(const QWidget* window)
{
    return window && hookFilter().entryOf(window) != nullptr;
}

QStringList ActivationOrder()
{
    return {QStringLiteral("frmMergeWizard"), QStringLiteral("frmDataPrint"),
        QStringLiteral("frmBlockDelete"), QStringLiteral("frmStatus")};
}

void setActions(Actions actions)
{
    hookFilter().actions = std::move(actions);
}

RestartRequest RestartFor(const QString& programFile)
{
    return {QStringList {programFile}, QSessionManager::RestartIfRunning};
}

} // namespace WindowHook
