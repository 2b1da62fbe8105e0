// PrintKeys: the print keys of the result windows.
#include "app/forms/PrintKeys.h"

#include <QKeyEvent>

namespace PrintKeys {

bool Handle(
    QKeyEvent* event, const std::function<void()>& print, const std::function<void()>& printCurrent)
{
    if (event->key() != Qt::Key_P || !(event->modifiers() & Qt::ControlModifier))
        return false;
    if (event->modifiers() & Qt::ShiftModifier)
        printCurrent();
    else
        print();
    event->accept();
    return true;
}

} // namespace PrintKeys
