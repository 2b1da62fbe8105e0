// ChildWindowMenus: the menus a result window shares with the main window.
#include "ChildWindowMenus.h"

#include "MainTravenor.h"
#include "clsMRU.h"
#include "clsMRU_Menu.h"
#include "frmMain.h"

#include <QAction>
#include <QMenu>

namespace ChildWindowMenus {

namespace {

constexpr bool H = true;  // hidden / disabled
constexpr bool V = false; // visible / enabled

// Hidden items are never shown; the main window's enabling may still reach
// them by their command.
const MenuEntry fileHead[] = {
    {1, "mnuFile", "&File", "", V, V, 11000, {}},
    {2, "mnuNewTravenorSite", nullptr, "Ctrl+N", V, V, 11700, Command::NewStudy},
    {2, "mnuOpenTravenorSite", nullptr, "Ctrl+O", V, V, 11750, Command::OpenStudy},
    {2, "mnuClose", "&Close", "", V, V, 11600, {}},
    {2, "mnuOpen", "&Open", "", H, H, 11105, {}},
    {2, "mnuSep4", "-", "", V, V, 0, {}},
    {2, "mnuPageLayout", "Page &Layout...", "", V, H, 21600, {}},
    {2, "mnuPrintSetup", nullptr, "", V, V, 21700, Command::PrintSetup},
};

const MenuEntry fileTailAndShared[] = {
    {2, "mnuSep10", "-", "", H, V, 0, {}},
    {2, "mnuMRU", "MRU", "", H, H, 0, {}},
    {2, "mnuSep9", "-", "", V, V, 0, {}},
    {2, "mnuExit", "E&xit", "", V, V, 11900, {}},
    {1, "mnuDatabase", "&Database", "", V, V, 13000, {}},
    {2, "mnuMergeSampleData", nullptr, "Ctrl+M", V, V, 13500, Command::MergeSampleData},
    {2, "mnuSep12", "-", "", V, V, 0, {}},
    {2, "mnuEditDatabase", nullptr, "Ctrl+E", V, V, 13100, Command::EditDatabase},
    {2, "mnuEditLog", nullptr, "", H, H, 0, Command::ViewEditLog},
    {2, "mnuExportDatabase", nullptr, "", V, V, 13800, Command::ExportDatabase},
    {2, "mnuDeleteDBRecords", nullptr, "", V, V, 13750, Command::DeleteDBRecords},
    {2, "mnuSetUnits", nullptr, "", H, H, 13400, Command::SetUnits},
    {2, "mnuCapitalize", nullptr, "", H, H, 13600, Command::Capitalize},
    {2, "mnuDefineAggregates", nullptr, "", H, H, 13700, Command::DefineAggregates},
    {2, "mnuAliasConstituents", nullptr, "", H, H, 13200, Command::AliasConstituents},
    {2, "mnuAliasSamplePoints", nullptr, "", H, H, 13250, Command::AliasSamplePoints},
    {2, "mnuSep13", "-", "", V, V, 0, {}},
    {2, "mnuDatabaseProperties", nullptr, "", V, V, 11800, Command::DatabaseProperties},
    {1, "mnuSettings", "&Settings", "", V, V, 12000, {}},
    {2, "mnuIonInfo", nullptr, "", H, H, 12100, Command::IonInformation},
    {2, "mnuIons", "&Select Ions for New Analyses...", "", H, H, 12200, {}},
    {2, "mnuStatOps", nullptr, "", V, V, 12300, Command::StatOps},
    {2, "mnuSep14", "-", "", V, V, 0, {}},
    {2, "mnuSelectAE", nullptr, "", V, V, 12400, Command::SelectAE},
    {2, "mnuSelectBackgroundDrug", nullptr, "", V, V, 12500, Command::SelectBackgroundDrug},
    {2, "mnuSelectComparatorDrug", nullptr, "", V, V, 12600, Command::SelectComparatorDrug},
    {2, "mnuSelectIntraDrug", nullptr, "", V, V, 12700, Command::SelectIntraDrug},
    {2, "mnuSep15", "-", "", V, V, 0, {}},
    {2, "mnuSetTime", nullptr, "", V, V, 5100, Command::SetTime},
    {2, "mnuUnitConv", nullptr, "", H, H, 12350, Command::UnitEquivalences},
    {2, "mnuDefineAggregatesSettings", nullptr, "", H, H, 13700, Command::DefineAggregates},
    {2, "mnuExportDatabaseSettings", "E&xport Database Records...", "", H, H, 13800, {}},
    {1, "mnuAnalysis", "&Analysis", "", V, V, 18000, {}},
    {2, "mnuInter", nullptr, "Ctrl+R", V, V, 18100, Command::RunInter},
    {2, "mnuViewInterGraphs", nullptr, "", V, V, 18300, Command::ViewInterGraphs},
    {2, "mnuViewInterTables", nullptr, "", V, V, 18400, Command::ViewInterTables},
    {2, "mnuSep2", "-", "", V, V, 0, {}},
    {2, "mnuIntra", nullptr, "Ctrl+A", V, V, 18200, Command::RunIntra},
    {2, "mnuViewIntraGraphs", nullptr, "", V, V, 18500, Command::ViewIntraGraphs},
    {2, "mnuViewIntraTables", nullptr, "", V, V, 18600, Command::ViewIntraTables},
};

const MenuEntry windowAndHelp[] = {
    {1, "mnuWindow", "&Window", "", V, V, 16000, {}},
    {2, "mnuCascade", "&Cascade", "", V, V, 16100, {}},
    {2, "mnuTile", "&Tile", "", V, V, 16200, {}},
    {2, "mnuArrange", "&Arrange Icons", "", H, H, 16300, {}},
    {1, "mnuHelp", "&Help", "", V, V, 17000, {}},
    {2, "mnuContents", "&Contents", "", V, V, 17100, {}},
    {2, "mnuHelpSearch", "Search for &Help On...", "Ctrl+H", H, H, 17200, {}},
    {2, "mnuHowToUseHelp", "How to &Use Help", "", H, H, 17400, {}},
    {2, "mnuSep1", "-", "", V, V, 0, {}},
    {2, "mnuOverview", "Vigitrax &Overview", "", V, V, 17500, {}},
    {2, "mnuStartGuidePDF", "&Getting Started Guide", "", V, V, 17800, {}},
    {2, "mnuShortcuts", "&Shortcuts", "", H, H, 17300, {}},
    {2, "mnuSep3", "-", "", H, V, 0, {}},
    {2, "mnuWeb", "Corvessa Travenor on the &Web", "", H, H, 17900, {}},
    {2, "mnuSep7", "-", "", H, V, 0, {}},
    {2, "mnuSupport", "&About Vigitrax", "", V, V, 17600, {}},
    {2, "mnuInformation", "System &Information", "", H, H, 17700, {}},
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

QMenu* menuOf(QWidget* window, const char* name)
{
    return window->findChild<QMenu*>(QString::fromLatin1(name));
}

} // namespace

std::vector<MenuEntry> Table(const Design& design)
{
    std::vector<MenuEntry> table(std::begin(fileHead), std::end(fileHead));
    table.push_back({2, "mnuPrint", design.printCaption, "", V, H, 11160, {}});
    table.push_back({2, "mnuPrintCurrent", design.printCurrentCaption, "", V, H, 11170, {}});
    table.insert(table.end(), std::begin(fileTailAndShared), std::end(fileTailAndShared));
    table.insert(table.end(), design.display.begin(), design.display.end());
    table.insert(table.end(), std::begin(windowAndHelp), std::end(windowAndHelp));
    return table;
}

std::function<void()> Forward(frmMain* main, Command command)
{
    if (!main)
        return {};
    void (frmMain::*handler)() = nullptr;
    switch (command) {
    case Command::PrintSetup:
        handler = &frmMain::mnuPrintSetup_Click;
        break;
    case Command::MergeSampleData:
        handler = &frmMain::mnuMergeSampleData_Click;
        break;
    case Command::EditDatabase:
        handler = &frmMain::mnuEditDatabase_Click;
        break;
    case Command::ExportDatabase:
        handler = &frmMain::mnuExportDatabase_Click;
        break;
    case Command::DeleteDBRecords:
        handler = &frmMain::mnuDeleteDBRecords_Click;
        break;
    case Command::DatabaseProperties:
        handler = &frmMain::mnuDatabaseProperties_Click;
        break;
    case Command::StatOps:
        handler = &frmMain::mnuStatOps_Click;
        break;
    case Command::SelectAE:
        handler = &frmMain::mnuSelectAE_Click;
        break;
    case Command::SelectBackgroundDrug:
        handler = &frmMain::mnuSelectBackgroundDrug_Click;
        break;
    case Command::SelectComparatorDrug:
        handler = &frmMain::mnuSelectComparatorDrug_Click;
        break;
    case Command::SelectIntraDrug:
        handler = &frmMain::mnuSelectIntraDrug_Click;
        break;
    case Command::SetTime:
        handler = &frmMain::mnuSetTime_Click;
        break;
    case Command::ViewInterGraphs:
        handler = &frmMain::mnuViewInterGraphs_Click;
        break;
    case Command::ViewInterTables:
        handler = &frmMain::mnuViewInterTables_Click;
        break;
    case Command::ViewIntraGraphs:
        handler = &frmMain::mnuViewIntraGraphs_Click;
        break;
    case Command::ViewIntraTables:
        handler = &frmMain::mnuViewIntraTables_Click;
        break;
    case Command::Capitalize:
        handler = &frmMain::mnuCapitalize_Click;
        break;
    case Command::AliasConstituents:
        handler = &frmMain::mnuAliasConstituents_Click;
        break;
    case Command::AliasSamplePoints:
        handler = &frmMain::mnuAliasSamplePoints_Click;
        break;
    default:
        return {};
    }
    return [main = QPointer<frmMain>(main), handler] {
        if (main)
            (main->*handler)();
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
        onItem("mnuInter", [run = hooks.runAnalysis] { run(true); });
        onItem("mnuIntra", [run = hooks.runAnalysis] { run(false); });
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

    // Items that stand for a command reach the main window's handler of it.
    for (const MenuEntry& e : fileTailAndShared)
        if (e.command)
            onItem(e.name, Forward(main, *e.command));
    onItem("mnuPrintSetup", Forward(main, Command::PrintSetup));
    for (const NamedForward& f : namedForwards)
        onItem(f.name, [main = QPointer<frmMain>(main), handler = f.handler] {
            if (main)
                (main->*handler)();
        });

    // The study items refresh this window's recent-studies list afterwards.
    const QPointer<frmMain> host(main);
    const QPointer<QWidget> self(window);
    const auto studyCommand = [host, self, kept](void (frmMain::*handler)()) {
        return [host, self, kept, handler] {
            if (!host)
                return;
            (host->*handler)();
            if (self)
                RefreshRecentFiles(host, self, kept);
        };
    };
    onItem("mnuNewTravenorSite", studyCommand(&frmMain::mnuNewTravenorSite_Click));
    onItem("mnuOpenTravenorSite", studyCommand(&frmMain::mnuOpenTravenorSite_Click));
    if (QMenu* file = menuOf(window, "mnuFile")) {
        QObject::connect(file, &QMenu::triggered, window, [host, self, kept](QAction* action) {
            if (action->objectName() != QLatin1String("mnuMRU") || !host || !host->MRU())
                return;
            const int index = action->property("Index").toInt();
            host->OpenTravenorSite(host->MRU()->ITEM(index + 1), index + 1);
            if (self)
                RefreshRecentFiles(host, self, kept);
        });
        // The items the main window wires follow its own.
        QObject::connect(file, &QMenu::aboutToShow, window, [host, kept] {
            if (!host)
                return;
            for (const char* name :
                {"mnuNewTravenorSite", "mnuOpenTravenorSite", "mnuPrintSetup"}) {
                const QString n = QString::fromLatin1(name);
                QAction* own = host->findChild<QAction*>(n);
                if (QAction* mine = kept.value(n); own && mine)
                    mine->setEnabled(own->isEnabled());
            }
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

    // Opening a menu: the main window's enabling, then the window's own.
    for (const char* name : {"mnuDatabase", "mnuSettings"})
        if (QMenu* menu = menuOf(window, name))
            QObject::connect(menu, &QMenu::aboutToShow, window, [host, self] {
                if (host && self)
                    host->SetDatabaseMenu(self);
            });
    if (QMenu* menu = menuOf(window, "mnuAnalysis"))
        QObject::connect(
            menu, &QMenu::aboutToShow, window, [host, self, shown = hooks.analysisMenuShown] {
                if (host && self)
                    host->SetAnalysisMenu(self);
                if (shown)
                    shown();
            });
    if (QMenu* menu = menuOf(window, "mnuWindow"))
        QObject::connect(menu, &QMenu::aboutToShow, window, [host, menu] {
            if (host)
                host->ListChildWindows(menu);
        });
}

} // namespace ChildWindowMenus
