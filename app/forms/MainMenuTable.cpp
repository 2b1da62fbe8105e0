// MainMenuTable: the main window's menu bar as data.
#include "app/forms/MainMenuTable.h"

namespace MainMenuTable {

namespace {

// H and V are the two flag columns' values: the same true reads as hidden in one column and
// disabled in the other, so each row states both flags outright rather than leaving either to a
// default.
constexpr bool H = true;  // hidden / disabled
constexpr bool V = false; // visible / enabled

// Row order is menu-bar order. A level 1 row opens a menu, and the level 2 rows after it, up to
// the next level 1 row, are that menu's items. So Display, followed directly by Window, has no
// items of its own. A "-" caption marks a separator, which carries HelpTopic::None and no command.
// Rows with {} as command run none through the table. One command may stand under two names, as
// Command::DefineAggregates does under mnuDefineAggregates and mnuDefineAggregatesSettings, both
// hidden. The name column, not the command, tells such rows apart.
const MenuEntry entries[] = {
    {1, "mnuFile", "&File", "", V, V, HelpTopic::FileMenu, {}},
    {2, "mnuNewTravenorSite", nullptr, "Ctrl+N", V, V, HelpTopic::NewStudy, Command::NewStudy},
    {2, "mnuOpenTravenorSite", nullptr, "Ctrl+O", V, V, HelpTopic::OpenStudy, Command::OpenStudy},
    {2, "mnuSep4", "-", "", V, V, HelpTopic::None, {}},
    {2, "mnuPageLayout", nullptr, "", V, H, HelpTopic::PageLayout, Command::PageLayout},
    {2, "mnuPrintSetup", nullptr, "", V, V, HelpTopic::PrintSetup, Command::PrintSetup},
    {2, "mnuSep10", "-", "", H, V, HelpTopic::None, {}},
    {2, "mnuMRU", "MRU", "", H, H, HelpTopic::None, {}},
    {2, "mnuSep9", "-", "", V, V, HelpTopic::None, {}},
    {2, "mnuExit", "E&xit", "", V, V, HelpTopic::Exit, {}},
    {1, "mnuDatabase", "&Database", "", V, V, HelpTopic::DatabaseMenu, {}},
    {2, "mnuMergeSampleData", nullptr, "Ctrl+M", V, V, HelpTopic::MergeData,
        Command::MergeSampleData},
    {2, "mnuSep12", "-", "", V, V, HelpTopic::None, {}},
    {2, "mnuEditDatabase", nullptr, "Ctrl+E", V, V, HelpTopic::EditRecords, Command::EditDatabase},
    {2, "mnuEditLog", nullptr, "", H, H, HelpTopic::None, Command::ViewEditLog},
    {2, "mnuExportDatabase", nullptr, "", V, V, HelpTopic::ExportRecords, Command::ExportDatabase},
    {2, "mnuDeleteDBRecords", nullptr, "", V, V, HelpTopic::DeleteRecords,
        Command::DeleteDBRecords},
    {2, "mnuSetUnits", nullptr, "", H, H, HelpTopic::SetUnits, Command::SetUnits},
    {2, "mnuCapitalize", nullptr, "", H, H, HelpTopic::Capitalization, Command::Capitalize},
    {2, "mnuSep11", "-", "", H, V, HelpTopic::None, {}},
    {2, "mnuDefineAggregates", nullptr, "", H, H, HelpTopic::DefineAggregates,
        Command::DefineAggregates},
    {2, "mnuAliasConstituents", nullptr, "", H, H, HelpTopic::AliasAdverseEvents,
        Command::AliasConstituents},
    {2, "mnuAliasSamplePoints", nullptr, "", H, H, HelpTopic::AliasDrugs,
        Command::AliasSamplePoints},
    {2, "mnuSep13", "-", "", V, V, HelpTopic::None, {}},
    {2, "mnuDatabaseProperties", nullptr, "", V, V, HelpTopic::StudyInformation,
        Command::DatabaseProperties},
    {1, "mnuSettings", "&Settings", "", V, V, HelpTopic::SettingsMenu, {}},
    {2, "mnuIonInfo", nullptr, "", H, H, HelpTopic::IonInformation, Command::IonInformation},
    {2, "mnuIons", "&Select Ions for New Analyses...", "", H, H, HelpTopic::SelectIons, {}},
    {2, "mnuStatOps", nullptr, "", V, V, HelpTopic::StatisticalOptions, Command::StatOps},
    {2, "mnuSep14", "-", "", V, V, HelpTopic::None, {}},
    {2, "mnuSelectAE", nullptr, "", V, V, HelpTopic::SelectAdverseEvents, Command::SelectAE},
    {2, "mnuSelectBackgroundDrug", nullptr, "", V, V, HelpTopic::SelectBackgroundDrugs,
        Command::SelectBackgroundDrug},
    {2, "mnuSelectComparatorDrug", nullptr, "", V, V, HelpTopic::SelectComparatorDrugs,
        Command::SelectComparatorDrug},
    {2, "mnuSelectIntraDrug", nullptr, "", V, V, HelpTopic::SelectIntraDrugs,
        Command::SelectIntraDrug},
    {2, "mnuSep15", "-", "", V, V, HelpTopic::None, {}},
    {2, "mnuSetTime", nullptr, "", V, V, HelpTopic::TimeWindows, Command::SetTime},
    {2, "mnuUnitConv", nullptr, "", H, H, HelpTopic::UnitEquivalences, Command::UnitEquivalences},
    {2, "mnuDefineAggregatesSettings", nullptr, "", H, H, HelpTopic::DefineAggregates,
        Command::DefineAggregates},
    {2, "mnuExportDatabaseSettings", "E&xport Database Records...", "", H, H,
        HelpTopic::ExportRecords, {}},
    {1, "mnuAnalysis", "&Analysis", "", V, V, HelpTopic::AnalysisMenu, {}},
    {2, "mnuInter", nullptr, "Ctrl+R", V, V, HelpTopic::RunInter, Command::RunInter},
    {2, "mnuViewInterGraphs", nullptr, "", V, V, HelpTopic::ViewInterGraphs,
        Command::ViewInterGraphs},
    {2, "mnuViewInterTables", nullptr, "", V, V, HelpTopic::ViewInterTables,
        Command::ViewInterTables},
    {2, "mnuSep2", "-", "", V, V, HelpTopic::None, {}},
    {2, "mnuIntra", nullptr, "Ctrl+A", V, V, HelpTopic::RunIntra, Command::RunIntra},
    {2, "mnuViewIntraGraphs", nullptr, "", V, V, HelpTopic::ViewIntraGraphs,
        Command::ViewIntraGraphs},
    {2, "mnuViewIntraTables", nullptr, "", V, V, HelpTopic::ViewIntraTables,
        Command::ViewIntraTables},
    {1, "mnuDisplay", "Dis&play", "", V, H, HelpTopic::DisplayMenu, {}},
    {1, "mnuWindow", "&Window", "", V, V, HelpTopic::WindowMenu, {}},
    {2, "mnuCascade", "&Cascade", "", V, H, HelpTopic::Cascade, {}},
    {2, "mnuTile", "&Tile", "", V, H, HelpTopic::Tile, {}},
    {2, "mnuArrange", "&Arrange Icons", "", H, H, HelpTopic::ArrangeIcons, {}},
    {1, "mnuHelp", "&Help", "", V, V, HelpTopic::HelpMenu, {}},
    {2, "mnuContents", "&Contents", "", V, V, HelpTopic::Contents, {}},
    {2, "mnuHelpSearch", "Search for &Help On...", "Ctrl+H", H, H, HelpTopic::HelpSearch, {}},
    {2, "mnuHowToUseHelp", "How to &Use Help", "", H, H, HelpTopic::HowToUseHelp, {}},
    {2, "mnuSep1", "-", "", V, V, HelpTopic::None, {}},
    {2, "mnuOverview", "Vigitrax &Overview", "", V, V, HelpTopic::Overview, {}},
    {2, "mnuStartGuidePDF", "&Getting Started Guide", "", V, V, HelpTopic::GettingStartedGuide, {}},
    {2, "mnuShortcuts", "&Shortcuts", "", H, H, HelpTopic::Shortcuts, {}},
    {2, "mnuSep3", "-", "", H, V, HelpTopic::None, {}},
    {2, "mnuWeb", "Corvessa Travenor on the &Web", "", H, H, HelpTopic::Web, {}},
    {2, "mnuWebHome", "Corvessa Travenor &Home", "", H, H, HelpTopic::Web, {}},
    {2, "mnuWebFAQs", "&FAQs", "", H, H, HelpTopic::Web, {}},
    {2, "mnuWebNews", "&News", "", H, H, HelpTopic::Web, {}},
    {2, "mnuWebMaker", "&Arbelon Systems", "", H, H, HelpTopic::Web, {}},
    {2, "mnuSep7", "-", "", H, V, HelpTopic::None, {}},
    {2, "mnuSupport", "&About Vigitrax", "", V, V, HelpTopic::About, {}},
    {2, "mnuInformation", "System &Information", "", H, H, HelpTopic::SystemInformation, {}},
};

} // namespace

// The span views the namespace-scope array itself, not a copy. Since the array has static storage,
// the span stays valid for the whole run, and every caller sees the same rows in the same order.
std::span<const MenuEntry> Entries()
{
    // The array converts to the span implicitly, with its length taken from the array's size.
    // Adding or removing a row needs no change here.
    return entries;
}

} // namespace MainMenuTable
