// AnalysisCommands: wiring of the analysis dialogs and runs into the program.
#include "analysis/forms/AnalysisCommands.h"

#include "analysis/AnalysisRun.h"
#include "analysis/EngineLibrary.h"
#include "analysis/forms/EngineWorker.h"
#include "analysis/forms/frmCons.h"
#include "analysis/forms/frmSetBackground.h"
#include "analysis/forms/frmStatOps.h"
#include "analysis/forms/frmWells.h"
#include "app/forms/FormManipulation.h"
#include "app/forms/HelpService.h"
#include "app/forms/MousePointer.h"
#include "app/forms/frmMain.h"
#include "studydb/StudyReadFailure.h"
#include "studydb/clsDBWrapper.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include <memory>

namespace AnalysisCommands {

namespace {

template <typename Dialog> void ShowModal(Dialog& dialog)
{
    if (QWidget* main = FormManipulation::MainWindow())
        FormManipulation::CenterFormOver(&dialog, main);
    dialog.exec();
}

// Shows the dialog that make makes (filling its controls from the study)
// modally; a study that cannot be read is told instead and nothing shows.
template <typename Dialog>
void ShowModal(const clsDBWrapper& wrapper, const std::function<std::unique_ptr<Dialog>()>& make)
{
    std::unique_ptr<Dialog> dialog;
    if (StudyReadFailure::Run([&] { dialog = make(); }, wrapper.clsMyDB()))
        ShowModal(*dialog);
}

// Closes the open result window of the kind unless it is the window that
// issued the run.
void CloseResultWindow(frmMain& main, ResultWindowKind kind)
{
    const QWidget* content = main.resultWindow(kind);
    if (!content || content->property("boolRunning").toBool())
        return;
    for (QMdiSubWindow* window : main.mdiArea()->subWindowList())
        if (window->widget() == content)
            window->close();
}

// The role of the drug dialog the commands opened last; none before the first.
std::optional<DrugRole> lastDrugRole;

// frmWells for one drug role, titled with its command's text, under its own
// help topic.
void ShowDrugSelection(clsDBWrapper& wrapper, DrugRole role, Command command, HelpTopic help)
{
    lastDrugRole = role;
    ShowModal<frmWells>(wrapper, [&] {
        auto dialog = std::make_unique<frmWells>(&wrapper, role, FormManipulation::MainWindow());
        dialog->setWindowTitle(Commands::text(command));
        HelpService::setContext(dialog.get(), help);
        return dialog;
    });
}

} // namespace

void ShowAESelection(clsDBWrapper& wrapper)
{
    ShowModal<frmCons>(wrapper,
        [&] { return std::make_unique<frmCons>(&wrapper, FormManipulation::MainWindow()); });
}

void ShowBackgroundDrugSelection(clsDBWrapper& wrapper)
{
    ShowDrugSelection(wrapper, DrugRole::Background, Command::SelectBackgroundDrug,
        HelpTopic::SelectBackgroundDrugs);
}

void ShowComparatorDrugSelection(clsDBWrapper& wrapper)
{
    ShowDrugSelection(wrapper, DrugRole::Comparator, Command::SelectComparatorDrug,
        HelpTopic::SelectComparatorDrugs);
}

void ShowIntraDrugSelection(clsDBWrapper& wrapper)
{
    ShowDrugSelection(
        wrapper, DrugRole::Intra, Command::SelectIntraDrug, HelpTopic::SelectIntraDrugs);
}

std::optional<DrugRole> LastDrugRole()
{
    return lastDrugRole;
}

void ShowStatOps(clsDBWrapper& wrapper)
{
    ShowModal<frmStatOps>(wrapper, [&] {
        return std::make_unique<frmStatOps>(wrapper.clsMyDB(), FormManipulation::MainWindow());
    });
}

void ShowSetTime(clsDBWrapper& wrapper)
{
    ShowModal<frmSetBackground>(wrapper, [&] {
        return std::make_unique<frmSetBackground>(
            wrapper.clsMyDB(), FormManipulation::MainWindow());
    });
}

bool RunAnalysis(frmMain& main, clsDB32API* db, RunKind kind)
{
    AnalysisRun::Hooks hooks;
    hooks.setBusy
        = [](bool busy) { busy ? MousePointer::setHourglass() : MousePointer::setDefault(); };
    hooks.closeResultWindow = [&main](ResultWindowKind kind) { CloseResultWindow(main, kind); };
    // An engine reports nothing while it runs: it runs off the user-interface thread, so the
    // program stays responsive and the progress window says which engine is at work.
    const QString title = kind == RunKind::Inter ? QStringLiteral("Inter-Drug Analysis")
                                                 : QStringLiteral("Intra-Drug Analysis");
    hooks.callEngine = [&main, title](const QString& programFolder, const QString& library,
                           const char* entry, const QString& folder) {
        EngineWorker::Run(&main, title,
            QStringLiteral("The analysis engine %1 is running.").arg(library),
            [&] { EngineLibrary::Call(programFolder, library, entry, folder); });
    };
    // The data file and the steps after the engines tell nothing while they work either.
    hooks.runStep = [&main, title](const QString& step, const std::function<void()>& work) {
        const QString message = step == QLatin1String("data.in")
            ? QStringLiteral("The reports are being written for the engines.")
            : step == QLatin1String("rewrite")
            ? QStringLiteral("The graph file is being rewritten.")
            : QStringLiteral("The table database is being made.");
        EngineWorker::Run(&main, title, message, work);
    };
    // One progress window from the run's first step to its end.
    const EngineWorker::OneWindow window;
    return AnalysisRun(db, hooks).RunAnalysis(kind);
}

void Wire(frmMain& main, clsDBWrapper& wrapper)
{
    clsDBWrapper* w = &wrapper;
    frmMain* m = &main;
    // A successful run opens or refreshes its result windows.
    const auto runAndShow = [w, m](RunKind kind) {
        if (!RunAnalysis(*m, w->clsMyDB(), kind))
            return;
        m->ShowResultTables(kind, true);
        m->ShowResultWindow(ResultWindowKind::Graphs(kind), true);
    };
    main.setCommand(frmMain::Command::RunInter, [runAndShow] { runAndShow(RunKind::Inter); });
    main.setCommand(frmMain::Command::RunIntra, [runAndShow] { runAndShow(RunKind::Intra); });
}

} // namespace AnalysisCommands
