// TimeChildMenus: the time-series window's menus as data.
#include "timeseries/forms/TimeChildMenus.h"

namespace TimeChildMenus {
namespace {

using enum Visibility;
using enum Availability;

// The File menu, read in array order: the first field is 1 on the File title, 2 on the entries
// after it and 3 on each run following a level-2 entry such as mnuNew or mnuSite, so an entry's
// place in the array, not only its fields, decides which run it joins. A caption of "-" always
// goes with HelpTopic::None; as Qt reads captions, "&" marks the mnemonic and "&&" shows one
// ampersand. The report entries under mnuNew are shown but Disabled, all pointing at the PlotNew
// help.
const MenuEntry fileEntries[] = {
    {1, "mnuFile", "&File", "", Shown, Enabled, HelpTopic::FileMenu, {}},
    {2, "mnuNew", "&New", "", Shown, Enabled, HelpTopic::PlotNew, {}},
    {3, "mnuStiff", "&Stiff Pattern", "", Shown, Enabled, HelpTopic::PlotNewStiff, {}},
    {3, "mnuTrilinear", "&Trilinear Diagram", "", Shown, Enabled, HelpTopic::PlotNewTrilinear, {}},
    {3, "mnuSepFile1", "-", "", Shown, Enabled, HelpTopic::None, {}},
    {3, "mnuTimeSeries", "&Multi-Line Time Series", "", Shown, Enabled,
        HelpTopic::PlotNewTimeSeries, {}},
    {3, "mnuScatterPlot", "&XY Scatter Plot", "", Shown, Enabled, HelpTopic::PlotNewScatter, {}},
    {3, "mnuSepFile7", "-", "", Shown, Enabled, HelpTopic::None, {}},
    {3, "mnuBoxCon", "&Box && Whisker Plot for Constituent", "", Shown, Disabled,
        HelpTopic::PlotNew, {}},
    {3, "mnuBoxWell", "Box && &Whisker Plot for Well", "", Shown, Disabled, HelpTopic::PlotNew, {}},
    {3, "mnuSepFile3", "-", "", Shown, Enabled, HelpTopic::None, {}},
    {3, "mnuStatsCon", "&General Statistics for Constituent", "", Shown, Disabled,
        HelpTopic::PlotNew, {}},
    {3, "mnuStatsWell", "Ge&neral Statistics for Well", "", Shown, Disabled, HelpTopic::PlotNew,
        {}},
    {3, "mnuSep6", "-", "", Shown, Enabled, HelpTopic::None, {}},
    {3, "mnuWaterQuality", "Water &Quality Table", "", Shown, Disabled, HelpTopic::PlotNew, {}},
    {3, "mnuDataSummary", "&Analytical Data Summary", "", Shown, Disabled, HelpTopic::PlotNew, {}},
    {3, "mnuDetectionReport", "&Detection Report", "", Shown, Disabled, HelpTopic::PlotNew, {}},
    {2, "mnuOpen", "&Open Saved Analysis...", "", Shown, Enabled, HelpTopic::PlotOpen, {}},
    {2, "mnuClose", "&Close", "", Shown, Enabled, HelpTopic::PlotClose, {}},
    {2, "mnuSepFile4", "-", "", Shown, Enabled, HelpTopic::None, {}},
    {2, "mnuSave", "&Save", "", Shown, Enabled, HelpTopic::PlotSave, {}},
    {2, "mnuSaveAs", "Save &As...", "", Shown, Enabled, HelpTopic::PlotSave, {}},
    {2, "mnuSepFile5", "-", "", Shown, Enabled, HelpTopic::None, {}},
    {2, "mnuPageLayout", "Page &Layout...", "", Shown, Enabled, HelpTopic::PageLayout, {}},
    {2, "mnuPrintSetup", "Print Set&up...", "", Shown, Enabled, HelpTopic::PrintSetup, {}},
    // Ctrl+P is the window's own key (it prints whichever bar is shown).
    {2, "mnuPrint", "&Print\tCtrl+P", "", Shown, Enabled, HelpTopic::PlotPrint, {}},
    {2, "mnuSepFile6", "-", "", Shown, Enabled, HelpTopic::None, {}},
    // Its items open or create a study: its help is the page of opening one,
    // theirs the section of the box each opens.
    {2, "mnuSite", "Open Si&te", "", Shown, Enabled, HelpTopic::OpenStudy, {}},
    {3, "mnuCurrentSite", "&Current Corvessa Site", "", Shown, Enabled, HelpTopic::None, {}},
    {3, "mnuOtherSite", "&Other Corvessa Site...", "", Hidden, Disabled, HelpTopic::None,
        Command::OtherSite},
    {3, "mnuNewTravenorSite", "&New Travenor Site...", "", Shown, Enabled, HelpTopic::NewStudy,
        Command::NewStudy},
    {3, "mnuOpenTravenorSite", "&Existing Travenor Site...", "", Shown, Enabled,
        HelpTopic::OpenStudy, Command::OpenStudy},
    {2, "mnuSep10", "-", "", Hidden, Enabled, HelpTopic::None, {}},
    {2, "mnuMRU", "MRU", "", Hidden, Disabled, HelpTopic::None, {}},
    {2, "mnuSep9", "-", "", Shown, Enabled, HelpTopic::None, {}},
    {2, "mnuExit", "E&xit", "", Shown, Enabled, HelpTopic::Exit, {}},
};

// Database, Settings, Window and Help titles at level 1 in that order, each followed by its
// level-2 entries; only mnuWeb has a level-3 run under it. The fourth field holds the shortcut
// text (Ctrl+M, Ctrl+E, Ctrl+H), whereas mnuPrint above writes its key into the caption.
// mnuExportDatabaseSettings and mnuDefineAggregatesSettings are Hidden copies, under Settings, of
// Database entries: the first names the same Command::ExportDatabase as mnuExportDatabase, so both
// stand for one main-window command; the second repeats caption and help but has no command.
// mnuEditLog and mnuDeleteDBRecords are Hidden without a help topic.
const MenuEntry trailingEntries[] = {
    {1, "mnuDatabase", "&Database", "", Shown, Enabled, HelpTopic::DatabaseMenu, {}},
    {2, "mnuMergeSampleData", "&Merge Sampling Data...", "Ctrl+M", Shown, Enabled,
        HelpTopic::MergeData, Command::MergeSampleData},
    {2, "mnuSep12", "-", "", Shown, Enabled, HelpTopic::None, {}},
    {2, "mnuEditDatabase", "&Edit Sampling Data...", "Ctrl+E", Shown, Enabled,
        HelpTopic::EditRecords, Command::EditDatabase},
    {2, "mnuEditLog", "&View Edit Log...", "", Hidden, Enabled, HelpTopic::None, {}},
    {2, "mnuExportDatabase", "E&xport Records...", "", Shown, Enabled, HelpTopic::ExportRecords,
        Command::ExportDatabase},
    {2, "mnuDeleteDBRecords", "&Delete Records...", "", Hidden, Enabled, HelpTopic::None, {}},
    {2, "mnuSetUnits", "Set &Units...", "", Shown, Enabled, HelpTopic::SetUnits, {}},
    {2, "mnuCapitalize", "Set Capitali&zation...", "", Shown, Enabled, HelpTopic::Capitalization,
        Command::Capitalize},
    {2, "mnuSep11", "-", "", Shown, Enabled, HelpTopic::None, {}},
    {2, "mnuDefineAggregates", "Define &Aggregates...", "", Shown, Enabled,
        HelpTopic::DefineAggregates, {}},
    {2, "mnuAliasConstituents", "Alias &Constituents...", "", Shown, Enabled,
        HelpTopic::AliasAdverseEvents, Command::AliasConstituents},
    {2, "mnuAliasSamplePoints", "Alias &Sample Points...", "", Shown, Enabled,
        HelpTopic::AliasDrugs, Command::AliasSamplePoints},
    {2, "mnuSep13", "-", "", Shown, Enabled, HelpTopic::None, {}},
    {2, "mnuDatabaseProperties", "Site &Information", "", Shown, Enabled,
        HelpTopic::StudyInformation, {}},
    {1, "mnuSettings", "&Settings", "", Shown, Enabled, HelpTopic::PlotSettingsMenu, {}},
    {2, "mnuOptions", "Plot &Options...", "", Shown, Enabled, HelpTopic::PlotOptions, {}},
    {2, "mnuManualOutliers", "Enable &Manual Outliers", "", Shown, Enabled,
        HelpTopic::ManualOutliers, {}},
    {2, "mnuUnitConv", "&Unit Equivalences...", "", Shown, Enabled, HelpTopic::UnitEquivalences,
        {}},
    {2, "mnuExportDatabaseSettings", "E&xport Database Records...", "", Hidden, Enabled,
        HelpTopic::ExportRecords, Command::ExportDatabase},
    {2, "mnuDefineAggregatesSettings", "Define &Aggregates...", "", Hidden, Enabled,
        HelpTopic::DefineAggregates, {}},
    {1, "mnuWindow", "&Window", "", Shown, Enabled, HelpTopic::PlotWindowMenu, {}},
    {2, "mnuCascade", "&Cascade", "", Shown, Enabled, HelpTopic::PlotArrange, {}},
    {2, "mnuTile", "&Tile", "", Shown, Enabled, HelpTopic::PlotArrange, {}},
    {2, "mnuArrange", "&Arrange Icons", "", Shown, Enabled, HelpTopic::PlotArrange, {}},
    {1, "mnuHelp", "&Help", "", Shown, Enabled, HelpTopic::HelpMenu, {}},
    {2, "mnuContents", "&Contents", "", Shown, Enabled, HelpTopic::Contents, {}},
    {2, "mnuHelpSearch", "Search for &Help On...", "Ctrl+H", Shown, Enabled, HelpTopic::HelpSearch,
        {}},
    {2, "mnuHowToUseHelp", "How to &Use Help", "", Shown, Enabled, HelpTopic::HowToUseHelp, {}},
    {2, "mnuSepHelp1", "-", "", Shown, Enabled, HelpTopic::None, {}},
    {2, "mnuOverview", "Corvessa Travenor &Overview", "", Shown, Enabled, HelpTopic::Overview, {}},
    {2, "mnuStartGuidePDF", "&Getting Started Guide", "", Shown, Enabled,
        HelpTopic::GettingStartedGuide, {}},
    {2, "mnuShortcuts", "&Shortcuts", "", Shown, Enabled, HelpTopic::Shortcuts, {}},
    {2, "mnuSepHelp2", "-", "", Shown, Enabled, HelpTopic::None, {}},
    {2, "mnuWeb", "Corvessa Travenor on the &Web", "", Shown, Enabled, HelpTopic::Web, {}},
    {3, "mnuWebHome", "Corvessa Travenor &Home", "", Shown, Enabled, HelpTopic::Web, {}},
    {3, "mnuWebFAQs", "&FAQs", "", Shown, Enabled, HelpTopic::Web, {}},
    {3, "mnuWebNews", "&News", "", Shown, Enabled, HelpTopic::Web, {}},
    {3, "mnuWebMaker", "&Arbelon Systems", "", Shown, Enabled, HelpTopic::Web, {}},
    {2, "mnuSepHelp3", "-", "", Shown, Enabled, HelpTopic::None, {}},
    {2, "mnuSupport", "&Technical Support", "", Shown, Enabled, HelpTopic::About, {}},
    {2, "mnuInformation", "System &Information", "", Shown, Enabled, HelpTopic::SystemInformation,
        {}},
};

} // namespace

// Each call views the same file-scope array, whose static storage lasts for the whole program, so
// a caller may keep the span; its length follows the array, so entries added to the table need no
// count changed here.
std::span<const MenuEntry> FileMenu()
{
    // The array converts to a span of its full length; the entries are not copied.
    return fileEntries;
}

// Like FileMenu, a lasting view over a static table; the two spans never overlap, and their
// entries keep the order written above.
std::span<const MenuEntry> TrailingMenus()
{
    // Converted whole, so the span always ends after the final Help entry.
    return trailingEntries;
}

} // namespace TimeChildMenus
