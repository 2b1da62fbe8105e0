// MessagesSeen: counts the message boxes the program shows, for a desktop
// test that must tell one refusal from two.
#pragma once

#include <QEvent>
#include <QMessageBox>
#include <QObject>

class MessagesSeen : public QObject {
public:
    int shown = 0;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && qobject_cast<QMessageBox*>(watched))
            ++shown;
        return false;
    }
};
