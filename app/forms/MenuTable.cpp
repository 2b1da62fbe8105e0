// MenuTable: menus and their items built from a table of entries.
#include "MenuTable.h"

#include "HelpService.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>

namespace MenuTable {

MenuTableBuild Build(QWidget* owner, std::span<const MenuEntry> table)
{
    MenuTableBuild built;
    QMenu* menu = nullptr;
    for (const MenuEntry& e : table) {
        const QString name = QString::fromLatin1(e.name);
        const QString caption
            = e.command ? Commands::caption(*e.command) : QString::fromLatin1(e.caption);
        QAction* action = nullptr;
        if (e.level == 1) {
            menu = new QMenu(caption, owner);
            menu->setObjectName(name);
            built.menus << menu;
            action = menu->menuAction();
            action->setObjectName(name);
        } else if (caption == QLatin1String("-")) {
            action = menu->addSeparator();
            action->setObjectName(name);
        } else {
            action = new QAction(caption, owner);
            action->setObjectName(name);
            if (*e.shortcut)
                action->setShortcut(QKeySequence(QString::fromLatin1(e.shortcut)));
            menu->addAction(action);
        }
        action->setVisible(!e.hidden);
        action->setEnabled(!e.disabled);
        if (e.help)
            action->setProperty(HelpService::ContextProperty, e.help);
        built.items.insert(name, action);
    }
    return built;
}

} // namespace MenuTable
