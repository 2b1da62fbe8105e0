// DesktopPatience: the desktop tests' one patience.
#include "DesktopPatience.h"

#include "X11Desktop.h"

#include <QDebug>

namespace DesktopPatience {

int ms()
{
    // Read once, on first use; later changes to the variable are ignored. "5" gives 5000 ms, while
    // zero, a negative number or unparsable text gives DefaultSeconds.
    static const int patience = [] {
        bool ok = false;
        const int seconds = qEnvironmentVariableIntValue("VIGITRAX_DESKTOP_PATIENCE", &ok);
        return (ok && seconds > 0 ? seconds : DefaultSeconds) * 1000;
    }();
    return patience;
}

bool wait(const std::function<bool()>& ready)
{
    return QTest::qWaitFor(ready, ms());
}

bool waitFor(const QString& what, const std::function<bool()>& ready)
{
    if (wait(ready))
        return true;
    // Only a warning: the caller decides whether giving up fails the test.
    qWarning("%s", gaveUp(what).constData());
    return false;
}

QByteArray gaveUp(const QString& what)
{
    // Shows whole seconds, and appends what XInput::state() reports at the moment of giving up.
    return QStringLiteral(
        "Gave up after %1 s waiting for %2 (VIGITRAX_DESKTOP_PATIENCE sets how long); then %3")
        .arg(ms() / 1000)
        .arg(what, XInput::state())
        .toUtf8();
}

} // namespace DesktopPatience
