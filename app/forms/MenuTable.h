// MenuTable: menus and their items built from a table of entries, the way the
// main window and the child windows declare their menu bars.
#pragma once

#include "app/MenuEntry.h"

#include <QHash>
#include <QList>
#include <QString>

#include <span>

class QAction;
class QMenu;
class QWidget;

// The menus of a table and every entry's action by its control name.
struct MenuTableBuild {
    QList<QMenu*> menus;            // level-1 menus, in table order
    QHash<QString, QAction*> items; // every entry's action (a menu's own action for level 1)
};

namespace MenuTable {

// The property of a menu item that names the main-window command it stands
// for (an int of Command); the main window enables and runs items by it.
inline constexpr char CommandProperty[] = "vxCommand";

// Builds the menus of `table`, owned by `owner`. Every action carries its
// entry's name as objectName, its visibility, enabled state and help context;
// a menu's own action carries the menu's name too, so menu and item code can
// treat both alike; an entry with a command shows the command's caption and
// carries the command in CommandProperty. The first entry must be a menu.
[[nodiscard]] MenuTableBuild Build(QWidget* owner, std::span<const MenuEntry> table);

} // namespace MenuTable
