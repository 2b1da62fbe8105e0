// MenuCommandRun: runs one item of the main window's menus as a user picks it,
// closing at once every window the command opens, so that a test sees which
// windows a command opened without answering them.
#pragma once

#include <QAction>
#include <QApplication>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <optional>

// Triggers the main window's menu item of that object name; the object names
// of the windows it opened, in order. Nothing when the item is not there or
// is disabled.
[[nodiscard]] inline std::optional<QStringList> runClosingWindows(
    QWidget* main, const QString& item)
{
    QAction* action = main->findChild<QAction*>(item);
    if (!action || !action->isEnabled())
        return std::nullopt;
    QStringList opened;
    QTimer closer;
    closer.setInterval(0);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        QWidget* window = QApplication::activeModalWidget();
        for (QWidget* top : QApplication::topLevelWidgets())
            if (!window && top != main && top->isVisible())
                window = top;
        if (window) {
            opened << window->objectName();
            window->close();
        }
    });
    closer.start();
    action->trigger();
    closer.stop();
    return opened;
}
