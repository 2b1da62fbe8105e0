// MaintenanceCommands: opening the record maintenance windows.
#include "maintenance/forms/MaintenanceCommands.h"

#include "app/forms/FormManipulation.h"
#include "app/forms/HelpService.h"
#include "app/forms/KeysReturn.h"
#include "app/forms/MousePointer.h"
#include "app/forms/frmYesNoAll.h"
#include "maintenance/forms/frmAlias.h"
#include "maintenance/forms/frmBlockDelete.h"
#include "maintenance/forms/frmCapitalizeAny.h"
#include "maintenance/forms/frmChooseAlias.h"
#include "maintenance/forms/frmDataPrint.h"
#include "maintenance/forms/frmEditData.h"
#include "maintenance/forms/frmSamplePicker.h"
#include "studydb/StudyReadFailure.h"

#include <QEventLoop>

namespace MaintenanceCommands {

namespace {

// Shows a modeless window and waits, events running, until it is gone; a
// study that cannot be read is told instead and the window goes unshown.
void showAndWait(RecordFilterWindow* window, clsDBWrapper& wrapper)
{
    // There may be no main window; then nothing is disabled or enabled again.
    QWidget* main = FormManipulation::MainWindow();
    // The window is handed the study under StudyReadFailure::Run. When that fails, the window is
    // deleted here, since it was never shown and nothing else would end it.
    if (!StudyReadFailure::Run([&] { window->setMyDB(&wrapper); }, wrapper.clsMyDB())) {
        delete window;
        return;
    }
    QEventLoop loop;
    // The loop ends only when the window object is destroyed, so closing the window without
    // destroying it leaves this call waiting.
    QObject::connect(window, &QObject::destroyed, &loop, &QEventLoop::quit);
    // Disabling the main window makes the modeless window act as modal while it is up.
    if (main)
        main->setEnabled(false);
    window->show();
    KeysReturn::bringForward(window);
    // The nested loop keeps events running for the window until it is destroyed.
    loop.exec();
    // The keys come back to the main window as the window goes (KeysReturn).
    if (main)
        main->setEnabled(true);
}

} // namespace

void ShowEditData(clsDBWrapper& wrapper)
{
    frmEditData window(FormManipulation::MainWindow());
    // The hourglass covers the reading of the records that setMyDB does.
    MousePointer::setHourglass();
    const bool listed = window.setMyDB(&wrapper);
    MousePointer::setDefault();
    // A study that cannot be read has been told: there is nothing to edit.
    if (listed)
        window.exec();
}

void ShowBlockDelete(clsDBWrapper& wrapper)
{
    showAndWait(new frmBlockDelete(FormManipulation::MainWindow()), wrapper);
}

void ShowDataPrint(clsDBWrapper& wrapper)
{
    showAndWait(new frmDataPrint(FormManipulation::MainWindow()), wrapper);
}

namespace {

void showAlias(clsDBWrapper& wrapper, int list)
{
    frmAlias window(FormManipulation::MainWindow());
    // Without a study, the window is never shown.
    if (!window.setMyDB(&wrapper))
        return;
    // List 1 selects the window's second name list before showing it; list 0 keeps the list the
    // window starts on.
    if (list == 1)
        window.optNameList_Click(1);
    window.exec();
}

} // namespace

void ShowAliasConstituents(clsDBWrapper& wrapper)
{
    showAlias(wrapper, 0);
}

void ShowAliasSamplePoints(clsDBWrapper& wrapper)
{
    showAlias(wrapper, 1);
}

void ShowCapitalize(clsDBWrapper& wrapper)
{
    frmCapitalizeAny window(FormManipulation::MainWindow());
    if (window.setMyDB(&wrapper))
        window.exec();
}

clsDBWrapper::AliasWindows AliasWindows()
{
    clsDBWrapper::AliasWindows windows;
    // The prompt is shown modal, and its Answer is read once exec returns.
    windows.askYesNoAll = [](const QString& title, const QString& text, bool offerNoToAll) {
        frmYesNoAll prompt(FormManipulation::MainWindow());
        prompt.setWindowTitle(title);
        prompt.setMessage(text);
        prompt.setNoToAll(offerNoToAll);
        prompt.exec();
        return prompt.Answer;
    };
    windows.chooseTarget = [](const QString& title, const QList<QPair<QString, qint32>>& targets) {
        return frmChooseAlias::Choose(FormManipulation::MainWindow(), title, targets);
    };
    // The result of the picker is not returned here; what the user chose stays in the rows.
    windows.pickRecords = [](MemoryRecordset& rows, HelpTopic helpContext) {
        frmSamplePicker picker(FormManipulation::MainWindow());
        HelpService::setContext(&picker, helpContext);
        picker.setRecordset(&rows);
        picker.exec();
    };
    return windows;
}

bool PickRecords(MemoryRecordset& rows, const QString& caption, const QString& instructions,
    HelpTopic helpContext)
{
    frmSamplePicker picker(FormManipulation::MainWindow());
    picker.setWindowTitle(caption);
    picker.setInstructions(instructions);
    HelpService::setContext(&picker, helpContext);
    picker.setRecordset(&rows);
    picker.exec();
    // OKPressed tells OK from Cancel; PickRecords depends on the picker leaving the rows as handed
    // over after Cancel.
    return picker.OKPressed;
}

} // namespace MaintenanceCommands
