// EngineWorker: an engine call on a worker thread, the windows held meanwhile.
#include "analysis/forms/EngineWorker.h"

#include "app/forms/HelpService.h"
#include "app/forms/frmStatus.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QMainWindow>
#include <QMenuBar>
#include <QPointer>
#include <QToolBar>

#include <exception>
#include <thread>

namespace EngineWorker {

namespace {

// Holds off the main window's closing while the worker runs: the program must not end
// under a running engine.
class CloseBlocker : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::Close)
            return false;
        event->ignore();
        return true;
    }
};

// Disables the windows that must not be used during the call and enables them again when it
// goes out of scope, also when the call throws.
class HeldWindows {
public:
    explicit HeldWindows(QMainWindow* main) : main(main)
    {
        if (!main)
            return;
        main->installEventFilter(&blocker);
        QList<QWidget*> parts {main->menuBar(), main->centralWidget()};
        for (QToolBar* bar : main->findChildren<QToolBar*>(Qt::FindDirectChildrenOnly))
            parts << bar;
        for (QWidget* part : parts)
            if (part && part->isEnabled()) {
                part->setEnabled(false);
                disabled << part;
            }
    }
    ~HeldWindows()
    {
        for (const QPointer<QWidget>& part : disabled)
            if (part)
                part->setEnabled(true);
        if (main)
            main->removeEventFilter(&blocker);
        // The keys come back to the window's control once the progress window
        // has gone (KeysReturn).
    }
    HeldWindows(const HeldWindows&) = delete;
    HeldWindows& operator=(const HeldWindows&) = delete;

private:
    QPointer<QMainWindow> main;
    CloseBlocker blocker;
    QList<QPointer<QWidget>> disabled;
};

// The OneWindow objects alive.
int windowsKept = 0;

} // namespace

OneWindow::OneWindow()
{
    ++windowsKept;
}

OneWindow::~OneWindow()
{
    if (--windowsKept == 0 && frmStatus::isLoaded())
        frmStatus::instance()->close();
}

void Run(QMainWindow* main, const QString& title, const QString& message,
    const std::function<void()>& work)
{
    HeldWindows held(main);
    QPointer<frmStatus> status = frmStatus::instance();
    // F1 there explains the run, as each progress window explains its own step.
    HelpService::setContext(status, HelpTopic::AnalysisProgress);
    // Modal to the whole program, so that no window, menu or shortcut reaches the study
    // while the engine works on its files. A window kept from the step before
    // stays where it is: the help the user may read beside it keeps the keys.
    if (!status->isVisible()) {
        status->setWindowModality(Qt::ApplicationModal);
        status->ShowStatus(false, title);
    } else {
        status->setWindowTitle(title);
    }
    int cancelled = 0;
    status->ProgressMessage(message, cancelled);

    std::exception_ptr failure;
    QEventLoop loop;
    std::thread worker([&] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        // Queued: the loop ends on its own thread, even when the call returns before the
        // loop has started.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    worker.join();

    // The engine has nothing more to show: the window goes at once, without its countdown.
    if (status && (windowsKept == 0 || failure))
        status->close();
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace EngineWorker
