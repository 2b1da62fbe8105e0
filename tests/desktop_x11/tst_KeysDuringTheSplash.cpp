// Keys typed as the program starts, on a real desktop: the main window is on
// the screen and the splash still shows over it, and the user already types.
// The keys reach the main window and do there what they do: Ctrl+N runs New
// Study, Alt+F and N run it from the File menu; the splash goes, and the menu
// bar is left as it was, without a highlighted title holding the keys.
#include "DesktopPatience.h"
#include "ProgramOnDesktop.h"
#include "TestEnvironment.h"
#include "X11Desktop.h"
#include "app/Command.h"
#include "app/ProgramState.h"
#include "app/forms/FormManipulation.h"
#include "app/forms/MainTravenor.h"
#include "app/forms/frmMain.h"
#include "platform/Prompt.h"
#include "platform/forms/QtPromptBackend.h"
#include "wiring/ProgramWiring.h"

#include <QApplication>
#include <QMenuBar>
#include <QPointer>
#include <QTest>

class tst_KeysDuringTheSplash : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestEnvironment::init(); }
    void keysReachTheMainWindow_data();
    void keysReachTheMainWindow();
};

void tst_KeysDuringTheSplash::keysReachTheMainWindow_data()
{
    QTest::addColumn<QStringList>("keys"); // typed one after the other
    QTest::newRow("Ctrl+N") << QStringList {QStringLiteral("Ctrl+N")};
    QTest::newRow("Alt+F, N") << QStringList {QStringLiteral("Alt+F"), QStringLiteral("N")};
}

void tst_KeysDuringTheSplash::keysReachTheMainWindow()
{
    QFETCH(QStringList, keys);
    QtPromptBackend prompts;
    Prompt::setBackend(&prompts);
    int ran = 0; // New Study's runs
    bool typedDuringTheSplash = false;
    const auto splash = [] { return FormManipulation::FindForm(QStringLiteral("frmSplash")); };

    // Start-up waits for the splash, events running: the user's keys are
    // typed from a timer that runs meanwhile.
    Steps steps;
    steps.when(
        QStringLiteral("the main window on the screen with the keys, the splash over it"),
        [&] {
            auto* main = qobject_cast<frmMain*>(FormManipulation::MainWindow());
            return main && main->isVisible() && splash() && splash()->isVisible()
                && XInput::inside(XInput::focused(), main->winId());
        },
        [&] {
            typedDuringTheSplash = true;
            for (const QString& key : keys)
                XInput::key(QKeySequence(key));
        });
    steps.when(
        QStringLiteral("New Study to run"), [&] { return ran > 0; }, [] {});
    steps.start();
    const std::unique_ptr<frmMain> window
        = MainTravenor::Main({{QStringLiteral("vigitrax")}}, [&ran](frmMain& main) {
              ProgramWiring::Install(main);
              main.setCommand(Command::NewStudy, [&ran] { ++ran; });
          });
    QVERIFY(window);
    const bool finished = steps.finish();
    QVERIFY2(finished, qPrintable(steps.failure()));
    QVERIFY(typedDuringTheSplash);
    QCOMPARE(ran, 1);
    QVERIFY(!splash() || !splash()->isVisible());
    QVERIFY(window->isEnabled());
    // Nothing holds the keys that came after: no menu open, and the menu bar
    // not in its keyboard mode (no title highlighted).
    DESKTOP_TRY_VERIFY(!QApplication::activePopupWidget(), QStringLiteral("no menu open"));
    QVERIFY(!window->menuBar()->activeAction());
    window->close();
    Prompt::setBackend(nullptr);
}

VIGITRAX_X11_TEST_MAIN(tst_KeysDuringTheSplash)
#include "tst_KeysDuringTheSplash.moc"
