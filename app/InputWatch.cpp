// InputWatch: the user's key and mouse-button presses, counted.
#include "app/InputWatch.h"

#include <QCoreApplication>
#include <QEvent>

namespace InputWatch {

namespace {

quint64 presses = 0; // presses seen since the watch started

// Sees every event of the program before its receiver does. A press is seen
// more than once on its way (window, widget, parents): only a change counts.
class Counter final : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            if (event->spontaneous())
                ++presses;
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }
};

void start()
{
    static Counter* counter = nullptr;
    if (counter || !QCoreApplication::instance())
        return;
    counter = new Counter(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(counter);
}

} // namespace

quint64 mark()
{
    start();
    return presses;
}

bool since(quint64 mark)
{
    return presses != mark;
}

} // namespace InputWatch
