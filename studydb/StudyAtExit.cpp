// StudyAtExit: closing the open study before the process ends.
#include "studydb/StudyAtExit.h"

#include "platform/Prompt.h"
#include "studydb/clsDB32API.h"
#include "studydb/clsDBWrapper.h"

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <cstdlib>

namespace {

QtMessageHandler previousHandler = nullptr;
std::atomic<bool> closingOnLoss {false};

void handler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // Qt calls exit() right after this message: the study goes first, while
    // everything it needs is still there. Only on the thread that owns the
    // study; the message is passed on as it came.
    const bool lost = type == QtWarningMsg && StudyAtExit::SaysDisplayLost(message)
        && QCoreApplication::instance()
        && QThread::currentThread() == QCoreApplication::instance()->thread()
        && !closingOnLoss.exchange(true);
    const bool left = lost && !StudyAtExit::CloseOnDisplayLoss();
    if (previousHandler)
        previousHandler(type, context, message);
    else
        qt_message_output(type, context, message);
    // A study left in the middle of a step ends as a crash ends it: exit()
    // would close it from a static destructor, under the step.
    if (left)
        std::_Exit(1);
}

} // namespace

namespace StudyAtExit {

bool SaysDisplayLost(const QString& message)
{
    return message.startsWith(QLatin1String("The X11 connection broke"));
}

bool CloseOnDisplayLoss()
{
    clsDB32API* study = DBWrapper().clsMyDB();
    if (!study)
        return true;
    // A step in the middle of the study (a merge storing its records, a
    // deletion, a commit) cannot be closed whole from here, under it: the
    // study is left as a crash would leave it, its backup and the record of
    // the session's changes beside it, so that the next opening asks about
    // it (and about a merge that did not finish) as after a crash.
    if (study->StepUnderWay())
        return false;
    // No window can be shown any more: every question takes its default
    // answer and is written to the log, and the study's progress reaches no
    // window.
    Prompt::setBackend(nullptr);
    QObject::disconnect(&DBWrapper(), nullptr, nullptr, nullptr);
    // Closed here, whoever else holds the object (a window open over the
    // study, the merge wizard, a question it asks): the process ends next.
    study->Close();
    DBWrapper().setClsDB32(nullptr);
    return true;
}

void Install()
{
    static bool installed = false;
    QCoreApplication* app = QCoreApplication::instance();
    if (installed || !app)
        return;
    installed = true;
    QObject::connect(
        app, &QCoreApplication::aboutToQuit, app, [] { DBWrapper().setClsDB32(nullptr); });
    previousHandler = qInstallMessageHandler(handler);
}

} // namespace StudyAtExit
