// ChildWindowMenus: the menus a result window shares with the main window.
#include "app/forms/ChildWindowMenus.h"

#include "app/MainMenuTable.h"
#include "app/clsMRU.h"
#include "app/forms/MainTravenor.h"
#include "app/forms/clsMRU_Menu.h"
#include "app/forms/frmMain.h"

#include <QAction>
#include <QMdiSubWindow>
#include <QMenu>
#include <QSet>

namespace ChildWindowMenus {

namespace {

using enum Visibility;
using enum Availability;

// What a result window's File menu has that the main window's has not.
const MenuEntry closeItems[] = {
    {2, "mnuClose", "&Close", "", Shown, Enabled, HelpTopic::CloseWindow, {}},
    {2, "mnuOpen", "&Open", "", Hidden, Disabled, HelpTopic::OpenView, {}},
};

// Items without a command of their own that hand their work to the main window.
struct NamedForward {
    const char* name;
    void (frmMain::*handler)();
};
const NamedForward namedForwards[] = {
    {"mnuExit", &frmMain::mnuExit_Click},
    {"mnuContents", &frmMain::mnuContents_Click},
    {"mnuOverview", &frmMain::mnuOverview_Click},
    {"mnuStartGuidePDF", &frmMain::mnuStartGuidePDF_Click},
    {"mnuSupport", &frmMain::mnuSupport_Click},
};

// Shared items whose command the window does not simply hand on.
const QSet<Command> ownCommands {Command::NewStudy, Command::OpenStudy, Command::PageLayout,
    Command::RunInter, Command::RunIntra};

[[nodiscard]] QMenu* menuOf(QWidget* window, const char* name)
{
    return window->findChild<QMenu*>(QString::fromLatin1(name));
}

} // namespace

std::vector<MenuEntry> Table(const Design& design)
{
    std::vector<MenuEntry> table;
    bool inMainDisplay = false;
    for (const MenuEntry& e : MainMenuTable::Entries()) {
        const QLatin1String name(e.name);
        if (e.level == 1)
            inMainDisplay = name == QLatin1String("mnuDisplay");
        if (inMainDisplay) {
            // The window's own Display menu stands in the main window's empty one.
            if (e.level == 1)
                table.insert(table.end(), design.display.begin(), design.display.end());
            continue;
        }
        table.push_back(e);
        if (name == QLatin1String("mnuOpenTravenorSite")) {
            table.insert(table.end(), std::begin(closeItems), std::end(closeItems));
        } else if (name == QLatin1String("mnuPrintSetup")) {
            table.push_back(
                {2, "mnuPrint", design.printCaption, "", Shown, Disabled, HelpTopic::Print, {}});
            table.push_back({2, "mnuPrintCurrent", design.printCurrentCaption, "", Shown, Disabled,
                HelpTopic::PrintCurrent, {}});
        } else if (name == QLatin1String("mnuCascade") || name == QLatin1String("mnuTile")) {
            table.back().availability = Enabled; // a result window is there to arrange
        }
    }
    return table;
}

std::function<void()> Forward(frmMain* main, Command command)
{
    if (!main)
        return {};
    return [main = QPointer<frmMain>(main), command] {
        if (main)
            main->runCommand(command);
    };
}

void RefreshRecentFiles(frmMain* main, QWidget* window, const QHash<QString, QAction*>& items)
{
    const clsMRU* recent = main ? main->MRU() : nullptr;
    const int count = recent ? recent->Count() : 0;
    if (QAction* separator = items.value(QStringLiteral("mnuSep10")))
        separator->setVisible(count >= 1);
    if (recent)
        clsMRU_Menu::SetMenuForMRU(*recent, window);
}

void CloseFrame(QWidget* window)
{
    if (auto* frame = qobject_cast<QMdiSubWindow*>(window->parentWidget()))
        frame->close();
    else
        window->close();
}

void Connect(frmMain* main, QWidget* window, const QHash<QString, QAction*>& items, Hooks hooks)
{
    const auto item = [&items](const char* name) { return items.value(QString::fromLatin1(name)); };
    const auto onItem = [&](const char* name, std::function<void()> handler) {
        QAction* action = item(name);
        if (!action || !handler)
            return;
        QObject::connect(action, &QAction::triggered, window, [handler] { handler(); });
    };

    // The window's own work.
    onItem("mnuClose", hooks.close);
    if (hooks.runAnalysis) {
        onItem("mnuInter", [run = hooks.runAnalysis] { run(RunKind::Inter); });
        onItem("mnuIntra", [run = hooks.runAnalysis] { run(RunKind::Intra); });
    }
    const std::pair<const char*, std::function<void()>> printing[] = {
        {"mnuPageLayout", hooks.pageLayout},
        {"mnuPrint", hooks.print},
        {"mnuPrintCurrent", hooks.printCurrent},
    };
    for (const auto& [name, hook] : printing) {
        if (QAction* action = item(name))
            action->setEnabled(bool(hook));
        onItem(name, hook);
    }
    const QHash<QString, QAction*> kept = items;
    if (QMenu* menu = menuOf(window, "mnuHelp"))
        QObject::connect(menu, &QMenu::aboutToShow, window, [kept] {
            if (QAction* overview = kept.value(QStringLiteral("mnuOverview")))
                overview->setText(MainTravenor::ApplicationTitle + QStringLiteral(" &Overview"));
        });
    if (!main)
        return;

    // Items that stand for a command run it in the main window, but for those
    // the window carries out itself (page layout, the runs) or follows up
    // (the study items, below).
    for (const MenuEntry& e : MainMenuTable::Entries())
        if (e.command && !ownCommands.contains(*e.command))
            onItem(e.name, Forward(main, *e.command));
    for (const NamedForward& f : namedForwards)
        onItem(f.name, [main = QPointer<frmMain>(main), handler = f.handler] {
            if (main)
                (main->*handler)();
        });

    // The study items refresh this window's recent-studies list afterwards.
    const QPointer<frmMain> host(main);
    const QPointer<QWidget> self(window);
    const auto studyCommand = [host, self, kept](Command command) {
        return [host, self, kept, command] {
            if (!host)
                return;
            host->runCommand(command);
            if (self)
                RefreshRecentFiles(host, self, kept);
        };
    };
    onItem("mnuNewTravenorSite", studyCommand(Command::NewStudy));
    onItem("mnuOpenTravenorSite", studyCommand(Command::OpenStudy));
    if (QMenu* file = menuOf(window, "mnuFile")) {
        QObject::connect(file, &QMenu::triggered, window, [host, self, kept](QAction* action) {
            if (action->objectName() != QLatin1String("mnuMRU") || !host || !host->MRU())
                return;
            const int index = action->property("Index").toInt();
            host->OpenTravenorSite(host->MRU()->ITEM(index + 1), index + 1);
            if (self)
                RefreshRecentFiles(host, self, kept);
        });
    }
    onItem("mnuCascade", [host] {
        if (host)
            host->Arrange(0);
    });
    onItem("mnuTile", [host] {
        if (host)
            host->Arrange(1);
    });
    onItem("mnuArrange", [host] {
        if (host)
            host->Arrange(3);
    });

    // The shared items follow the main window's whenever it sets its own, not
    // only when their menu opens: their keys (Ctrl+N, Ctrl+M, Ctrl+A...) work
    // exactly when the main window's would. The View items, which follow
    // result files no signal reports, are set again as their menu opens.
    const auto follow = [host, self, kept] {
        if (!host || !self)
            return;
        host->SetAnalysisMenu(self);
        for (const char* name : {"mnuNewTravenorSite", "mnuOpenTravenorSite", "mnuPrintSetup"}) {
            const QString n = QString::fromLatin1(name);
            QAction* own = host->findChild<QAction*>(n);
            if (QAction* mine = kept.value(n); own && mine && own != mine)
                mine->setEnabled(own->isEnabled());
        }
    };
    follow();
    QObject::connect(host, &frmMain::studyItemsChanged, window, follow);
    if (QMenu* menu = menuOf(window, "mnuAnalysis"))
        QObject::connect(menu, &QMenu::aboutToShow, window, follow);
    if (QMenu* menu = menuOf(window, "mnuWindow"))
        QObject::connect(menu, &QMenu::aboutToShow, window, [host, menu] {
            if (host)
                host->ListChildWindows(menu);
        });
}

} // namespace ChildWindowMenus
