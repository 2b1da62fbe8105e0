// vigitrax: the program's entry point.
#include "MainTravenor.h"
#include "ProgramWiring.h"
#include "QtPromptBackend.h"
#include "frmMain.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QtPromptBackend prompts;
    Prompt::setBackend(&prompts);
    int rc = 0;
    {
        const auto window = MainTravenor::Main({QCoreApplication::arguments()},
            [](frmMain& window) { ProgramWiring::Install(window); });
        rc = app.exec();
    }
    Prompt::setBackend(nullptr);
    return rc;
}
