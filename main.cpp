// vigitrax: the program's entry point.
#include "app/FileUtils.h"
#include "app/INISettings.h"
#include "app/ProgramState.h"
#include "app/forms/AccentedRowsStyle.h"
#include "app/forms/MainTravenor.h"
#include "app/forms/MousePointer.h"
#include "app/forms/Twips.h"
#include "app/forms/frmMain.h"
#include "platform/FontFaces.h"
#include "platform/forms/QtPromptBackend.h"
#include "studydb/StudyAtExit.h"
#include "timeseries/forms/frmTimeChild.h"
#include "wiring/ProgramWiring.h"

#include <QApplication>

#include <clocale>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    // Qt sets the C library's locale from the environment; numbers the C
    // library converts then follow the desktop's separators. No conversion of
    // the program relies on the C library's, but none shall follow the desktop
    // by accident either.
    std::setlocale(LC_NUMERIC, "C");
    AccentedRowsStyle::Install();
    // The state the windows and subsystems share lives as long as the program
    // runs; start-up fills in its folders.
    ProgramState state;
    ProgramState::Install(&state);
    FontFaces::Install();
    QtPromptBackend prompts;
    Prompt::setBackend(&prompts);
    // The logic libraries show the wait pointer and learn the screen's size
    // through hooks, so that they need no widgets.
    FileUtils::SetBusyHook(MousePointer::showBusy);
    INISettings::SetScreenSizeFunction(Twips::screenSize);
    // No menu opens the time-series window; the view dispatcher makes it.
    RegisterTimeSeriesWindow();
    // The open study closes before static objects go, also when the display
    // goes away and Qt ends the process with exit().
    StudyAtExit::Install();
    int rc = 0;
    {
        const auto window = MainTravenor::Main({QCoreApplication::arguments()},
            [](frmMain& window) { ProgramWiring::Install(window); });
        if (window)
            rc = app.exec();
    }
    Prompt::setBackend(nullptr);
    ProgramState::Install(nullptr);
    return rc;
}
