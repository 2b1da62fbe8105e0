// MenuTable: menus and their items built from a table of entries.
#include "app/forms/MenuTable.h"

#include "app/forms/HelpService.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>

namespace MenuTable {

MenuTableBuild Build(QWidget* owner, std::span<const MenuEntry> table)
{
    // A level-2 entry opens a submenu only when the very next entry is level 3; each level-3 entry
    // then goes into the most recently opened submenu, and every other entry goes into the current
    // level-1 menu.
    MenuTableBuild built;
    QMenu* menu = nullptr;
    QMenu* submenu = nullptr;
    for (std::size_t i = 0; i < table.size(); ++i) {
        const MenuEntry& e = table[i];
        const bool opensSubmenu = e.level == 2 && i + 1 < table.size() && table[i + 1].level == 3;
        QMenu* into = e.level == 3 ? submenu : menu;
        const QString name = QString::fromLatin1(e.name);
        const QString caption
            = e.command ? Commands::caption(*e.command) : QString::fromLatin1(e.caption);
        QAction* action = nullptr;
        if (e.level == 1) {
            // Each level-1 entry starts a new menu owned by owner and ends the previous one, so
            // the entries after it are added to this menu.
            menu = new QMenu(caption, owner);
            menu->setObjectName(name);
            built.menus << menu;
            action = menu->menuAction();
            action->setObjectName(name);
        } else if (opensSubmenu) {
            // This dereferences menu, so a level-2 entry needs a level-1 entry somewhere before
            // it.
            submenu = menu->addMenu(caption);
            submenu->setObjectName(name);
            action = submenu->menuAction();
            action->setObjectName(name);
        } else if (caption == QLatin1String("-")) {
            action = into->addSeparator();
            action->setObjectName(name);
        } else {
            action = new QAction(caption, owner);
            action->setObjectName(name);
            if (*e.shortcut)
                action->setShortcut(QKeySequence(QString::fromLatin1(e.shortcut)));
            into->addAction(action);
        }
        // Visibility and enabled state are set on every action, including the menus' own actions
        // and separators.
        action->setVisible(e.visibility == Visibility::Shown);
        action->setEnabled(e.availability == Availability::Enabled);
        if (e.help != HelpTopic::None)
            HelpService::setContext(action, e.help);
        if (e.command)
            action->setProperty(CommandProperty, static_cast<int>(*e.command));
        // QHash::insert replaces an existing key, so when two entries share a name only the later
        // entry's action is kept.
        built.items.insert(name, action);
    }
    return built;
}

} // namespace MenuTable
