// AnalysisCommands: wiring of the analysis dialogs and runs into the program.
#include "AnalysisCommands.h"

#include "AnalysisRun.h"
#include "FormManipulation.h"
#include "HelpService.h"
#include "MousePointer.h"
#include "SelectionRole.h"
#include "clsDBWrapper.h"
#include "frmCons.h"
#include "frmMain.h"
#include "frmStatOps.h"
#include "frmWells.h"

#include <QMdiArea>
#include <QMdiSubWindow>

namespace AnalysisCommands {

namespace {

template <typename Dialog> void ShowModal(Dialog& dialog)
{
    if (QWidget* main = FormManipulation::MainWindow())
        FormManipulation::CenterFormOver(&dialog, main);
    dialog.exec();
}

// Closes the first child window captioned `caption` (letter case aside) unless
// it is the window that issued the run.
void CloseResultWindow(frmMain& main, const QString& caption)
{
    for (QMdiSubWindow* window : main.mdiArea()->subWindowList()) {
        if (window->windowTitle().compare(caption, Qt::CaseInsensitive) != 0)
            continue;
        const QWidget* content = window->widget();
        if (!(content && content->property("boolRunning").toBool()))
            window->close();
        return;
    }
}

} // namespace

void RegisterSelectionDialogs()
{
    clsDBWrapper::setWindowOpener(clsDBWrapper::Window::frmCons,
        [](clsDBWrapper& wrapper, const clsDBWrapper::WindowRequest&) {
            frmCons dialog(&wrapper, FormManipulation::MainWindow());
            ShowModal(dialog);
        });
    clsDBWrapper::setWindowOpener(clsDBWrapper::Window::frmWells,
        [](clsDBWrapper& wrapper, const clsDBWrapper::WindowRequest& request) {
            SelectionRole::SetCurrent(request.selectionRole);
            frmWells dialog(&wrapper, FormManipulation::MainWindow());
            dialog.setWindowTitle(request.title);
            dialog.setProperty(HelpService::ContextProperty, request.helpContext);
            ShowModal(dialog);
        });
}

void ShowStatOps(clsDB32API* db, QWidget* owner)
{
    frmStatOps dialog(db, owner);
    ShowModal(dialog);
}

bool RunAnalysis(frmMain& main, clsDB32API* db, bool IsInter)
{
    AnalysisRun::Hooks hooks;
    hooks.setBusy
        = [](bool busy) { busy ? MousePointer::setHourglass() : MousePointer::setDefault(); };
    hooks.closeResultWindow = [&main](const QString& caption) { CloseResultWindow(main, caption); };
    return AnalysisRun(db, hooks).RunAnalysis(IsInter);
}

void Wire(frmMain& main, clsDBWrapper& wrapper)
{
    RegisterSelectionDialogs();
    clsDBWrapper* w = &wrapper;
    frmMain* m = &main;
    // The selections are the wrapper's commands; the study's own wiring may
    // have routed them to it already.
    const std::pair<frmMain::Command, void (clsDBWrapper::*)()> selections[] = {
        {frmMain::Command::SelectAE, &clsDBWrapper::mnuSetAE_Click},
        {frmMain::Command::SelectBackgroundDrug, &clsDBWrapper::mnuSetBackgroundDrug_Click},
        {frmMain::Command::SelectComparatorDrug, &clsDBWrapper::mnuSetComparatorDrug_Click},
        {frmMain::Command::SelectIntraDrug, &clsDBWrapper::mnuSetIntraDrug_Click},
    };
    for (const auto& [command, member] : selections)
        if (!main.hasCommand(command))
            main.setCommand(command, [w, member = member] { (w->*member)(); });
    main.setCommand(frmMain::Command::StatOps, [w, m] { ShowStatOps(w->clsMyDB(), m); });
    // The result windows that show a run's files come with their own windows;
    // until then a successful run leaves its results in the working folder.
    main.setCommand(frmMain::Command::RunInter, [w, m] { RunAnalysis(*m, w->clsMyDB(), true); });
    main.setCommand(frmMain::Command::RunIntra, [w, m] { RunAnalysis(*m, w->clsMyDB(), false); });
}

void Wire(frmMain& main)
{
    Wire(main, DBWrapper());
}

} // namespace AnalysisCommands
