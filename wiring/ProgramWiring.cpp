// ProgramWiring: the command table and the start-up wiring of the main window.
#include "wiring/ProgramWiring.h"

#include "analysis/AnalysisRun.h"
#include "analysis/DamagedResults.h"
#include "analysis/ResultFiles.h"
#include "analysis/TravenorDB.h"
#include "analysis/forms/AnalysisCommands.h"
#include "app/forms/frmMain.h"
#include "maintenance/forms/MaintenanceCommands.h"
#include "printing/Print.h"
#include "results/graphs/forms/GraphWindowOpeners.h"
#include "results/tables/forms/TableWindowOpeners.h"
#include "studydb/StudyOpener.h"
#include "studydb/clsDBWrapper.h"
#include "studydb/forms/StudyMergeRunner.h"
#include "studydb/forms/StudyWiring.h"
#include "timeseries/forms/frmTimeChild.h"
#include "wiring/GraphPrintCommands.h"
#include "wiring/TablePrintCommands.h"

namespace ProgramWiring {

namespace {

const CommandWindow commandTable[] = {
    {Command::MergeSampleData, StudyMergeRunner::ShowMergeWizard},
    {Command::EditDatabase, MaintenanceCommands::ShowEditData},
    {Command::ExportDatabase, MaintenanceCommands::ShowDataPrint},
    {Command::DeleteDBRecords, MaintenanceCommands::ShowBlockDelete},
    {Command::StatOps, AnalysisCommands::ShowStatOps},
    {Command::SelectAE, AnalysisCommands::ShowAESelection},
    {Command::SelectBackgroundDrug, AnalysisCommands::ShowBackgroundDrugSelection},
    {Command::SelectComparatorDrug, AnalysisCommands::ShowComparatorDrugSelection},
    {Command::SelectIntraDrug, AnalysisCommands::ShowIntraDrugSelection},
    {Command::SetTime, AnalysisCommands::ShowSetTime},
    // Reached only where a study supports them (Supports): kept disabled here.
    {Command::AliasConstituents, MaintenanceCommands::ShowAliasConstituents},
    {Command::AliasSamplePoints, MaintenanceCommands::ShowAliasSamplePoints},
    {Command::Capitalize, MaintenanceCommands::ShowCapitalize},
};

[[nodiscard]] const CommandWindow* windowOf(Command command)
{
    for (const CommandWindow& row : commandTable)
        if (row.command == command)
            return &row;
    return nullptr;
}

} // namespace

std::span<const CommandWindow> CommandWindows()
{
    return commandTable;
}

void Install(frmMain& window, clsDBWrapper& wrapper)
{
    clsDBWrapper::setCommandWindows({
        [](Command command) { return windowOf(command) != nullptr; },
        [](Command command, clsDBWrapper& study) {
            if (const CommandWindow* row = windowOf(command))
                row->open(study);
        },
    });
    clsDBWrapper::setAliasWindows(MaintenanceCommands::AliasWindows());
    clsDBWrapper* w = &wrapper;
    for (const CommandWindow& row : commandTable) {
        const Command command = row.command;
        window.setCommand(command, [w, command] { w->openWindow(command); });
    }
    window.setCommand(Command::PrintSetup, [] { Print::ShowPrinterDialog(HelpTopic::PrintSetup); });
    StudyWiring::install(window);
    // A study that opens on damaged results is told why their View items stay unavailable,
    // once, as it opens; the folders of runs killed in its working folder go without a word.
    QObject::connect(StudyWiring::Opener(), &StudyOpener::studyChanged, &window, [] {
        if (!DBWrapper().clsMyDB())
            return;
        AnalysisRun::RemoveKilledRuns(TravenorDB::WorkingFolder());
        DamagedResults::Tell();
    });
    AnalysisCommands::Wire(window, wrapper);
    window.setResultTest(ResultFiles::IsWholeResult);
    TableWindowOpeners::Register(window);
    TablePrintCommands::Install();
    GraphPrintCommands::Install(&window);
    GraphWindowOpeners::Register(window);
    // The time-series window's regression summary and sample list use the
    // record picker of the database maintenance windows.
    frmTimeChild::setRecordPicker(MaintenanceCommands::PickRecords);
    frmTimeChild::followResultWindows(window.mdiArea());
}

void Install(frmMain& window)
{
    Install(window, DBWrapper());
}

} // namespace ProgramWiring
