// A window the program shows and hides again at once (a progress window for
// work that ends at once) is gone before the window manager comes to it. The
// window manager then hands the keys to it and back, or never moves them, and
// Qt, told of it late, takes the hidden window, or no window, as active while
// the keys go to the window below all along. That window's shortcuts then do
// nothing until the user leaves the program and comes back. The keeper of the
// keys sets Qt right, with the keys on the control the user left them on.
//
// A modal window the window manager did not hand the keys leaves them in the
// window it blocks, where Qt drops them: the keeper moves them to it. And a
// window hidden to be shown again modal (the progress window waiting for the
// user) is shown again only once the window manager has let it go, or the
// manager may never put it back on the screen.
#include "DesktopPatience.h"
#include "TestEnvironment.h"
#include "X11Desktop.h"
#include "app/forms/KeysReturn.h"
#include "app/forms/SystemFocus.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QShortcut>
#include <QTest>
#include <QVBoxLayout>

#include <chrono>
#include <csignal>
#include <thread>

namespace {

// The window below, shown and active.
bool shownActive(QWidget& main)
{
    main.setWindowTitle(QStringLiteral("Below"));
    main.setGeometry(100, 100, 500, 400);
    main.show();
    return QTest::qWaitForWindowActive(&main, DesktopPatience::ms());
}

// Holds the window manager still for a while; it goes on then whatever
// happens meanwhile, and is going again once this is destroyed.
class ManagerHeldStill {
public:
    explicit ManagerHeldStill(std::chrono::milliseconds forHow)
    {
        const pid_t manager = X11Desktop::windowManager();
        if (manager > 0 && kill(manager, SIGSTOP) == 0)
            goOn = std::thread([manager, forHow] {
                std::this_thread::sleep_for(forHow);
                kill(manager, SIGCONT);
            });
    }
    ~ManagerHeldStill()
    {
        if (goOn.joinable())
            goOn.join();
    }
    ManagerHeldStill(const ManagerHeldStill&) = delete;
    ManagerHeldStill& operator=(const ManagerHeldStill&) = delete;
    bool held() const { return goOn.joinable(); }

private:
    std::thread goOn;
};

} // namespace

class tst_WindowShownForAMoment : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        TestEnvironment::init();
        KeysReturn::install();
    }
    void theWindowBelowKeepsItsShortcuts_data();
    void theWindowBelowKeepsItsShortcuts();
    void aModalWindowTakesTheKeysLeftBelowIt();
    void aWindowShownAgainWaitsForTheManager();
};

void tst_WindowShownForAMoment::theWindowBelowKeepsItsShortcuts_data()
{
    QTest::addColumn<bool>("modal");
    QTest::addColumn<int>("shownMs"); // how long the window shows, events running
    for (const bool modal : {true, false})
        for (const int shown : {0, 10, 100})
            QTest::addRow("%s, %d ms", modal ? "modal" : "not modal", shown) << modal << shown;
}

void tst_WindowShownForAMoment::theWindowBelowKeepsItsShortcuts()
{
    QFETCH(bool, modal);
    QFETCH(int, shownMs);

    QWidget main;
    main.setWindowTitle(QStringLiteral("Below"));
    main.setGeometry(100, 100, 500, 400);
    auto* first = new QLineEdit(&main);
    auto* worked = new QLineEdit(&main); // where the user left the keys
    auto* layout = new QVBoxLayout(&main);
    layout->addWidget(first);
    layout->addWidget(worked);
    int pressed = 0;
    auto* shortcut = new QShortcut(QKeySequence(QStringLiteral("Ctrl+M")), &main);
    connect(shortcut, &QShortcut::activated, [&pressed] { ++pressed; });
    main.show();
    QVERIFY(QTest::qWaitForWindowActive(&main, DesktopPatience::ms()));
    worked->setFocus();
    QVERIFY(worked->hasFocus());

    auto* brief = new QWidget(&main, Qt::Dialog);
    brief->setWindowTitle(QStringLiteral("A moment"));
    brief->setWindowModality(modal ? Qt::ApplicationModal : Qt::NonModal);
    brief->setGeometry(150, 150, 200, 100);
    brief->show();
    QTest::qWait(shownMs);
    brief->hide();

    DESKTOP_TRY_VERIFY(main.isActiveWindow(), QStringLiteral("the window below active again"));
    // What the window manager was still to tell comes meanwhile.
    QTest::qWait(500);
    QVERIFY2(main.isActiveWindow(), qPrintable(XInput::state()));
    QCOMPARE(QApplication::focusWidget(), worked);
    XInput::key(QKeySequence(QStringLiteral("Ctrl+M")));
    DESKTOP_TRY_COMPARE(pressed, 1, QStringLiteral("the shortcut of the window below"));
    delete brief;
}

void tst_WindowShownForAMoment::aModalWindowTakesTheKeysLeftBelowIt()
{
    QWidget main;
    QVERIFY(shownActive(main));
    QWidget waiting(&main, Qt::Dialog);
    waiting.setWindowTitle(QStringLiteral("Waiting"));
    waiting.setWindowModality(Qt::ApplicationModal);
    waiting.setGeometry(150, 150, 200, 100);
    waiting.show();
    DESKTOP_TRY_VERIFY(XInput::hasKeys(&waiting), QStringLiteral("the modal window with the keys"));

    // The window manager, held still, cannot hand the keys on itself: the
    // program moves them.
    const ManagerHeldStill still(std::chrono::milliseconds(4000));
    QVERIFY(still.held());
    XInput::setFocus(main.winId());
    const bool moved = QTest::qWaitFor([&] { return XInput::hasKeys(&waiting); }, 3000);
    QVERIFY2(moved, qPrintable(XInput::state()));
}

void tst_WindowShownForAMoment::aWindowShownAgainWaitsForTheManager()
{
    QWidget main;
    QVERIFY(shownActive(main));
    QDialog progress(&main);
    progress.setWindowTitle(QStringLiteral("Progress"));
    progress.setGeometry(150, 150, 200, 100);
    progress.show();
    DESKTOP_TRY_VERIFY(XInput::hasKeys(&progress), QStringLiteral("the progress window shown"));

    // Held still, the window manager keeps the hidden window in its frame
    // until it goes on.
    const ManagerHeldStill still(std::chrono::milliseconds(500));
    QVERIFY(still.held());
    progress.hide();
    SystemFocus::awaitWithdrawal(&progress);
    QVERIFY2(!XInput::framed(progress.winId()), "shown again before the window manager let go");
    progress.setModal(true);
    progress.show();
    DESKTOP_TRY_VERIFY(
        XInput::hasKeys(&progress), QStringLiteral("the progress window shown again"));
}

VIGITRAX_X11_TEST_MAIN(tst_WindowShownForAMoment)
#include "tst_WindowShownForAMoment.moc"
