// TimeChildMenus: the time-series window's own menus as data: File, Database,
// Settings, Window and Help, with every caption, shortcut and help number.
// The window's Edit and View menus sit between File and Database. Items that
// stand for a main-window command name it, so the main window enables and
// runs them by command whatever their caption says ("&Merge Sampling Data..."
// is the main window's Merge Data).
#pragma once

#include "app/forms/MenuTable.h"

#include <span>

namespace TimeChildMenus {

// File (up to and including Help's last item), before the Edit menus.
[[nodiscard]] std::span<const MenuEntry> FileMenu();
// Database, Settings, Window and Help, after the View menu.
[[nodiscard]] std::span<const MenuEntry> TrailingMenus();

} // namespace TimeChildMenus
