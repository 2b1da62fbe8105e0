// The lane's clicks on a real desktop, where a window that lay over the
// target has just closed: the window manager takes the closed window's frame
// away a moment later, and drops a press that lands on it meanwhile. The
// lane's click waits, as a user does, until the pointer is over the target's
// own window, and counts only once the program has had both its halves.
#include "DesktopPatience.h"
#include "ManagerHeldStill.h"
#include "TestEnvironment.h"
#include "X11Desktop.h"

#include <QApplication>
#include <QCursor>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <functional>
#include <optional>
#include <utility>

namespace {

// Calls entered once, as the pointer first comes over the watched window.
class OnEnter : public QObject {
public:
    explicit OnEnter(std::function<void()> entered) : entered(std::move(entered)) { }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Enter && entered)
            std::exchange(entered, nullptr)();
        return false;
    }

private:
    std::function<void()> entered;
};

} // namespace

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

// A button lies under another window, which closes as the pointer, on its way
// to the button, comes over it. The window manager is held still from then on,
// so that the closed window's frame stays over the button, as it does for some
// milliseconds on any machine and far longer on a loaded one, and goes on only
// once this thread's events have run for stillMs. A press sent as soon as the
// pointer reached the button's place lands on the frame (or on the closing
// window) every time, however long the machine keeps this thread; the lane's
// press waits until the frame has gone and the pointer is over the button.
void tst_ClickAfterWindowCloses::theClickWaitsForTheFrameToGo()
{
    QFETCH(int, stillMs);
    QVERIFY(X11Desktop::windowManager() > 0);

    QPushButton button(QStringLiteral("Under"));
    button.setGeometry(200, 200, 300, 200);
    int clicks = 0;
    connect(&button, &QPushButton::clicked, [&clicks] { ++clicks; });
    button.show();
    QVERIFY(QTest::qWaitForWindowActive(&button, DesktopPatience::ms()));

    // The pointer waits away from both windows, so that it comes over the
    // one on top only on its way to the button.
    const QPoint away(20, 20);
    QCursor::setPos(away);
    DESKTOP_TRY_VERIFY(QCursor::pos() == away, QStringLiteral("the pointer away from the windows"));

    QWidget cover;
    cover.setWindowTitle(QStringLiteral("Over"));
    cover.setGeometry(150, 150, 400, 300);
    // Let go by a timer of this thread, so never between the pointer's
    // arrival and a press that does not wait; ten seconds later it goes on
    // all the same, should it have been stopped while it held the whole
    // server, which leaves this thread's requests unanswered.
    std::optional<ManagerHeldStill> still;
    OnEnter closing([&] {
        still.emplace(std::chrono::milliseconds(stillMs) + std::chrono::seconds(10));
        cover.hide();
        QTimer::singleShot(stillMs, &closing, [&still] { still->letGo(); });
    });
    cover.installEventFilter(&closing);
    cover.show();
    QVERIFY(QTest::qWaitForWindowActive(&cover, DesktopPatience::ms()));

    XInput::click(&button);
    QCOMPARE(clicks, 1);
}

VIGITRAX_X11_TEST_MAIN(tst_ClickAfterWindowCloses)
#include "tst_ClickAfterWindowCloses.moc"
