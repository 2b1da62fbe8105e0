// MousePointer: one program-wide override cursor.
#include "app/forms/MousePointer.h"

#include <QApplication>
#include <QCursor>

namespace MousePointer {

void setHourglass()
{
    // This replaces the top override rather than pushing another one, so repeated calls still
    // leave a single level.
    if (QApplication::overrideCursor())
        QApplication::changeOverrideCursor(QCursor(Qt::WaitCursor));
    else
        QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

void setDefault()
{
    // This pops every override level, including the ones pushed by showBusy.
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

bool isHourglass()
{
    const QCursor* c = QApplication::overrideCursor();
    return c && c->shape() == Qt::WaitCursor;
}

void showBusy(bool busy)
{
    // Without a QApplication, for example in a core-only application, this does nothing.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    if (busy)
        QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    else
        QApplication::restoreOverrideCursor();
}

} // namespace MousePointer
