// vigitrax: the program's entry point.
#include "QtPromptBackend.h"
#include "frmMain.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QtPromptBackend prompts;
    Prompt::setBackend(&prompts);
    frmMain window;
    window.show();
    const int rc = app.exec();
    Prompt::setBackend(nullptr);
    return rc;
}
