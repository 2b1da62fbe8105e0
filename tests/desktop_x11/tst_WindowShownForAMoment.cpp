// A window the program shows and hides again at once (a progress window for
// work that ends at once) is gone before the window manager comes to it. The
// window manager then hands the keys to it and back, or never moves them, and
// Qt, told of it late, takes the hidden window, or no window, as active while
// the keys go to the window below all along. That window's shortcuts then do
// nothing until the user leaves the program and comes back. The keeper of the
// keys sets Qt right, with the keys on the control the user left them on, and
// a window that hides gives its keys back past the hidden window. Since the
// window manager brings that state about only by chance, tests also put Qt
// in it themselves.
//
// A modal window the window manager did not hand the keys leaves them in the
// window it blocks, where Qt drops them: the keeper moves them to it. And a
// window hidden to be shown again modal (the progress window waiting for the
// user) is shown again only once the window manager has let it go, or the
// manager may never put it back on the screen.
#include "DesktopPatience.h"
#include "ManagerHeldStill.h"
#include "ProgramOnDesktop.h"
#include "TestEnvironment.h"
#include "X11Desktop.h"
#include "app/forms/KeysReturn.h"
#include "app/forms/frmStatus.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QShortcut>
#include <QTest>
#include <QVBoxLayout>

#include <chrono>
#include <functional>
#include <optional>

namespace {

// The window below, shown and active.
bool shownActive(QWidget& main)
{
    main.setWindowTitle(QStringLiteral("Below"));
    main.setGeometry(100, 100, 500, 400);
    main.show();
    return QTest::qWaitForWindowActive(&main, DesktopPatience::ms());
}

// The window below as the user works in it: two controls, the keys on the
// second, and a shortcut that counts its presses.
class WindowBelow : public QWidget {
public:
    WindowBelow()
    {
        setWindowTitle(QStringLiteral("Below"));
        setGeometry(100, 100, 500, 400);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(new QLineEdit(this));
        layout->addWidget(worked);
        auto* shortcut = new QShortcut(QKeySequence(QStringLiteral("Ctrl+M")), this);
        connect(shortcut, &QShortcut::activated, [this] { ++pressed; });
    }
    // Shown, active, with the keys on the control the user works in.
    bool shownWorking()
    {
        show();
        if (!QTest::qWaitForWindowActive(this, DesktopPatience::ms()))
            return false;
        worked->setFocus();
        return worked->hasFocus();
    }

    QLineEdit* worked = new QLineEdit(this); // where the user left the keys
    int pressed = 0;                         // presses of the shortcut
};

// Makes Qt take window as its active window, whatever the window system says.
void takeAsActive(QWidget* window)
{
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    QApplication::setActiveWindow(window);
    QT_WARNING_POP
}

// Calls shown whenever the watched window is shown.
class OnShow : public QObject {
public:
    OnShow(QWidget* window, std::function<void()> shown) : shown(std::move(shown))
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            shown();
        return false;
    }

private:
    std::function<void()> shown;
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
    void aHiddenActiveWindowKeepsNoKeys();
    void keysComeBackPastAHiddenActiveWindow();
    void theProgressWindowWaitsForTheManager();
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

    WindowBelow main;
    QVERIFY(main.shownWorking());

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
    QCOMPARE(QApplication::focusWidget(), main.worked);
    XInput::key(QKeySequence(QStringLiteral("Ctrl+M")));
    DESKTOP_TRY_COMPARE(main.pressed, 1, QStringLiteral("the shortcut of the window below"));
    delete brief;
}

// The state the window manager leaves by chance above, made sure: Qt takes a
// window that has hidden as active, while the keys go to the window below. A
// window the program shows next without the keys (a help balloon) makes the
// keeper look: the window below is active again, with its shortcuts.
void tst_WindowShownForAMoment::aHiddenActiveWindowKeepsNoKeys()
{
    WindowBelow main;
    QVERIFY(main.shownWorking());
    QWidget gone(&main, Qt::Dialog);
    takeAsActive(&gone);
    QVERIFY(!main.isActiveWindow());

    QWidget balloon(nullptr, Qt::ToolTip);
    balloon.setAttribute(Qt::WA_ShowWithoutActivating);
    balloon.setGeometry(700, 100, 100, 30);
    balloon.show();
    DESKTOP_TRY_VERIFY(main.isActiveWindow(), QStringLiteral("the window below active again"));
    QCOMPARE(QApplication::focusWidget(), main.worked);
    XInput::key(QKeySequence(QStringLiteral("Ctrl+M")));
    DESKTOP_TRY_COMPARE(main.pressed, 1, QStringLiteral("the shortcut of the window below"));
}

// A tool window that hides gives the keys back to the window it took them
// from also while Qt, told late, takes a window that has hidden as active: a
// hidden window keeps no keys. The keys are meanwhile in another window,
// where the window manager would leave them, and which Qt does not take as
// active (as for another program's window the user looked at): only the
// keeper brings them back. The user pauses there first, as the window manager
// keeps the keys where the user worked less than half a second ago.
void tst_WindowShownForAMoment::keysComeBackPastAHiddenActiveWindow()
{
    WindowBelow main;
    QVERIFY(main.shownWorking());
    QWidget tool(&main, Qt::Dialog);
    tool.setWindowTitle(QStringLiteral("Tool"));
    tool.setGeometry(150, 150, 200, 100);
    tool.show();
    DESKTOP_TRY_VERIFY(XInput::hasKeys(&tool), QStringLiteral("the tool window with the keys"));
    QWidget other;
    other.setWindowTitle(QStringLiteral("Other"));
    other.setGeometry(650, 300, 300, 200);
    other.show();
    DESKTOP_TRY_VERIFY(XInput::hasKeys(&other), QStringLiteral("the other window with the keys"));
    QTest::qWait(1000);

    QWidget gone(&main, Qt::Dialog);
    takeAsActive(&gone);
    tool.hide();
    DESKTOP_TRY_VERIFY(XInput::hasKeys(&main) && main.isActiveWindow(),
        QStringLiteral("the window below with the keys again"));
    QCOMPARE(QApplication::focusWidget(), main.worked);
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

// The progress window of work that ended with something to tell hides and is
// shown again modal, to wait for the user (HideStatus). The window manager,
// held still, keeps the hidden window in its frame meanwhile: the window is
// shown again only once the manager has let it go, comes on the screen with
// the keys, and Enter closes it.
void tst_WindowShownForAMoment::theProgressWindowWaitsForTheManager()
{
    QWidget main;
    QVERIFY(shownActive(main));
    const QPointer<frmStatus> status = frmStatus::instance();
    status->ShowStatus(false, QStringLiteral("Progress"));
    int cancelled = 0;
    status->AlertMessage(QStringLiteral("One line was left over."), cancelled);
    DESKTOP_TRY_VERIFY(XInput::hasKeys(status), QStringLiteral("the progress window shown"));

    // Whether the window manager still held the window as it was shown
    // again; one shown again too soon is closed at once, lest it stay lost.
    std::optional<bool> framedWhenShownAgain;
    const OnShow shownAgain(status, [&] {
        if (status->isModal())
            framedWhenShownAgain = XInput::framed(status->winId());
    });
    const auto open = [&status] { return status && status->isVisible(); };
    Steps steps;
    steps
        .when(
            QStringLiteral("the progress window shown again"),
            [&] { return framedWhenShownAgain.has_value(); },
            [&] {
                if (*framedWhenShownAgain)
                    status->close();
            })
        .when(
            QStringLiteral("the progress window waiting for the user with the keys"),
            [&] { return !open() || XInput::hasKeys(status); },
            [&] {
                if (open())
                    XInput::key(Qt::Key_Return);
            })
        // The window below closes too: the steps end once no window is open.
        .when(
            QStringLiteral("the progress window closed by Enter"), [&] { return !open(); },
            [&main] { main.close(); });
    steps.start();
    {
        ManagerHeldStill still(std::chrono::milliseconds(500));
        QVERIFY(still.held());
        status->HideStatus();
    }
    QVERIFY2(steps.finish(), qPrintable(steps.failure()));
    QVERIFY2(framedWhenShownAgain == false,
        "the progress window was shown again while the window manager still held it");
}

VIGITRAX_X11_TEST_MAIN(tst_WindowShownForAMoment)
#include "tst_WindowShownForAMoment.moc"
