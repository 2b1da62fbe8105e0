// The lane's clicks on a real desktop, where a window that lay over the
// target has just closed: the window manager takes the closed window's frame
// away a moment later, and drops a press that lands on it meanwhile. The
// lane's click waits, as a user does, until the pointer is over the target's
// own window, and counts only once the program has had both its halves.
#include "DesktopPatience.h"
#include "TestEnvironment.h"
#include "X11Desktop.h"

#include <QApplication>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <chrono>
#include <csignal>
#include <thread>

class tst_ClickAfterWindowCloses : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestEnvironment::init(); }
    void theClickWaitsForTheFrameToGo_data();
    void theClickWaitsForTheFrameToGo();
};

void tst_ClickAfterWindowCloses::theClickWaitsForTheFrameToGo_data()
{
    // How long the window manager stands still after the window over the
    // button closed: a frame that lingers one frame's time, or as long as
    // on a machine under load.
    QTest::addColumn<int>("stillMs");
    QTest::newRow("a moment") << 20;
    QTest::newRow("under load") << 1500;
}

// A button lies under another window, which closes; the button is clicked at
// once. The window manager is held still meanwhile, so that the closed
// window's frame stays over the button, as it does for some milliseconds on
// any machine and far longer on a loaded one.
void tst_ClickAfterWindowCloses::theClickWaitsForTheFrameToGo()
{
    QFETCH(int, stillMs);
    const pid_t manager = X11Desktop::windowManager();
    QVERIFY(manager > 0);

    QPushButton button(QStringLiteral("Under"));
    button.setGeometry(200, 200, 300, 200);
    int clicks = 0;
    connect(&button, &QPushButton::clicked, [&clicks] { ++clicks; });
    button.show();
    QVERIFY(QTest::qWaitForWindowActive(&button, DesktopPatience::ms()));

    QWidget cover;
    cover.setWindowTitle(QStringLiteral("Over"));
    cover.setGeometry(150, 150, 400, 300);
    cover.show();
    QVERIFY(QTest::qWaitForWindowActive(&cover, DesktopPatience::ms()));

    // The window manager goes on after stillMs whatever this thread waits
    // for meanwhile: stopped while it held the whole server (as it does for
    // a moment when a window comes or goes), it leaves this thread's next
    // request to the server unanswered until it goes on.
    QVERIFY(kill(manager, SIGSTOP) == 0);
    std::thread goOn([manager, stillMs] {
        std::this_thread::sleep_for(std::chrono::milliseconds(stillMs));
        kill(manager, SIGCONT);
    });
    const auto joined = qScopeGuard([&goOn] { goOn.join(); });
    cover.hide();
    XInput::sync();
    XInput::click(&button);
    QCOMPARE(clicks, 1);
}

VIGITRAX_X11_TEST_MAIN(tst_ClickAfterWindowCloses)
#include "tst_ClickAfterWindowCloses.moc"
