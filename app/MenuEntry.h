// MenuEntry: one row of a menu bar's table. The main window's table
// (MainMenuTable) is also the table of the program's commands: a command's row
// there gives its menu place, caption, shortcut, help topic and how it depends
// on the study. Windows build their menus from such tables (MenuTable).
#pragma once

#include "app/Command.h"
#include "app/HelpTopic.h"

#include <optional>

// Whether an entry appears in its menu. A hidden item never does, though the
// window's enabling may still reach it through its command.
enum class Visibility { Shown, Hidden };
// Whether an entry starts out enabled; the window's enabling rules may change
// it later.
enum class Availability { Enabled, Disabled };

// One entry of a menu bar: level 1 a menu, level 2 an item of the menu above,
// level 3 an item of a submenu (the level-2 entry just before it opens it).
struct MenuEntry {
    int level;
    const char* name;     // control name (objectName)
    const char* caption;  // "-" is a separator; a command's item shows the command's caption
    const char* shortcut; // key sequence or ""
    Visibility visibility;
    Availability availability;
    HelpTopic help;                 // the item's help topic
    std::optional<Command> command; // the main window's command the item stands for
    // A command's own row (its first in the main window's table) says how it
    // depends on the study and how the main window carries it out; other rows
    // leave them out.
    StudyUse study = StudyUse::None;
    Launch launch = Launch::Plain;
};
