// MdiChildMenus: what a child window of the main window implements (besides
// being a QWidget) to bring its own menus: while it is the active child window
// the main window's menu bar shows these menus in place of its own.
#pragma once

#include <QList>

class QMenu;

class MdiChildMenus {
public:
    virtual ~MdiChildMenus() = default;
    // The menus of the child window, in menu-bar order (owned by the child).
    [[nodiscard]] virtual QList<QMenu*> childMenus() const = 0;
};
