// SplashWait: the wait for the splash, ended early by a key.
#include "app/forms/SplashWait.h"

#include "app/forms/FormManipulation.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace SplashWait {
namespace {

const QString SplashName = QStringLiteral("frmSplash");

// Watches the application's events during the wait. A key is first offered to
// the shortcuts (as ShortcutOverride), then delivered: at the first of these
// the window is enabled again, before the shortcuts are matched and the key
// delivered, so the key reaches the window as if no wait had been.
class KeyEndsWait final : public QObject {
public:
    explicit KeyEndsWait(QWidget& window) : window(&window) { }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if ((event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)
            && window && !window->isEnabled()) {
            window->setEnabled(true);
            if (QWidget* splash = FormManipulation::FindForm(SplashName))
                splash->close();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QWidget> window;
};

} // namespace

bool WaitForSplash(QWidget& window, int seconds)
{
    if (!FormManipulation::WaitForFormClosed(SplashName, 0))
        return false;
    window.setEnabled(false);
    KeyEndsWait keys(window);
    qApp->installEventFilter(&keys);
    FormManipulation::WaitForFormClosed(SplashName, seconds);
    qApp->removeEventFilter(&keys);
    window.setEnabled(true);
    return true;
}

} // namespace SplashWait
