// TimeChildMenus: the time-series window's menus as data.
#include "timeseries/forms/TimeChildMenus.h"

namespace TimeChildMenus {
namespace {

constexpr bool H = true;  // hidden / disabled
constexpr bool V = false; // visible / enabled

const MenuEntry fileEntries[] = {
    {1, "mnuFile", "&File", "", V, V, HelpTopic::FileMenu, {}},
    {2, "mnuNew", "&New", "", V, V, HelpTopic::PlotNew, {}},
    {3, "mnuStiff", "&Stiff Pattern", "", V, V, HelpTopic::PlotNewStiff, {}},
    {3, "mnuTrilinear", "&Trilinear Diagram", "", V, V, HelpTopic::PlotNewTrilinear, {}},
    {3, "mnuSepFile1", "-", "", V, V, HelpTopic::None, {}},
    {3, "mnuTimeSeries", "&Multi-Line Time Series", "", V, V, HelpTopic::PlotNewTimeSeries, {}},
    {3, "mnuScatterPlot", "&XY Scatter Plot", "", V, V, HelpTopic::PlotNewScatter, {}},
    {3, "mnuSepFile7", "-", "", V, V, HelpTopic::None, {}},
    {3, "mnuBoxCon", "&Box && Whisker Plot for Constituent", "", V, H, HelpTopic::PlotNew, {}},
    {3, "mnuBoxWell", "Box && &Whisker Plot for Well", "", V, H, HelpTopic::PlotNew, {}},
    {3, "mnuSepFile3", "-", "", V, V, HelpTopic::None, {}},
    {3, "mnuStatsCon", "&General Statistics for Constituent", "", V, H, HelpTopic::PlotNew, {}},
    {3, "mnuStatsWell", "Ge&neral Statistics for Well", "", V, H, HelpTopic::PlotNew, {}},
    {3, "mnuSep6", "-", "", V, V, HelpTopic::None, {}},
    {3, "mnuWaterQuality", "Water &Quality Table", "", V, H, HelpTopic::PlotNew, {}},
    {3, "mnuDataSummary", "&Analytical Data Summary", "", V, H, HelpTopic::PlotNew, {}},
    {3, "mnuDetectionReport", "&Detection Report", "", V, H, HelpTopic::PlotNew, {}},
    {2, "mnuOpen", "&Open Saved Analysis...", "", V, V, HelpTopic::PlotOpen, {}},
    {2, "mnuClose", "&Close", "", V, V, HelpTopic::PlotClose, {}},
    {2, "mnuSepFile4", "-", "", V, V, HelpTopic::None, {}},
    {2, "mnuSave", "&Save", "", V, V, HelpTopic::PlotSave, {}},
    {2, "mnuSaveAs", "Save &As...", "", V, V, HelpTopic::PlotSave, {}},
    {2, "mnuSepFile5", "-", "", V, V, HelpTopic::None, {}},
    {2, "mnuPageLayout", "Page &Layout...", "", V, V, HelpTopic::PageLayout, {}},
    {2, "mnuPrintSetup", "Print Set&up...", "", V, V, HelpTopic::PrintSetup, {}},
    // Ctrl+P is the window's own key (it prints whichever bar is shown).
    {2, "mnuPrint", "&Print\tCtrl+P", "", V, V, HelpTopic::PlotPrint, {}},
    {2, "mnuSepFile6", "-", "", V, V, HelpTopic::None, {}},
    {2, "mnuSite", "Open Si&te", "", V, V, HelpTopic::CloseWindow, {}},
    {3, "mnuCurrentSite", "&Current Corvessa Site", "", V, V, HelpTopic::None, {}},
    {3, "mnuOtherSite", "&Other Corvessa Site...", "", H, H, HelpTopic::None, Command::OtherSite},
    {3, "mnuNewTravenorSite", "&New Travenor Site...", "", V, V, HelpTopic::None,
        Command::NewStudy},
    {3, "mnuOpenTravenorSite", "&Existing Travenor Site...", "", V, V, HelpTopic::None,
        Command::OpenStudy},
    {2, "mnuSep10", "-", "", H, V, HelpTopic::None, {}},
    {2, "mnuMRU", "MRU", "", H, H, HelpTopic::None, {}},
    {2, "mnuSep9", "-", "", V, V, HelpTopic::None, {}},
    {2, "mnuExit", "E&xit", "", V, V, HelpTopic::Exit, {}},
};

const MenuEntry trailingEntries[] = {
    {1, "mnuDatabase", "&Database", "", V, V, HelpTopic::DatabaseMenu, {}},
    {2, "mnuMergeSampleData", "&Merge Sampling Data...", "Ctrl+M", V, V, HelpTopic::MergeData,
        Command::MergeSampleData},
    {2, "mnuSep12", "-", "", V, V, HelpTopic::None, {}},
    {2, "mnuEditDatabase", "&Edit Sampling Data...", "Ctrl+E", V, V, HelpTopic::EditRecords,
        Command::EditDatabase},
    {2, "mnuEditLog", "&View Edit Log...", "", H, V, HelpTopic::None, {}},
    {2, "mnuExportDatabase", "E&xport Records...", "", V, V, HelpTopic::ExportRecords,
        Command::ExportDatabase},
    {2, "mnuDeleteDBRecords", "&Delete Records...", "", H, V, HelpTopic::None, {}},
    {2, "mnuSetUnits", "Set &Units...", "", V, V, HelpTopic::SetUnits, {}},
    {2, "mnuCapitalize", "Set Capitali&zation...", "", V, V, HelpTopic::Capitalization,
        Command::Capitalize},
    {2, "mnuSep11", "-", "", V, V, HelpTopic::None, {}},
    {2, "mnuDefineAggregates", "Define &Aggregates...", "", V, V, HelpTopic::DefineAggregates, {}},
    {2, "mnuAliasConstituents", "Alias &Constituents...", "", V, V, HelpTopic::AliasAdverseEvents,
        Command::AliasConstituents},
    {2, "mnuAliasSamplePoints", "Alias &Sample Points...", "", V, V, HelpTopic::AliasDrugs,
        Command::AliasSamplePoints},
    {2, "mnuSep13", "-", "", V, V, HelpTopic::None, {}},
    {2, "mnuDatabaseProperties", "Site &Information", "", V, V, HelpTopic::StudyInformation, {}},
    {1, "mnuSettings", "&Settings", "", V, V, HelpTopic::PlotSettingsMenu, {}},
    {2, "mnuOptions", "Plot &Options...", "", V, V, HelpTopic::PlotOptions, {}},
    {2, "mnuManualOutliers", "Enable &Manual Outliers", "", V, V, HelpTopic::ManualOutliers, {}},
    {2, "mnuUnitConv", "&Unit Equivalences...", "", V, V, HelpTopic::UnitEquivalences, {}},
    {2, "mnuExportDatabaseSettings", "E&xport Database Records...", "", H, V,
        HelpTopic::ExportRecords, Command::ExportDatabase},
    {2, "mnuDefineAggregatesSettings", "Define &Aggregates...", "", H, V,
        HelpTopic::DefineAggregates, {}},
    {1, "mnuWindow", "&Window", "", V, V, HelpTopic::PlotWindowMenu, {}},
    {2, "mnuCascade", "&Cascade", "", V, V, HelpTopic::PlotArrange, {}},
    {2, "mnuTile", "&Tile", "", V, V, HelpTopic::PlotArrange, {}},
    {2, "mnuArrange", "&Arrange Icons", "", V, V, HelpTopic::PlotArrange, {}},
    {1, "mnuHelp", "&Help", "", V, V, HelpTopic::HelpMenu, {}},
    {2, "mnuContents", "&Contents", "", V, V, HelpTopic::Contents, {}},
    {2, "mnuHelpSearch", "Search for &Help On...", "Ctrl+H", V, V, HelpTopic::HelpSearch, {}},
    {2, "mnuHowToUseHelp", "How to &Use Help", "", V, V, HelpTopic::HowToUseHelp, {}},
    {2, "mnuSepHelp1", "-", "", V, V, HelpTopic::None, {}},
    {2, "mnuOverview", "Corvessa Travenor &Overview", "", V, V, HelpTopic::Overview, {}},
    {2, "mnuStartGuidePDF", "&Getting Started Guide", "", V, V, HelpTopic::GettingStartedGuide, {}},
    {2, "mnuShortcuts", "&Shortcuts", "", V, V, HelpTopic::Shortcuts, {}},
    {2, "mnuSepHelp2", "-", "", V, V, HelpTopic::None, {}},
    {2, "mnuWeb", "Corvessa Travenor on the &Web", "", V, V, HelpTopic::Web, {}},
    {3, "mnuWebHome", "Corvessa Travenor &Home", "", V, V, HelpTopic::Web, {}},
    {3, "mnuWebFAQs", "&FAQs", "", V, V, HelpTopic::Web, {}},
    {3, "mnuWebNews", "&News", "", V, V, HelpTopic::Web, {}},
    {3, "mnuWebMaker", "&Arbelon Systems", "", V, V, HelpTopic::Web, {}},
    {2, "mnuSepHelp3", "-", "", V, V, HelpTopic::None, {}},
    {2, "mnuSupport", "&Technical Support", "", V, V, HelpTopic::About, {}},
    {2, "mnuInformation", "System &Information", "", V, V, HelpTopic::SystemInformation, {}},
};

} // namespace

std::span<const MenuEntry> FileMenu()
{
    return fileEntries;
}

std::span<const MenuEntry> TrailingMenus()
{
    return trailingEntries;
}

} // namespace TimeChildMenus
