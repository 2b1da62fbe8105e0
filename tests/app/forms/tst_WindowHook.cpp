// Tests of the shared watch over the main windows: tool windows brought
// forward on activation (and not after a restore from the minimised state),
// repaints at the end of a horizontal scroll, hooking and unhooking, and what
// the session manager is told.
#include "TestEnvironment.h"
#include "app/forms/WindowHook.h"
#include "app/forms/frmMain.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <QWindowStateChangeEvent>

#include <memory>
#include <stdexcept>

namespace {

// Records what the watch does, as "focus frmMergeWizard", "raise frmStatus",
// "repaint outer".
struct Recorder {
    QStringList log;
    QString failOn; // a window whose step throws
    Recorder()
    {
        const auto record = [this](const char* what) {
            return [this, what](QWidget* w) {
                if (w->objectName() == failOn)
                    throw std::runtime_error("refused");
                log << QString::fromLatin1(what) + QLatin1Char(' ') + w->objectName();
            };
        };
        WindowHook::setActions({record("focus"), record("raise"), record("repaint")});
    }
    ~Recorder() { WindowHook::setActions({}); }
};

void activate(QWidget* window)
{
    QEvent event(QEvent::WindowActivate);
    QCoreApplication::sendEvent(window, &event);
}

std::unique_ptr<QWidget> named(const QString& name)
{
    auto w = std::make_unique<QWidget>();
    w->setObjectName(name);
    return w;
}

} // namespace

class tst_WindowHook : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestEnvironment::init(); }
    void cleanup() { QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty()); }

    void activationBringsLoadedToolWindowsForward_data()
    {
        QTest::addColumn<QStringList>("loaded");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("all four") << QStringList {"frmStatus", "frmBlockDelete", "frmDataPrint",
            "frmMergeWizard"}
                                  << QStringList {"focus frmMergeWizard", "raise frmDataPrint",
                                         "raise frmBlockDelete", "raise frmStatus"};
        // The progress window ends on top of the export window.
        QTest::newRow("export and progress") << QStringList {
            "frmStatus", "frmDataPrint"} << QStringList {"raise frmDataPrint", "raise frmStatus"};
        QTest::newRow("merge wizard")
            << QStringList {"frmMergeWizard"} << QStringList {"focus frmMergeWizard"};
        QTest::newRow("none") << QStringList {} << QStringList {};
        QTest::newRow("other windows only")
            << QStringList {"frmAbout", "frmEditData"} << QStringList {};
    }
    void activationBringsLoadedToolWindowsForward()
    {
        QFETCH(QStringList, loaded);
        QFETCH(QStringList, expected);
        Recorder recorder;
        auto main = named("frmMain");
        WindowHook::HookWindow(main.get());
        std::vector<std::unique_ptr<QWidget>> tools;
        for (const QString& name : loaded)
            tools.push_back(named(name)); // loaded, whether shown or not
        activate(main.get());
        QCOMPARE(recorder.log, expected);
        WindowHook::UnhookWindow(main.get());
    }

    void aFailingStepIsSkipped()
    {
        Recorder recorder;
        recorder.failOn = QStringLiteral("frmDataPrint");
        auto main = named("frmMain");
        WindowHook::HookWindow(main.get());
        auto a = named("frmDataPrint");
        auto b = named("frmBlockDelete");
        auto c = named("frmStatus");
        activate(main.get());
        QCOMPARE(recorder.log, QStringList({"raise frmBlockDelete", "raise frmStatus"}));
        WindowHook::UnhookWindow(main.get());
    }

    // The activation that restores a minimised window brings nothing forward,
    // whether it arrives while the window is still minimised or just after.
    void restoringFromMinimisedBringsNothing()
    {
        Recorder recorder;
        auto main = named("frmMain");
        auto progress = named("frmStatus");
        WindowHook::HookWindow(main.get());

        main->setWindowState(Qt::WindowMinimized);
        activate(main.get());
        QVERIFY(recorder.log.isEmpty());

        main->setWindowState(Qt::WindowNoState);
        QWindowStateChangeEvent restored(Qt::WindowMinimized);
        QCoreApplication::sendEvent(main.get(), &restored);
        activate(main.get());
        QVERIFY(recorder.log.isEmpty());

        // The next activation is an ordinary one.
        activate(main.get());
        QCOMPARE(recorder.log, QStringList {"raise frmStatus"});
        WindowHook::UnhookWindow(main.get());
    }

    // Widgets inside a window hear its activation too; only the window acts.
    void aHookedChildWidgetDoesNotAct()
    {
        Recorder recorder;
        auto main = named("frmMain");
        auto* child = new QWidget(main.get());
        child->setObjectName("picScroll");
        auto progress = named("frmStatus");
        WindowHook::HookWindow(child);
        activate(child);
        QVERIFY(recorder.log.isEmpty());
        WindowHook::UnhookWindow(child);
    }

    void hookingAndUnhooking()
    {
        Recorder recorder;
        auto main = named("frmMain");
        auto progress = named("frmStatus");
        auto stranger = named("frmOther");
        WindowHook::UnhookWindow(stranger.get()); // unknown: nothing happens
        WindowHook::UnhookWindow(nullptr);

        WindowHook::HookWindow(main.get());
        WindowHook::HookWindow(main.get());
        WindowHook::UnhookWindow(main.get());
        QVERIFY(WindowHook::IsHooked(main.get())); // hooked twice: one hook left
        activate(main.get());
        QCOMPARE(recorder.log.size(), 1);
        WindowHook::UnhookWindow(main.get());
        QVERIFY(!WindowHook::IsHooked(main.get()));
        activate(main.get());
        QCOMPARE(recorder.log.size(), 1);

        // A hooked window that goes away drops out by itself.
        auto gone = named("frmGone");
        WindowHook::HookWindow(gone.get());
        QWidget* address = gone.get();
        gone.reset();
        QVERIFY(!WindowHook::IsHooked(address));
    }

    void theMainWindowHooksItselfUntilItCloses()
    {
        frmMain w;
        QVERIFY(WindowHook::IsHooked(&w));
        w.close();
        QVERIFY(!WindowHook::IsHooked(&w));
    }

    // Letting go of a horizontal scroll bar repaints the parent of the hooked
    // window around it; moving it does not, nor do vertical bars.
    void endOfHorizontalScrollRepaintsTheParent_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<bool>("repaints");
        QTest::newRow("press") << "press" << false;
        QTest::newRow("drag") << "drag" << false;
        QTest::newRow("release") << "release" << true;
        QTest::newRow("right button release") << "right release" << false;
        QTest::newRow("key release") << "key release" << true;
        QTest::newRow("auto-repeated key") << "repeat release" << false;
        QTest::newRow("other key") << "letter release" << false;
        QTest::newRow("vertical bar release") << "vertical release" << false;
    }
    void endOfHorizontalScrollRepaintsTheParent()
    {
        QFETCH(QString, what);
        QFETCH(bool, repaints);
        Recorder recorder;
        auto outer = named("outer");
        auto* window = new QWidget(outer.get());
        window->setObjectName("window");
        auto* across = new QScrollBar(Qt::Horizontal, window);
        auto* down = new QScrollBar(Qt::Vertical, window);
        WindowHook::HookWindow(window);

        QScrollBar* bar = what.startsWith("vertical") ? down : across;
        const QPointF at(5, 5);
        if (what == "press") {
            QMouseEvent e(QEvent::MouseButtonPress, at, at, Qt::LeftButton, Qt::LeftButton, {});
            QCoreApplication::sendEvent(bar, &e);
        } else if (what == "drag") {
            QMouseEvent e(QEvent::MouseMove, at, at, Qt::NoButton, Qt::LeftButton, {});
            QCoreApplication::sendEvent(bar, &e);
        } else if (what.endsWith("key release") || what == "repeat release"
            || what == "letter release") {
            const int key = what == "letter release" ? Qt::Key_A : Qt::Key_Right;
            QKeyEvent e(QEvent::KeyRelease, key, {}, QString(), what == "repeat release");
            QCoreApplication::sendEvent(bar, &e);
        } else {
            const Qt::MouseButton b = what == "right release" ? Qt::RightButton : Qt::LeftButton;
            QMouseEvent e(QEvent::MouseButtonRelease, at, at, b, Qt::NoButton, {});
            QCoreApplication::sendEvent(bar, &e);
        }
        QCOMPARE(recorder.log, repaints ? QStringList {"repaint outer"} : QStringList {});
        WindowHook::UnhookWindow(window);
    }

    // A hooked scrolling area inside a hooked window repaints that window.
    void aNestedScrollingAreaRepaintsItsOwnParent()
    {
        Recorder recorder;
        auto outer = named("outer");
        auto* window = new QWidget(outer.get());
        window->setObjectName("frmTimeChild");
        auto* area = new QWidget(window);
        area->setObjectName("picScroll");
        auto* bar = new QScrollBar(Qt::Horizontal, area);
        WindowHook::HookWindow(window);
        WindowHook::HookWindow(area);
        const QPointF at(5, 5);
        QMouseEvent release(QEvent::MouseButtonRelease, at, at, Qt::LeftButton, Qt::NoButton, {});
        QCoreApplication::sendEvent(bar, &release);
        QCOMPARE(recorder.log, QStringList {"repaint frmTimeChild"});

        // Once the area is unhooked its bar belongs to the window around it.
        WindowHook::UnhookWindow(area);
        QCoreApplication::sendEvent(bar, &release);
        QCOMPARE(recorder.log, QStringList({"repaint frmTimeChild", "repaint outer"}));
        WindowHook::UnhookWindow(window);
        QCoreApplication::sendEvent(bar, &release);
        QCOMPARE(recorder.log.size(), 2);
    }

    void theSessionManagerRestartsTheBareProgram()
    {
        const WindowHook::RestartRequest r = WindowHook::RestartFor("/opt/vigitrax/bin/vigitrax");
        QCOMPARE(r.command, QStringList {"/opt/vigitrax/bin/vigitrax"});
        // Only a session that really ends with the program running starts it
        // again; a cancelled end leaves nothing behind.
        QCOMPARE(r.hint, QSessionManager::RestartIfRunning);
    }
};

QTEST_MAIN(tst_WindowHook)
#include "tst_WindowHook.moc"
