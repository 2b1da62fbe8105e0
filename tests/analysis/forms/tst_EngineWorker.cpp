// tst_EngineWorker: an engine call runs off the user-interface thread, which keeps handling
// events while the main window's parts are held and the progress window shows the engine.
#include "TestEnvironment.h"
#include "analysis/AnalysisError.h"
#include "analysis/forms/EngineWorker.h"
#include "app/forms/frmMain.h"
#include "app/forms/frmStatus.h"

#include <QLineEdit>
#include <QMdiArea>
#include <QMenuBar>
#include <QTest>

#include <future>
#include <thread>

class tst_EngineWorker : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { TestEnvironment::init(); }

    void runsOffTheInterfaceThread_data()
    {
        QTest::addColumn<bool>("fails");
        QTest::newRow("the call returns") << false;
        QTest::newRow("the call throws: the caller gets the failure") << true;
    }
    void runsOffTheInterfaceThread()
    {
        QFETCH(bool, fails);
        frmMain main;
        main.show();
        // A handshake: the worker waits until the interface thread has run its checks. If the
        // interface thread were blocked, the queued lambda would never run, and the worker would
        // wait forever.
        std::promise<void> release;
        std::thread::id workerThread;
        bool held = false, shown = false, closeRefused = false;
        auto work = [&] {
            // Records the worker's thread, so the test can confirm it is not the caller's thread.
            workerThread = std::this_thread::get_id();
            // While this call blocks, the interface thread must handle this event.
            QMetaObject::invokeMethod(
                &main,
                [&] {
                    held = !main.menuBar()->isEnabled() && !main.mdiArea()->isEnabled();
                    // The progress window may not be loaded at all, so the line edit is looked up
                    // only when it is.
                    const auto* line = frmStatus::isLoaded()
                        ? frmStatus::instance()->findChild<QLineEdit*>("txtShowMe")
                        : nullptr;
                    // The text must be the message passed to Run, shown in a modal window.
                    shown = line && line->text() == QLatin1String("The engine is at work.")
                        && frmStatus::instance()->isModal();
                    // Closing the main window is expected to be refused while the engine works.
                    closeRefused = !main.close();
                    release.set_value();
                },
                Qt::QueuedConnection);
            release.get_future().wait();
            // The throw comes after the handshake, so the checks above have already run when the
            // failure crosses back to the caller.
            if (fails)
                throw AnalysisError(QStringLiteral("cannot write intra.tbl"));
        };
        bool thrown = false;
        try {
            EngineWorker::Run(&main, "Intra-Drug Analysis", "The engine is at work.", work);
        } catch (const AnalysisError& e) {
            // Only an AnalysisError carrying this exact description counts, so any other failure
            // leaves thrown false.
            thrown = e.description() == QLatin1String("cannot write intra.tbl");
        }
        QCOMPARE(thrown, fails);
        QVERIFY(workerThread != std::thread::id());
        QVERIFY(workerThread != std::this_thread::get_id());
        QVERIFY(held);
        QVERIFY(shown);
        QVERIFY(closeRefused);
        // Afterwards everything is usable again and the progress window is gone.
        QVERIFY(main.menuBar()->isEnabled());
        QVERIFY(main.mdiArea()->isEnabled());
        QVERIFY(main.isVisible());
        // Handles deferred deletes, so a progress window removed with deleteLater is gone before
        // isLoaded is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!frmStatus::isLoaded());
    }
};

QTEST_MAIN(tst_EngineWorker)
#include "tst_EngineWorker.moc"
