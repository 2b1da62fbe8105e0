// Command: the program's commands, named once. Menus, the study's feature test
// and the database wrapper identify a command by this enumeration, never by
// the caption a menu shows, so a caption can change without disabling the
// command behind it.
//
// A command with a menu item has one row in the main window's menu table
// (MainMenuTable), which is the table of commands: its place in the menus, its
// caption exactly as the menus show it ("&Merge Data..."), shortcut, help
// topic and how it depends on the study. Its text is that caption without "&"
// and without a trailing "..." ("Merge Data"): the name by which callers that
// work with text (the feature test's text form, a child window's own menu
// items) find it. A new command is a name here and a row there (and, when it
// opens a window, the window's opener in the wiring's table).
#pragma once

#include "app/HelpTopic.h"

#include <QString>

#include <optional>

// How a command depends on the open study.
enum class StudyUse {
    None,     // not at all: its item is enabled when its command is wired
    Offered,  // it works on the open study, which offers it
    Withheld, // it would work on the open study, which does not offer it
};

// How the main window carries a command out.
enum class Launch {
    Plain,        // runs the command's handler
    Modal,        // the same while the main window takes no input (its tool window waits)
    Analysis,     // runs it once the working folder leaves the engines room for their files
    ResultWindow, // opens, or brings forward, the result window registered for it
    Renames,      // runs it; then the main window's caption follows the study's name
};

enum class Command {
    NewStudy,             // File > New Study
    OpenStudy,            // File > Open Existing Study (the dialog)
    PageLayout,           // File > Page Layout
    PrintSetup,           // File > Print Setup
    MergeSampleData,      // Database > Merge Data (returns when its window has closed)
    EditDatabase,         // Database > Edit Records
    ViewEditLog,          // Database > View Edit Log (never available)
    ExportDatabase,       // Database > Export Records (returns when its window has closed)
    DeleteDBRecords,      // Database > Delete Records (returns when its window has closed)
    SetUnits,             // Database > Set Units (never available)
    Capitalize,           // Database > Set Capitalization
    DefineAggregates,     // Database and Settings > Define Aggregates (never available)
    AliasConstituents,    // Database > Alias Adverse Events
    AliasSamplePoints,    // Database > Alias Drugs
    DatabaseProperties,   // Database > Study Information
    IonInformation,       // Settings > Set Ion Information (never available)
    StatOps,              // Settings > Set Statistical Options
    SelectAE,             // Settings > Select Adverse Events
    SelectBackgroundDrug, // Settings > Select Background Drugs
    SelectComparatorDrug, // Settings > Select Comparator Drugs
    SelectIntraDrug,      // Settings > Select Intra-Drugs
    SetTime,              // Settings > Set Time Windows
    UnitEquivalences,     // Settings > Unit Equivalences (never available)
    RunInter,             // Analysis > Run Inter-Drug Analysis (after the folder check)
    RunIntra,             // Analysis > Run Intra-Drug Analysis (after the folder check)
    ViewInterGraphs,      // Analysis > View Inter-Drug Graphs (the main window's result windows)
    ViewInterTables,      // Analysis > View Inter-Drug Tables
    ViewIntraGraphs,      // Analysis > View Intra-Drug Graphs
    ViewIntraTables,      // Analysis > View Intra-Drug Table
    OtherSite,            // forwarded by the time-series window
    ScrollTimer,          // every 3 s (hides the time-window balloon tip)
    Closing,              // the main window is closing: release the study
};

namespace Commands {

// The caption of the command's menu item; empty for a command without one.
[[nodiscard]] QString caption(Command command);
// The caption without "&" and a trailing "..."; empty without a caption.
[[nodiscard]] QString text(Command command);
// The command whose text is exactly `text` (letter case counts).
[[nodiscard]] std::optional<Command> fromText(const QString& text);
// How the main window carries the command out (Plain without a row).
[[nodiscard]] Launch launch(Command command);
// The help topic of the command's menu item (None without a row).
[[nodiscard]] HelpTopic helpTopic(Command command);
// How the command depends on the study (None without a row).
[[nodiscard]] StudyUse studyUse(Command command);
// A command that works on the open study: its menu items are enabled only
// while a study is open that supports it.
[[nodiscard]] bool isStudyCommand(Command command);

} // namespace Commands
