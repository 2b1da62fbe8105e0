// MainMenuTable: the main window's menu bar as data, and the table of the
// program's commands: a command's row gives its menu place, caption, shortcut,
// help topic and how it depends on the study (Command.h reads captions and
// study use from here). It is the one table of the menus the main window
// shares with its result windows: the main window builds its menu bar from it
// as it stands, and ChildWindowMenus derives a result window's menu bar from
// it. Hidden items are never shown; the main window's enabling may still reach
// them by their command.
#pragma once

#include "app/MenuEntry.h"

#include <span>

namespace MainMenuTable {

// File, Database, Settings, Analysis, an empty Display menu (a result window
// puts its own there), Window and Help, in menu-bar order.
[[nodiscard]] std::span<const MenuEntry> Entries();

} // namespace MainMenuTable
