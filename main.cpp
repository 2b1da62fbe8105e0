// vigitrax: the program's entry point.
#include "AnalysisCommands.h"
#include "MainTravenor.h"
#include "QtPromptBackend.h"
#include "StudyMergeRunner.h"
#include "StudyWiring.h"
#include "frmMain.h"

#include <QApplication>

namespace {

// Joins the main window to the subsystems that carry out its commands, before
// a study named on the command line is opened.
void wireCommands(frmMain& window)
{
    StudyMergeRunner::RegisterMergeWizard(&window);
    StudyWiring::install(window);
    AnalysisCommands::Wire(window);
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QtPromptBackend prompts;
    Prompt::setBackend(&prompts);
    int rc = 0;
    {
        const auto window = MainTravenor::Main({QCoreApplication::arguments()}, wireCommands);
        rc = app.exec();
    }
    Prompt::setBackend(nullptr);
    return rc;
}
