// StudyAtExit: closing the open study before the process ends.
#include "studydb/StudyAtExit.h"

#include "platform/Prompt.h"
#include "studydb/clsDBWrapper.h"

#include <QCoreApplication>
#include <QThread>

#include <atomic>

namespace {

QtMessageHandler previousHandler = nullptr;
std::atomic<bool> closingOnLoss {false};

void handler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // Qt calls exit() right after this message: the study goes first, while
    // everything it needs is still there. Only on the thread that owns the
    // study; the message is passed on as it came.
    if (type == QtWarningMsg && StudyAtExit::SaysDisplayLost(message)
        && QCoreApplication::instance()
        && QThread::currentThread() == QCoreApplication::instance()->thread()
        && !closingOnLoss.exchange(true))
        StudyAtExit::CloseOnDisplayLoss();
    if (previousHandler)
        previousHandler(type, context, message);
    else
        qt_message_output(type, context, message);
}

} // namespace

namespace StudyAtExit {

bool SaysDisplayLost(const QString& message)
{
    return message.startsWith(QLatin1String("The X11 connection broke"));
}

void CloseOnDisplayLoss()
{
    if (!DBWrapper().clsMyDB())
        return;
    // No window can be shown any more: every question takes its default
    // answer and is written to the log, and the study's progress reaches no
    // window.
    Prompt::setBackend(nullptr);
    QObject::disconnect(&DBWrapper(), nullptr, nullptr, nullptr);
    DBWrapper().setClsDB32(nullptr);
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
