// MainMenuTable: the main window's menu bar as data.
#include "app/forms/MainMenuTable.h"

namespace MainMenuTable {

namespace {

constexpr bool H = true;  // hidden / disabled
constexpr bool V = false; // visible / enabled

const MenuEntry entries[] = {
    {1, "mnuFile", "&File", "", V, V, 11000, {}},
    {2, "mnuNewTravenorSite", nullptr, "Ctrl+N", V, V, 11700, Command::NewStudy},
    {2, "mnuOpenTravenorSite", nullptr, "Ctrl+O", V, V, 11750, Command::OpenStudy},
    {2, "mnuSep4", "-", "", V, V, 0, {}},
    {2, "mnuPageLayout", nullptr, "", V, H, 21600, Command::PageLayout},
    {2, "mnuPrintSetup", nullptr, "", V, V, 21700, Command::PrintSetup},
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
    {2, "mnuSep11", "-", "", H, V, 0, {}},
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
    {1, "mnuDisplay", "Dis&play", "", V, H, 15000, {}},
    {1, "mnuWindow", "&Window", "", V, V, 16000, {}},
    {2, "mnuCascade", "&Cascade", "", V, H, 16100, {}},
    {2, "mnuTile", "&Tile", "", V, H, 16200, {}},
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
    {2, "mnuWebHome", "Corvessa Travenor &Home", "", H, H, 17900, {}},
    {2, "mnuWebFAQs", "&FAQs", "", H, H, 17900, {}},
    {2, "mnuWebNews", "&News", "", H, H, 17900, {}},
    {2, "mnuWebMaker", "&Arbelon Systems", "", H, H, 17900, {}},
    {2, "mnuSep7", "-", "", H, V, 0, {}},
    {2, "mnuSupport", "&About Vigitrax", "", V, V, 17600, {}},
    {2, "mnuInformation", "System &Information", "", H, H, 17700, {}},
};

} // namespace

std::span<const MenuEntry> Entries()
{
    return entries;
}

} // namespace MainMenuTable
