// MaintenanceCommands: opening the record maintenance windows.
#include "MaintenanceCommands.h"

#include "FormManipulation.h"
#include "MousePointer.h"
#include "frmBlockDelete.h"
#include "frmDataPrint.h"
#include "frmEditData.h"

#include <QEventLoop>

namespace MaintenanceCommands {

namespace {

// Shows a modeless window and waits, events running, until it is gone.
void showAndWait(RecordFilterWindow* window, clsDBWrapper& wrapper)
{
    QWidget* main = FormManipulation::MainWindow();
    window->setMyDB(&wrapper);
    QEventLoop loop;
    QObject::connect(window, &QObject::destroyed, &loop, &QEventLoop::quit);
    if (main)
        main->setEnabled(false);
    window->show();
    window->raise();
    window->activateWindow();
    loop.exec();
    if (main) {
        main->setEnabled(true);
        main->raise();
        main->activateWindow();
    }
}

} // namespace

void ShowEditData(clsDBWrapper& wrapper)
{
    frmEditData window(FormManipulation::MainWindow());
    MousePointer::setHourglass();
    window.setMyDB(&wrapper);
    MousePointer::setDefault();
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

} // namespace MaintenanceCommands
