// MainMenuTable: the main window's menu bar as data. It is the one table of
// the menus the main window shares with its result windows: the main window
// builds its menu bar from it as it stands, and ChildWindowMenus derives a
// result window's menu bar from it. Hidden items are never shown; the main
// window's enabling may still reach them by their command.
#pragma once

#include "app/forms/MenuTable.h"

#include <span>

namespace MainMenuTable {

// File, Database, Settings, Analysis, an empty Display menu (a result window
// puts its own there), Window and Help, in menu-bar order.
std::span<const MenuEntry> Entries();

} // namespace MainMenuTable
