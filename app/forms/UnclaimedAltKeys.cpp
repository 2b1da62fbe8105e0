// UnclaimedAltKeys: Alt keys that no menu or control took type nothing.
#include "app/forms/UnclaimedAltKeys.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QObject>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

// Watches the key presses of the whole program. A key a menu or a control's
// Alt letter takes comes as a shortcut, before any control sees it as a key
// press: what reaches a box as a press was claimed by nothing.
class Filter final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        return event->type() == QEvent::KeyPress && watched->isWidgetType()
            && UnclaimedAltKeys::IsOne(*static_cast<QKeyEvent*>(event))
            && UnclaimedAltKeys::TypesText(static_cast<QWidget*>(watched));
    }
};

} // namespace

namespace UnclaimedAltKeys {

bool IsOne(const QKeyEvent& key)
{
    return (key.modifiers() & (Qt::AltModifier | Qt::ControlModifier)) == Qt::AltModifier
        && !key.text().isEmpty() && key.text().front().isPrint();
}

bool TypesText(const QWidget* control)
{
    if (const auto* combo = qobject_cast<const QComboBox*>(control))
        return combo->isEditable();
    return qobject_cast<const QLineEdit*>(control) || qobject_cast<const QAbstractSpinBox*>(control)
        || qobject_cast<const QTextEdit*>(control) || qobject_cast<const QPlainTextEdit*>(control);
}

void install()
{
    static Filter* filter = nullptr;
    if (filter || !qApp)
        return;
    filter = new Filter(qApp);
    qApp->installEventFilter(filter);
}

} // namespace UnclaimedAltKeys
