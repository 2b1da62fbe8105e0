// HelpTopic: every help topic the program can show, by name, each number
// written once. The number is the help-context number the topic list of the
// help folder (help/pages/topics.txt) gives a page for; menus, windows, Help
// buttons and prompts name a topic here rather than write its number, so the
// list below is the whole of what the program can ask the help for, and the
// help test checks every entry against the topic list.
//
// A new topic: one line here and one line in topics.txt.
#pragma once

#include <array>

// X(name, number): the topics, grouped as the menus are.
#define VIGITRAX_HELP_TOPICS(X)                                                                    \
    /* The main window itself */                                                                   \
    X(MainWindow, 17501)                                                                           \
    /* File menu, studies */                                                                       \
    X(FileMenu, 11000)                                                                             \
    X(OpenView, 11105)                                                                             \
    X(GraphicalLayout, 11155)                                                                      \
    X(Print, 11160)                                                                                \
    X(PrintReviewTables, 11161)                                                                    \
    X(PrintReviewGraphs, 11162)                                                                    \
    X(PrintCurrent, 11170)                                                                         \
    X(CloseWindow, 11600)                                                                          \
    X(NewStudy, 11700)                                                                             \
    X(OpenStudy, 11750)                                                                            \
    X(StudyBackup, 11755)                                                                          \
    X(StudyFileChanged, 11757)                                                                     \
    X(UnreadableStudy, 11760)                                                                      \
    X(StudyInformation, 11800)                                                                     \
    X(StudyIdentity, 11850)                                                                        \
    X(Exit, 11900)                                                                                 \
    /* Database menu and the record windows */                                                     \
    X(DatabaseMenu, 13000)                                                                         \
    X(EditRecords, 13100)                                                                          \
    X(EditRecord, 13120)                                                                           \
    X(SortRecords, 13130)                                                                          \
    X(AddRecord, 13140)                                                                            \
    X(SearchRecords, 13150)                                                                        \
    X(AliasAdverseEvents, 13200)                                                                   \
    X(ChooseAlias, 13225)                                                                          \
    X(AliasDrugs, 13250)                                                                           \
    X(SetUnits, 13400)                                                                             \
    X(MergeData, 13500)                                                                            \
    X(MergeProgress, 13510)                                                                        \
    X(MergeNumbers, 13515)                                                                         \
    X(MergeThousands, 13516)                                                                       \
    X(MergeDates, 13517)                                                                           \
    X(InterruptedMerge, 13520)                                                                     \
    X(ReportIndexMissing, 13525)                                                                   \
    X(Capitalization, 13600)                                                                       \
    X(DefineAggregates, 13700)                                                                     \
    X(DeleteRecords, 13750)                                                                        \
    X(ExportRecords, 13800)                                                                        \
    X(RecordPicker, 300000)                                                                        \
    /* Settings menu */                                                                            \
    X(SettingsMenu, 12000)                                                                         \
    X(IonInformation, 12100)                                                                       \
    X(SelectIons, 12200)                                                                           \
    X(StatisticalOptions, 12300)                                                                   \
    X(UnitEquivalences, 12350)                                                                     \
    X(SelectAdverseEvents, 12400)                                                                  \
    X(SelectBackgroundDrugs, 12500)                                                                \
    X(SelectComparatorDrugs, 12600)                                                                \
    X(SelectIntraDrugs, 12700)                                                                     \
    X(TimeWindows, 5100)                                                                           \
    /* Analysis menu */                                                                            \
    X(AnalysisMenu, 18000)                                                                         \
    X(RunInter, 18100)                                                                             \
    X(RunIntra, 18200)                                                                             \
    X(AnalysisProgress, 18700)                                                                     \
    X(FolderTooLong, 18750)                                                                        \
    X(ViewInterGraphs, 18300)                                                                      \
    X(ViewInterTables, 18400)                                                                      \
    X(ViewIntraGraphs, 18500)                                                                      \
    X(ViewIntraTables, 18600)                                                                      \
    /* The result windows and their Display menus */                                               \
    X(DisplayMenu, 15000)                                                                          \
    X(ResultsNotAvailable, 15800)                                                                  \
    X(TableWindow, 17502)                                                                          \
    X(TableFont, 15700)                                                                            \
    X(TableFooters, 15710)                                                                         \
    X(TableColour, 15720)                                                                          \
    X(TableLockColumn, 15730)                                                                      \
    X(TableForward, 15740)                                                                         \
    X(TableBack, 15750)                                                                            \
    X(TableGoTo, 15760)                                                                            \
    X(GraphWindow, 17504)                                                                          \
    X(GraphColours, 15110)                                                                         \
    X(GraphSignificantOnly, 15120)                                                                 \
    X(GraphScaling, 15130)                                                                         \
    X(GraphOffset, 15180)                                                                          \
    X(GraphForward, 15500)                                                                         \
    X(GraphBack, 15510)                                                                            \
    X(NextDrug, 15520)                                                                             \
    X(PreviousDrug, 15530)                                                                         \
    X(GraphGoTo, 15600)                                                                            \
    X(GraphLegend, 13350)                                                                          \
    /* Window menu */                                                                              \
    X(WindowMenu, 16000)                                                                           \
    X(Cascade, 16100)                                                                              \
    X(Tile, 16200)                                                                                 \
    X(ArrangeIcons, 16300)                                                                         \
    X(PlotWindowMenu, 26000)                                                                       \
    X(PlotArrange, 26300)                                                                          \
    /* Help menu and the About box */                                                              \
    X(HelpMenu, 17000)                                                                             \
    X(Contents, 17100)                                                                             \
    X(HelpSearch, 17200)                                                                           \
    X(Shortcuts, 17300)                                                                            \
    X(HowToUseHelp, 17400)                                                                         \
    X(Overview, 17500)                                                                             \
    X(About, 17600)                                                                                \
    X(AboutInformation, 7700)                                                                      \
    X(SystemInformation, 17700)                                                                    \
    X(GettingStartedGuide, 17800)                                                                  \
    X(Web, 17900)                                                                                  \
    /* Printing */                                                                                 \
    X(PageLayout, 21600)                                                                           \
    X(PageLayoutGraphs, 21610)                                                                     \
    X(PageLayoutTables, 21620)                                                                     \
    X(PageLayoutWorksheets, 21630)                                                                 \
    X(PageLayoutPowerCharts, 21640)                                                                \
    X(PageLayoutMargins, 21650)                                                                    \
    X(PrintSetup, 21700)                                                                           \
    X(TablePrintSetup, 3600)                                                                       \
    X(GraphPrintSetup, 2700)                                                                       \
    X(PlotPrint, 21800)                                                                            \
    /* Time-series and scatter plots */                                                            \
    X(PlotNew, 11100)                                                                              \
    X(PlotNewStiff, 11110)                                                                         \
    X(PlotNewTrilinear, 11120)                                                                     \
    X(PlotNewTimeSeries, 11130)                                                                    \
    X(PlotNewScatter, 11140)                                                                       \
    X(PlotOpen, 11200)                                                                             \
    X(PlotClose, 11300)                                                                            \
    X(PlotSave, 11400)                                                                             \
    X(TimeSeriesWindow, 17506)                                                                     \
    X(ScatterPlotWindow, 17508)                                                                    \
    X(PlotSymbols, 231350)                                                                         \
    X(PlotEditMenu, 22000)                                                                         \
    X(PlotAddSeries, 42100)                                                                        \
    X(PlotInsertSeries, 241050)                                                                    \
    X(PlotSetDates, 221100)                                                                        \
    X(PlotSetItems, 241100)                                                                        \
    X(PlotSetMajor, 241200)                                                                        \
    X(PlotSeriesColour, 241300)                                                                    \
    X(PlotSeriesSymbol, 241350)                                                                    \
    X(PlotSeriesRegression, 241375)                                                                \
    X(PlotDeleteSeries, 241600)                                                                    \
    X(PlotSelectAll, 22300)                                                                        \
    X(PlotSelectNone, 22400)                                                                       \
    X(PlotSeriesPopup, 241000)                                                                     \
    X(PlotEmptyPopup, 242000)                                                                      \
    X(PlotViewMenu, 23000)                                                                         \
    X(PlotAxisRegression, 43100)                                                                   \
    X(PlotSamples, 241500)                                                                         \
    X(RegressionSummary, 43200)                                                                    \
    X(PlotRefresh, 23100)                                                                          \
    X(PlotSettingsMenu, 44000)                                                                     \
    X(PlotOptions, 44100)                                                                          \
    X(PlotOptionsVertical, 44110)                                                                  \
    X(PlotOptionsTime, 44120)                                                                      \
    X(PlotOptionsScatter, 44130)                                                                   \
    X(ManualOutliers, 44200)

// Each enumerator's value is the help-context number itself, so number() recovers it with a plain
// cast and needs no table. VIGITRAX_HELP_TOPICS takes a macro X and calls it once per entry. The
// enum passes a macro that makes enumerators, and All passes one that makes Named rows. Both
// therefore follow the same list in the same order, and one new line in the list adds the topic to
// both. The fixed underlying type int holds every listed number, up to 300000 for RecordPicker,
// and makes the cast exact.
enum class HelpTopic : int {
    // None is written by hand, not produced by the list macro. It is therefore an enumerator but
    // has no row in HelpTopics::All, and anything that walks All never sees it.
    None = 0, // no help topic
// Each entry becomes one enumerator: X(Print, 11160) expands to "Print = 11160,". The helper macro
// exists only for this expansion and is undefined straight after, so its name does not leak. The
// same pattern is reused below for All with a different helper.
#define VIGITRAX_HELP_TOPIC_VALUE(name, number) name = number,
    // Expands every entry of the list in order. The last entry also leaves a trailing comma, which
    // an enumerator list allows.
    VIGITRAX_HELP_TOPICS(VIGITRAX_HELP_TOPIC_VALUE)
#undef VIGITRAX_HELP_TOPIC_VALUE
};

namespace HelpTopics {

// The help-context number of a topic (0 for None), as the topic list and the
// windows' help property carry it.
[[nodiscard]] constexpr int number(HelpTopic topic)
{
    // constexpr, so it works in constant expressions as well as at run time:
    // number(HelpTopic::Print) is 11160, number(HelpTopic::AboutInformation) is 7700, and
    // number(HelpTopic::None) is 0.
    return static_cast<int>(topic);
}

// One row of All pairs a topic with its name as written in the list. All is built by
// std::to_array<Named>, which takes the array's length from the initializer, so All.size() always
// equals the number of list entries. Its rows follow the list's grouping, not numeric order:
// TimeWindows (5100) sits among the 12000s. Finding a topic by number therefore needs a scan of
// All.
struct Named {
    // The enumerator. Its help-context number comes from HelpTopics::number.
    HelpTopic topic;
    // The enumerator's spelling, made by stringizing the list name: X(Print, 11160) gives "Print".
    // It points at a string literal, so it stays valid for the whole run of the program and is
    // never freed.
    const char* name;
};

// Every topic of the list above, in its order.
inline constexpr auto All = std::to_array<Named>({
#define VIGITRAX_HELP_TOPIC_ROW(name, number) {HelpTopic::name, #name},
    VIGITRAX_HELP_TOPICS(VIGITRAX_HELP_TOPIC_ROW)
#undef VIGITRAX_HELP_TOPIC_ROW
});

} // namespace HelpTopics
