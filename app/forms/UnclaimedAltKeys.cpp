// UnclaimedAltKeys: Alt keys that no menu or control took type nothing.
#include "app/forms/UnclaimedAltKeys.h"

#include <QEvent>
#include <QKeyEvent>
#include <QObject>
#include <QWidget>

namespace {

// The filter a guarded box carries, a child of the box.
class Filter final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress
            && UnclaimedAltKeys::IsOne(*static_cast<QKeyEvent*>(event)))
            return true;
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

namespace UnclaimedAltKeys {

bool IsOne(const QKeyEvent& key)
{
    return (key.modifiers() & (Qt::AltModifier | Qt::ControlModifier)) == Qt::AltModifier
        && !key.text().isEmpty() && key.text().front().isPrint();
}

void Guard(QWidget* box)
{
    if (box)
        box->installEventFilter(new Filter(box));
}

} // namespace UnclaimedAltKeys
