// TimeChildMenus: the time-series window's menus as data.
#include "timeseries/forms/TimeChildMenus.h"

namespace TimeChildMenus {
namespace {

constexpr bool H = true;  // hidden / disabled
constexpr bool V = false; // visible / enabled

const MenuEntry fileEntries[] = {
    {1, "mnuFile", "&File", "", V, V, 11000, {}},
    {2, "mnuNew", "&New", "", V, V, 11100, {}},
    {3, "mnuStiff", "&Stiff Pattern", "", V, V, 11110, {}},
    {3, "mnuTrilinear", "&Trilinear Diagram", "", V, V, 11120, {}},
    {3, "mnuSepFile1", "-", "", V, V, 0, {}},
    {3, "mnuTimeSeries", "&Multi-Line Time Series", "", V, V, 11130, {}},
    {3, "mnuScatterPlot", "&XY Scatter Plot", "", V, V, 11140, {}},
    {3, "mnuSepFile7", "-", "", V, V, 0, {}},
    {3, "mnuBoxCon", "&Box && Whisker Plot for Constituent", "", V, H, 11100, {}},
    {3, "mnuBoxWell", "Box && &Whisker Plot for Well", "", V, H, 11100, {}},
    {3, "mnuSepFile3", "-", "", V, V, 0, {}},
    {3, "mnuStatsCon", "&General Statistics for Constituent", "", V, H, 11100, {}},
    {3, "mnuStatsWell", "Ge&neral Statistics for Well", "", V, H, 11100, {}},
    {3, "mnuSep6", "-", "", V, V, 0, {}},
    {3, "mnuWaterQuality", "Water &Quality Table", "", V, H, 11100, {}},
    {3, "mnuDataSummary", "&Analytical Data Summary", "", V, H, 11100, {}},
    {3, "mnuDetectionReport", "&Detection Report", "", V, H, 11100, {}},
    {2, "mnuOpen", "&Open Saved Analysis...", "", V, V, 11200, {}},
    {2, "mnuClose", "&Close", "", V, V, 11300, {}},
    {2, "mnuSepFile4", "-", "", V, V, 0, {}},
    {2, "mnuSave", "&Save", "", V, V, 11400, {}},
    {2, "mnuSaveAs", "Save &As...", "", V, V, 11400, {}},
    {2, "mnuSepFile5", "-", "", V, V, 0, {}},
    {2, "mnuPageLayout", "Page &Layout...", "", V, V, 21600, {}},
    {2, "mnuPrintSetup", "Print Set&up...", "", V, V, 21700, {}},
    // Ctrl+P is the window's own key (it prints whichever bar is shown).
    {2, "mnuPrint", "&Print\tCtrl+P", "", V, V, 21800, {}},
    {2, "mnuSepFile6", "-", "", V, V, 0, {}},
    {2, "mnuSite", "Open Si&te", "", V, V, 11600, {}},
    {3, "mnuCurrentSite", "&Current Corvessa Site", "", V, V, 0, {}},
    {3, "mnuOtherSite", "&Other Corvessa Site...", "", H, H, 0, Command::OtherSite},
    {3, "mnuNewTravenorSite", "&New Travenor Site...", "", V, V, 0, Command::NewStudy},
    {3, "mnuOpenTravenorSite", "&Existing Travenor Site...", "", V, V, 0, Command::OpenStudy},
    {2, "mnuSep10", "-", "", H, V, 0, {}},
    {2, "mnuMRU", "MRU", "", H, H, 0, {}},
    {2, "mnuSep9", "-", "", V, V, 0, {}},
    {2, "mnuExit", "E&xit", "", V, V, 11900, {}},
};

const MenuEntry trailingEntries[] = {
    {1, "mnuDatabase", "&Database", "", V, V, 13000, {}},
    {2, "mnuMergeSampleData", "&Merge Sampling Data...", "Ctrl+M", V, V, 13500,
        Command::MergeSampleData},
    {2, "mnuSep12", "-", "", V, V, 0, {}},
    {2, "mnuEditDatabase", "&Edit Sampling Data...", "Ctrl+E", V, V, 13100, Command::EditDatabase},
    {2, "mnuEditLog", "&View Edit Log...", "", H, V, 0, {}},
    {2, "mnuExportDatabase", "E&xport Records...", "", V, V, 13800, Command::ExportDatabase},
    {2, "mnuDeleteDBRecords", "&Delete Records...", "", H, V, 0, {}},
    {2, "mnuSetUnits", "Set &Units...", "", V, V, 13400, {}},
    {2, "mnuCapitalize", "Set Capitali&zation...", "", V, V, 13600, Command::Capitalize},
    {2, "mnuSep11", "-", "", V, V, 0, {}},
    {2, "mnuDefineAggregates", "Define &Aggregates...", "", V, V, 13700, {}},
    {2, "mnuAliasConstituents", "Alias &Constituents...", "", V, V, 13200,
        Command::AliasConstituents},
    {2, "mnuAliasSamplePoints", "Alias &Sample Points...", "", V, V, 13250,
        Command::AliasSamplePoints},
    {2, "mnuSep13", "-", "", V, V, 0, {}},
    {2, "mnuDatabaseProperties", "Site &Information", "", V, V, 11800, {}},
    {1, "mnuSettings", "&Settings", "", V, V, 44000, {}},
    {2, "mnuOptions", "Plot &Options...", "", V, V, 44100, {}},
    {2, "mnuManualOutliers", "Enable &Manual Outliers", "", V, V, 44200, {}},
    {2, "mnuUnitConv", "&Unit Equivalences...", "", V, V, 12350, {}},
    {2, "mnuExportDatabaseSettings", "E&xport Database Records...", "", H, V, 13800,
        Command::ExportDatabase},
    {2, "mnuDefineAggregatesSettings", "Define &Aggregates...", "", H, V, 13700, {}},
    {1, "mnuWindow", "&Window", "", V, V, 26000, {}},
    {2, "mnuCascade", "&Cascade", "", V, V, 26300, {}},
    {2, "mnuTile", "&Tile", "", V, V, 26300, {}},
    {2, "mnuArrange", "&Arrange Icons", "", V, V, 26300, {}},
    {1, "mnuHelp", "&Help", "", V, V, 17000, {}},
    {2, "mnuContents", "&Contents", "", V, V, 17100, {}},
    {2, "mnuHelpSearch", "Search for &Help On...", "Ctrl+H", V, V, 17200, {}},
    {2, "mnuHowToUseHelp", "How to &Use Help", "", V, V, 17400, {}},
    {2, "mnuSepHelp1", "-", "", V, V, 0, {}},
    {2, "mnuOverview", "Corvessa Travenor &Overview", "", V, V, 17500, {}},
    {2, "mnuStartGuidePDF", "&Getting Started Guide", "", V, V, 17800, {}},
    {2, "mnuShortcuts", "&Shortcuts", "", V, V, 17300, {}},
    {2, "mnuSepHelp2", "-", "", V, V, 0, {}},
    {2, "mnuWeb", "Corvessa Travenor on the &Web", "", V, V, 17900, {}},
    {3, "mnuWebHome", "Corvessa Travenor &Home", "", V, V, 17900, {}},
    {3, "mnuWebFAQs", "&FAQs", "", V, V, 17900, {}},
    {3, "mnuWebNews", "&News", "", V, V, 17900, {}},
    {3, "mnuWebMaker", "&Arbelon Systems", "", V, V, 17900, {}},
    {2, "mnuSepHelp3", "-", "", V, V, 0, {}},
    {2, "mnuSupport", "&Technical Support", "", V, V, 17600, {}},
    {2, "mnuInformation", "System &Information", "", V, V, 17700, {}},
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
