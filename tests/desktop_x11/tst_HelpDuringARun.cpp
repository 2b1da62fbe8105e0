// The help opened from the progress window of an analysis run, on a real
// desktop, the run started with Ctrl+A as the user starts it. F1 there opens
// the help's section on a run going on. Closed during the run, the help gives
// the keys back to the progress window, in front; left open, it outlives the
// progress window and keeps the keys the user left in it, so that Alt+F4
// closes the help and never the main window behind it. A help the user left
// for the progress window stays open without taking the keys back.
#include "DesktopPatience.h"
#include "EngineFolder.h"
#include "ProgramOnDesktop.h"
#include "StudyFixture.h"
#include "TestEnvironment.h"
#include "X11Desktop.h"
#include "app/FileUtils.h"
#include "app/forms/frmHelp.h"
#include "app/forms/frmMain.h"
#include "studydb/clsDBWrapper.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>
#include <QThread>

#include <atomic>
#include <chrono>
#include <thread>

class tst_HelpDuringARun : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestEnvironment::init(); }
    void cleanup() { FileUtils::SetFileLayerHook({}); }
    void helpAndKeysAsTheRunEnds_data();
    void helpAndKeysAsTheRunEnds();
};

namespace {

// Every adverse event and drug of the study chosen for the intra-drug run.
void chooseEverything(clsDB32API* study)
{
    QList<QPair<qint32, bool>> aes, drugs;
    for (auto rows = study->DataMember(NamedRecordset::AE); rows && rows->next();)
        aes.append({rows->value(0).toInt(), true});
    for (auto rows = study->DataMember(NamedRecordset::Drug); rows && rows->next();)
        drugs.append({rows->value(0).toInt(), true});
    study->SaveSelectionsFromListbox(aes, QStringLiteral("Selected"), QStringLiteral("AE"));
    study->SaveSelectionsFromListbox(drugs, QStringLiteral("Intra"), QStringLiteral("Drug"));
}

} // namespace

void tst_HelpDuringARun::helpAndKeysAsTheRunEnds_data()
{
    // What the user does in the help, opened from the progress window while
    // the run writes its data file, before the run goes on.
    QTest::addColumn<QString>("meanwhile"); // "close" (Alt+F4), "stay", "back to the run"
    QTest::newRow("help closed during the run") << "close";
    QTest::newRow("help left open with the keys") << "stay";
    QTest::newRow("keys back in the progress window, help open") << "back to the run";
}

void tst_HelpDuringARun::helpAndKeysAsTheRunEnds()
{
    QFETCH(QString, meanwhile);
    const EngineFolder engines;
    if (!engines.built())
        QSKIP("libOstrel8.so is not built in the program folder");

    ProgramOnDesktop program;
    clsDB32API* study = DBWrapper().clsMyDB();
    study->MergeSampleData(QStringLiteral(VIGITRAX_WIRING_DATA "/reports_2019_2021.csv"),
        StudyFixture::csvFormat(), QStringLiteral("Merged File"));
    chooseEverything(study);

    // Two steps of the run are held, off the window's thread, until the test
    // lets them go: the data file as it begins (1), and the rewrite of the
    // graph file after the engine (2), as it writes the file's index.
    std::atomic<int> working {0}; // the held step at work
    std::atomic<int> letGo {0};   // the last step let go
    QThread* const windowThread = QThread::currentThread();
    FileUtils::SetFileLayerHook([&](const QString&, const QString& path) {
        const QString name = QFileInfo(path).fileName();
        const int step = name == QLatin1String("data.in") ? 1
            : name.endsWith(QLatin1String(".plt.idx"))    ? 2
                                                          : 0;
        if (step > 0 && QThread::currentThread() != windowThread && letGo < step) {
            working = step;
            const QDeadlineTimer patience(DesktopPatience::ms());
            while (letGo < step && !patience.hasExpired())
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return 0;
    });

    const auto status = [] { return ProgramOnDesktop::topLevel(QStringLiteral("frmStatus")); };
    const auto help = [] { return frmHelp::Current(); };
    const ResultWindowKind graphs = ResultWindowKind::Graphs(RunKind::Intra);
    const auto ended = [&] { return !status() && program.main()->resultWindow(graphs); };
    QUrl page;                 // the page F1 opened
    QPointer<QWidget> opening; // the progress window of the run's first step
    bool taken = false;        // opening was taken (and may since have gone)
    bool oneWindow = false;    // the same progress window at the next step
    bool inFront = false;      // it was above the main window once the help closed

    Steps steps;
    // Another progress window at a later step would leave the help behind;
    // seen at once, it fails the case without a wait for keys that never come.
    // The run's held steps are let go then, so that the run ends at once.
    steps.failWhen(QStringLiteral("the run's progress window replaced by another"), [&] {
        const bool replaced = taken && status() && status() != opening;
        if (replaced)
            letGo = 2;
        return replaced;
    });
    steps
        .when(
            QStringLiteral("the run's progress window with the keys"),
            [&] { return working == 1 && status() && XInput::hasKeys(status()); },
            [&] {
                opening = status();
                taken = true;
                XInput::key(Qt::Key_F1);
            })
        .when(
            QStringLiteral("the help with the keys"),
            [&] { return help() && XInput::hasKeys(help()); },
            [&] {
                page = ProgramOnDesktop::shownPage();
                if (meanwhile == QLatin1String("back to the run")) {
                    // The user moves the help aside and clicks into the
                    // progress window's log.
                    help()->setGeometry(20, 40, 320, 240);
                    XInput::click(status()
                                      ->findChild<QPlainTextEdit*>(QStringLiteral("txtInfo"))
                                      ->viewport());
                } else {
                    letGo = meanwhile == QLatin1String("close") ? 1 : 2;
                }
            });
    if (meanwhile == QLatin1String("close")) {
        steps
            .when(
                QStringLiteral("the run's next step, the help still open with the keys"),
                [&] { return working == 2 && help() && XInput::hasKeys(help()); },
                [&] {
                    oneWindow = opening && status() == opening;
                    XInput::key(QKeySequence(QStringLiteral("Alt+F4")));
                })
            .when(
                QStringLiteral("the help closed, and the progress window with the keys"),
                [&] { return !help() && status() && XInput::hasKeys(status()); },
                [&] {
                    inFront = XInput::above(status()->winId(), program.main()->winId());
                    letGo = 2;
                })
            .when(
                QStringLiteral("the run's end, the main window with the keys"),
                [&] { return ended() && XInput::hasKeys(program.main()); }, [] {});
    } else if (meanwhile == QLatin1String("back to the run")) {
        steps
            .when(
                QStringLiteral("the progress window with the keys, the help open"),
                [&] { return help() && status() && XInput::hasKeys(status()); }, [&] { letGo = 2; })
            .when(
                QStringLiteral("the run's end, the main window with the keys, the help open"),
                [&] {
                    return ended() && help() && help()->isVisible()
                        && XInput::hasKeys(program.main());
                },
                [] {});
    } else {
        steps
            .when(
                QStringLiteral("the run's end, the help still open with the keys"),
                [&] { return ended() && help() && XInput::hasKeys(help()); },
                [] { XInput::key(QKeySequence(QStringLiteral("Alt+F4"))); })
            .when(
                QStringLiteral("the help closed, and the main window open with the keys"),
                [&] { return !help() && XInput::hasKeys(program.main()); }, [] {});
    }
    steps.start();
    XInput::key(QKeySequence(QStringLiteral("Ctrl+A")));
    const bool finished = steps.finish();
    letGo = 2;
    QVERIFY2(finished, qPrintable(steps.failure()));
    QCOMPARE(page, ProgramOnDesktop::helpPage(QStringLiteral("analysis.html#running")));
    QVERIFY(program.main()->isVisible());
    if (meanwhile == QLatin1String("close")) {
        QVERIFY(oneWindow);
        QVERIFY(inFront);
    }
}

VIGITRAX_X11_TEST_MAIN(tst_HelpDuringARun)
#include "tst_HelpDuringARun.moc"
