// Two studies open, each in a program of its own, on one desktop. A merge in
// one leaves a line over and its progress window waits for the user, who
// looks at the other program's window, comes back and closes the waiting
// window. The keys then come back to Merge Data, in front, not to the other
// program's window that was in front meanwhile. And a tool window that the
// main window waits for (Merge Data, Export Records, Delete Records) gets the
// keys when the user comes back through the main window, as a taskbar does.
// But while the user types in the other program's window, a merge that ends
// and a window that closes here leave the keys there.
#include "ChoosesFile.h"
#include "DesktopPatience.h"
#include "ProgramOnDesktop.h"
#include "StudyFixture.h"
#include "TestEnvironment.h"
#include "X11Desktop.h"
#include "app/INISettings.h"
#include "app/forms/frmMain.h"
#include "app/forms/frmStatus.h"
#include "import/forms/StatusMergeRunner.h"
#include "platform/Prompt.h"
#include "platform/forms/QtPromptBackend.h"

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// Counts the keys a window of the program gets.
class KeysTo : public QObject {
public:
    explicit KeysTo(const QWidget* w) : window(w) { }
    int got = 0;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && watched->isWidgetType()
            && static_cast<QWidget*>(watched)->window() == window
            && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Q)
            ++got;
        return false;
    }

private:
    const QWidget* window;
};

} // namespace

class tst_KeysWithTwoPrograms : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestEnvironment::init(); }
    void mergeDataGetsTheKeysBack_data();
    void mergeDataGetsTheKeysBack();
    void toolWindowGetsTheKeysThroughTheMainWindow_data();
    void toolWindowGetsTheKeysThroughTheMainWindow();
    void keysTypedInTheOtherProgramStayThere();
};

namespace {

// The other program, with a study of its own, as the user started it; its
// main window, once it has the keys (after the splash), in window.
class OtherProgram {
public:
    OtherProgram()
    {
        const QString study = folder.filePath(QStringLiteral("other.vxs"));
        StudyFixture::makeStudy(study);
        process.setProgram(QStringLiteral(VIGITRAX_PROGRAM_DIR "/vigitrax"));
        process.setArguments({study});
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start();
    }
    ~OtherProgram()
    {
        process.kill();
        process.waitForFinished();
    }
    OtherProgram(const OtherProgram&) = delete;
    OtherProgram& operator=(const OtherProgram&) = delete;

    // False when it never showed its main window with the keys.
    bool ready()
    {
        if (!process.waitForStarted())
            return false;
        return DesktopPatience::waitFor(
            QStringLiteral("the other program's main window to have the keys"), [this] {
                const QList<XInput::XWindow> windows = XInput::windowsOf(process.processId());
                window = windows.isEmpty() ? 0 : windows.first();
                return window && XInput::inside(XInput::focused(), window);
            });
    }
    bool hasKeys() const { return XInput::processOf(XInput::focused()) == process.processId(); }

    XInput::XWindow window = 0;

private:
    QTemporaryDir folder;
    QProcess process;
};

} // namespace

void tst_KeysWithTwoPrograms::toolWindowGetsTheKeysThroughTheMainWindow_data()
{
    QTest::addColumn<QString>("item");   // the main window's menu item that opens it
    QTest::addColumn<QString>("window"); // its object name
    QTest::newRow("Export Records") << "mnuExportDatabase"
                                    << "frmDataPrint";
    QTest::newRow("Delete Records") << "mnuDeleteDBRecords"
                                    << "frmBlockDelete";
    QTest::newRow("Merge Data") << "mnuMergeSampleData"
                                << "frmMergeWizard";
}

void tst_KeysWithTwoPrograms::toolWindowGetsTheKeysThroughTheMainWindow()
{
    QFETCH(QString, item);
    QFETCH(QString, window);
    OtherProgram other;
    QVERIFY(other.ready());
    ProgramOnDesktop program;
    const auto tool = [window] { return ProgramOnDesktop::topLevel(window); };
    bool toolInFront = false; // the tool window above the other program's
    bool mainWaits = false;   // the main window still waiting for it, disabled

    Steps steps;
    steps
        .when(
            QStringLiteral("the tool window, active"),
            [window] { return ProgramOnDesktop::isActive(window); },
            [&] {
                // The user looks at the other program.
                if (!XInput::turnTo(other.window))
                    qWarning("%s",
                        DesktopPatience::gaveUp(
                            QStringLiteral("the other program's window to take the keys"))
                            .constData());
            })
        .when(
            QStringLiteral("the other program's window with the keys"),
            [&] { return other.hasKeys(); },
            // ... and comes back through the main window, as a taskbar does.
            [&] {
                if (!XInput::turnTo(program.main()->winId()))
                    qWarning("%s",
                        DesktopPatience::gaveUp(QStringLiteral("the program to take the keys"))
                            .constData());
            })
        .when(
            QStringLiteral("the tool window with the keys"),
            [&] { return tool() && XInput::hasKeys(tool()); },
            [&] {
                toolInFront = XInput::above(tool()->winId(), other.window);
                mainWaits = !program.main()->isEnabled();
                // Escape closes it, as Close (Cancel) does.
                XInput::key(Qt::Key_Escape);
            })
        .when(
            QStringLiteral("the tool window closed by Escape, and the main window with the keys"),
            [&] { return !tool() && XInput::keysReach(program.main()); }, [] {});
    steps.start();
    program.main()->findChild<QAction*>(item)->trigger();
    const bool finished = steps.finish();
    QVERIFY2(finished, qPrintable(steps.failure()));
    QVERIFY(toolInFront);
    QVERIFY(mainWaits);
}

void tst_KeysWithTwoPrograms::mergeDataGetsTheKeysBack_data()
{
    // How the user closes the waiting window.
    QTest::addColumn<QString>("how");
    QTest::newRow("Return") << QStringLiteral("Return");
    QTest::newRow("Close button") << QStringLiteral("button");
    QTest::newRow("window manager's close") << QStringLiteral("Alt+F4");
}

void tst_KeysWithTwoPrograms::mergeDataGetsTheKeysBack()
{
    QFETCH(QString, how);

    // The other program, with a study of its own, as the user started it.
    QTemporaryDir otherFolder;
    const QString otherStudy = otherFolder.filePath(QStringLiteral("other.vxs"));
    StudyFixture::makeStudy(otherStudy);
    QProcess other;
    other.setProgram(QStringLiteral(VIGITRAX_PROGRAM_DIR "/vigitrax"));
    other.setArguments({otherStudy});
    other.setProcessChannelMode(QProcess::ForwardedChannels);
    other.start();
    QVERIFY(other.waitForStarted());
    const auto stopOther = qScopeGuard([&other] {
        other.kill();
        other.waitForFinished();
    });
    XInput::XWindow otherWindow = 0;
    // Its main window, the largest, once it has the keys (after the splash).
    DESKTOP_TRY_VERIFY(
        [&] {
            const QList<XInput::XWindow> windows = XInput::windowsOf(other.processId());
            otherWindow = windows.isEmpty() ? 0 : windows.first();
            return otherWindow && XInput::inside(XInput::focused(), otherWindow);
        }(),
        QStringLiteral("the other program's main window to have the keys"));

    ProgramOnDesktop program;
    const QString file = program.folder() + QStringLiteral("/reports.csv");
    QVERIFY(TestEnvironment::writeFile(file,
        "Headache,Aspirin,1,2,01/01/2001\nRash,Aspirin,1,2,45/13/2001\n"
        "Headache,Aspirin,1,2,01/03/2001\n"));
    ChoosesFile prompts(file);
    Prompt::setBackend(&prompts);

    const auto status = [] { return ProgramOnDesktop::topLevel(QStringLiteral("frmStatus")); };
    const auto waiting = [status] {
        QWidget* w = status();
        return w && w->isModal()
            && w->findChild<QLineEdit*>(QStringLiteral("txtShowMe"))->text()
            == QLatin1String("Awaiting user response");
    };
    const auto wizard = [] { return ProgramOnDesktop::topLevel(QStringLiteral("frmMergeWizard")); };
    // What holds once the waiting window has gone.
    bool focusOnWizard = false; // the X focus in Merge Data's window
    bool wizardInFront = false; // Merge Data shown above the other program's window
    KeysTo* typed = nullptr;

    Steps steps;
    steps
        .when(
            QStringLiteral("Merge Data, active"),
            [] { return ProgramOnDesktop::isActive(QStringLiteral("frmMergeWizard")); },
            [wizard] {
                QWidget* w = wizard();
                XInput::click(w->findChild<QPushButton*>(QStringLiteral("cmdSelect")));
                auto* merge = w->findChild<QPushButton*>(QStringLiteral("cmdMerge"));
                if (DesktopPatience::waitFor(QStringLiteral("Merge to take the keys"),
                        [merge] { return merge->isEnabled() && merge->hasFocus(); }))
                    XInput::key(Qt::Key_Space);
            })
        .when(
            QStringLiteral("the progress window waiting for the user, with the keys"),
            // Active for the program too: it asks for the keys no more. The
            // window hides and shows again as it turns modal, and the program
            // may take it as active before the window manager has shown it
            // again: the keys are then still in Merge Data, which the waiting
            // window blocks, and the program asks for them for the waiting
            // window once it is told.
            [&] {
                return waiting() && XInput::hasKeys(status())
                    && QApplication::activeWindow() == status();
            },
            [&] {
                // The user looks at the other study.
                if (!XInput::turnTo(otherWindow))
                    qWarning("%s",
                        DesktopPatience::gaveUp(
                            QStringLiteral("the other program's window to take the keys"))
                            .constData());
            })
        .when(
            QStringLiteral("the other program's window with the keys"),
            [&] { return XInput::processOf(XInput::focused()) == other.processId(); },
            // ... and comes back to the waiting window.
            [status] {
                if (!XInput::turnTo(status()->winId()))
                    qWarning("%s",
                        DesktopPatience::gaveUp(
                            QStringLiteral("the waiting window to take the keys"))
                            .constData());
            })
        .when(
            QStringLiteral("the waiting window active again"),
            [&] { return waiting() && XInput::keysReach(status()); },
            [&] {
                if (how == QLatin1String("button"))
                    XInput::click(status()->findChild<QPushButton*>(QStringLiteral("cmdCancel")));
                else
                    XInput::key(QKeySequence(how));
            })
        .when(
            QStringLiteral("the waiting window gone, and Merge Data with the keys"),
            [&] { return !status() && wizard() && XInput::keysReach(wizard()); },
            [&] {
                QWidget* w = wizard();
                focusOnWizard = XInput::inside(XInput::focused(), w->winId());
                wizardInFront = XInput::above(w->winId(), otherWindow);
                typed = new KeysTo(w);
                qApp->installEventFilter(typed);
                XInput::key(Qt::Key_Q);
            })
        .when(
            QStringLiteral("the key typed to reach Merge Data"),
            [&] { return typed && typed->got > 0; }, [wizard] { wizard()->close(); });
    steps.start();
    XInput::key(QKeySequence(QStringLiteral("Ctrl+M")));
    const bool finished = steps.finish();
    delete typed;
    QVERIFY2(finished, qPrintable(steps.failure()));
    QVERIFY(focusOnWizard);
    QVERIFY(wizardInFront);
}

// A merge runs here; the user turns to the other program and types there
// meanwhile. The merge ends, its progress window goes and Merge Data can be
// used again, then Merge Data closes: the keys stay in the other program's
// window throughout.
void tst_KeysWithTwoPrograms::keysTypedInTheOtherProgramStayThere()
{
    OtherProgram other;
    QVERIFY(other.ready());
    ProgramOnDesktop program;
    const QString file = program.folder() + QStringLiteral("/reports.csv");
    QVERIFY(TestEnvironment::writeFile(
        file, "Headache,Aspirin,1,2,01/13/2001\nRash,Aspirin,1,2,01/14/2001\n"));
    // Merge Data opens with the file's format, as kept from an earlier merge.
    int use = INISettings::UseAutomatic;
    QVERIFY(!StudyFixture::csvFormat().SaveToFile(
        INISettings::ResolveSettingsFileName(QString(), use), false));
    ChoosesFile prompts(file);
    Prompt::setBackend(&prompts);
    // The merge's read waits until the user has turned away; its closing
    // countdown runs on a clock that moves on with every look at it.
    std::atomic<bool> letGo {false};
    StatusMergeRunner::setReadGate([&](const std::atomic<bool>& stop) {
        const QDeadlineTimer patience(DesktopPatience::ms());
        while (!letGo && !stop && !patience.hasExpired())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    });
    double now = 1000.0;
    frmStatus::setClock([&now] { return now += 0.5; });
    const auto restore = qScopeGuard([] {
        StatusMergeRunner::setReadGate({});
        frmStatus::setClock({});
    });

    const auto wizard = [] { return ProgramOnDesktop::topLevel(QStringLiteral("frmMergeWizard")); };
    const auto status = [] { return ProgramOnDesktop::topLevel(QStringLiteral("frmStatus")); };
    bool away = false; // the user works in the other program
    const auto keysHere
        = [] { return XInput::processOf(XInput::focused()) == QCoreApplication::applicationPid(); };
    // What the program does with the keys as a window goes is seen on the
    // desktop a moment later, once the window manager has come to it.
    QDeadlineTimer settled;
    const auto settle = [&settled] { settled.setRemainingTime(std::chrono::milliseconds(600)); };

    Steps steps;
    steps
        .failWhen(QStringLiteral("the keys back in this program while the user types in the other"),
            [&] { return away && keysHere(); })
        .when(
            QStringLiteral("Merge Data, active"),
            [] { return ProgramOnDesktop::isActive(QStringLiteral("frmMergeWizard")); },
            [wizard] {
                QWidget* w = wizard();
                XInput::click(w->findChild<QPushButton*>(QStringLiteral("cmdSelect")));
                auto* merge = w->findChild<QPushButton*>(QStringLiteral("cmdMerge"));
                if (DesktopPatience::waitFor(QStringLiteral("Merge to take the keys"),
                        [merge] { return merge->isEnabled() && merge->hasFocus(); }))
                    XInput::key(Qt::Key_Space);
            })
        .when(
            QStringLiteral("the progress window with the keys"),
            [&] { return status() && XInput::hasKeys(status()); },
            [&] {
                if (!XInput::turnTo(other.window))
                    qWarning("%s",
                        DesktopPatience::gaveUp(
                            QStringLiteral("the other program's window to take the keys"))
                            .constData());
            })
        .when(
            // ... and types there: the program has been told it has the keys
            // no more.
            QStringLiteral("the other program's window with the keys, and the program told so"),
            [&] { return other.hasKeys() && !QGuiApplication::focusWindow(); },
            [&] {
                away = true;
                letGo = true;
            });
    steps
        .when(
            QStringLiteral("the merge ended, Merge Data to be used again"),
            [&] { return !status() && wizard() && wizard()->isEnabled(); }, [&] { settle(); })
        .when(
            QStringLiteral("a moment for the window manager after the merge"),
            [&] { return settled.hasExpired(); },
            [&] {
                wizard()->close();
                settle();
            })
        .when(
            QStringLiteral("Merge Data closed, and a moment for the window manager"),
            [&] { return !wizard() && settled.hasExpired(); }, [] {})
        .when(
            QStringLiteral("the other program's window still with the keys"),
            [&] { return other.hasKeys(); }, [] {});
    steps.start();
    XInput::key(QKeySequence(QStringLiteral("Ctrl+M")));
    const bool finished = steps.finish();
    QVERIFY2(finished, qPrintable(steps.failure()));
}

VIGITRAX_X11_TEST_MAIN(tst_KeysWithTwoPrograms)
#include "tst_KeysWithTwoPrograms.moc"
