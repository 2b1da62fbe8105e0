// The progress window of an analysis run on a real desktop. F1 there opens
// the help's section on a run going on, as every progress window opens its
// own. The help stays beside the window as the run goes on to its next step,
// and when the help closes, the progress window is back in front with the
// keys until the run ends.
#include "DesktopPatience.h"
#include "ProgramOnDesktop.h"
#include "TestEnvironment.h"
#include "X11Desktop.h"
#include "analysis/forms/EngineWorker.h"
#include "app/forms/frmHelp.h"
#include "app/forms/frmMain.h"

#include <QDeadlineTimer>
#include <QTest>

#include <atomic>
#include <chrono>
#include <thread>

class tst_HelpDuringARun : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestEnvironment::init(); }
    void helpStaysAndTheKeysComeBack();
};

void tst_HelpDuringARun::helpStaysAndTheKeysComeBack()
{
    ProgramOnDesktop program;
    std::atomic<int> working {0}; // the run's step at work
    std::atomic<int> letGo {0};   // the last step let go
    // A step of the run, held until the test lets it go.
    const auto step = [&](int n) {
        working = n;
        const QDeadlineTimer patience(DesktopPatience::ms());
        while (letGo < n && !patience.hasExpired())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    };
    const auto status = [] { return ProgramOnDesktop::topLevel(QStringLiteral("frmStatus")); };
    QUrl page;            // the page F1 opened
    bool inFront = false; // the progress window above the main window once the help closed

    Steps steps;
    steps
        .when(
            QStringLiteral("the run's progress window with the keys"),
            [&] { return working == 1 && status() && XInput::hasKeys(status()); },
            [] { XInput::key(Qt::Key_F1); })
        .when(
            QStringLiteral("the help with the keys"),
            [] { return frmHelp::Current() && XInput::hasKeys(frmHelp::Current()); },
            [&] {
                page = ProgramOnDesktop::shownPage();
                letGo = 1;
            })
        .when(
            QStringLiteral("the run's next step, the help still open with the keys"),
            [&] {
                return working == 2 && frmHelp::Current() && XInput::hasKeys(frmHelp::Current());
            },
            [] { XInput::key(QKeySequence(QStringLiteral("Alt+F4"))); })
        .when(
            QStringLiteral("the help closed, and the progress window with the keys"),
            [&] { return !frmHelp::Current() && status() && XInput::hasKeys(status()); },
            [&] {
                inFront = XInput::above(status()->winId(), program.main()->winId());
                letGo = 2;
            })
        .when(
            QStringLiteral("the run's end"), [&] { return !status(); }, [] {});
    steps.start();
    {
        // The run's frame (AnalysisCommands): its steps, one progress window.
        const EngineWorker::OneWindow window;
        const QString title = QStringLiteral("Intra-Drug Analysis");
        EngineWorker::Run(program.main(), title,
            QStringLiteral("The reports are being written for the engines."), [&] { step(1); });
        EngineWorker::Run(program.main(), title,
            QStringLiteral("The analysis engine libOstrel8 is running."), [&] { step(2); });
    }
    QVERIFY2(steps.finish(), qPrintable(steps.failure()));
    QCOMPARE(page, ProgramOnDesktop::helpPage(QStringLiteral("analysis.html#running")));
    QVERIFY(inFront);
}

VIGITRAX_X11_TEST_MAIN(tst_HelpDuringARun)
#include "tst_HelpDuringARun.moc"
