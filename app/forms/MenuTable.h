// MenuTable: menus and their items built from a table of entries, the way the
// main window and the child windows declare their menu bars.
#pragma once

#include "app/Command.h"
#include "app/HelpTopic.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>
#include <span>

class QAction;
class QMenu;
class QWidget;

// One entry of a menu bar: level 1 a menu, level 2 an item of the menu above,
// level 3 an item of a submenu (the level-2 entry just before it opens it).
struct MenuEntry {
    int level;
    const char* name;     // control name (objectName)
    const char* caption;  // "-" is a separator; a command's item shows the command's caption
    const char* shortcut; // key sequence or ""
    bool hidden;
    bool disabled;
    HelpTopic help;                 // the item's help topic
    std::optional<Command> command; // the main window's command the item stands for
};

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
MenuTableBuild Build(QWidget* owner, std::span<const MenuEntry> table);

} // namespace MenuTable
