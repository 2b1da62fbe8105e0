// Where windows open the first time, before a place of theirs is kept, on a
// real desktop, where the window manager draws a frame and a title bar around
// them: Merge Data and the record picker of View Summary stand with their
// whole frame in the middle of the main window's frame, across and down, also
// where they are wider than the main window, and stay on the screen's free
// area.
#include "DesktopPatience.h"
#include "ProgramOnDesktop.h"
#include "TestEnvironment.h"
#include "X11Desktop.h"
#include "app/forms/frmMain.h"

#include <QAction>
#include <QApplication>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

namespace {

// The frames of the window named name and of the main window, once it is
// active and framed; it is closed with Escape. open opens it.
struct Frames {
    QRect window, main;
    QString seen() const
    {
        return QStringLiteral("the window's frame %1,%2 %3x%4, the main window's %5,%6 %7x%8")
            .arg(window.x())
            .arg(window.y())
            .arg(window.width())
            .arg(window.height())
            .arg(main.x())
            .arg(main.y())
            .arg(main.width())
            .arg(main.height());
    }
};

Frames framesAtOpening(frmMain* main, const QString& name, const std::function<void()>& open)
{
    Frames frames;
    Steps steps;
    steps
        .when(
            name + QStringLiteral(", active and framed"),
            [name] {
                const QWidget* w = ProgramOnDesktop::topLevel(name);
                return w && w->isActiveWindow() && w->frameGeometry() != w->geometry();
            },
            [&] {
                frames.window = ProgramOnDesktop::topLevel(name)->frameGeometry();
                frames.main = main->frameGeometry();
                XInput::key(Qt::Key_Escape);
            })
        .when(
            name + QStringLiteral(" closed by Escape"),
            [name] { return !ProgramOnDesktop::topLevel(name); }, [] {});
    steps.start();
    open();
    if (!steps.finish())
        qWarning("%s", qPrintable(steps.failure()));
    return frames;
}

// The window stands in the middle of the main window, to the pixel that
// halving a size may cost, title bar included; where that would take it past
// the screen's left edge, at that edge.
void checkInTheMiddle(const Frames& frames, const QRect& screen, bool atTheEdge)
{
    QVERIFY2(!frames.window.isEmpty(), "the window never came");
    const QPoint off = frames.window.center() - frames.main.center();
    QVERIFY2(screen.contains(frames.window), qPrintable(frames.seen()));
    QVERIFY2(qAbs(off.y()) <= 1, qPrintable(frames.seen()));
    if (atTheEdge)
        QVERIFY2(frames.window.left() == screen.left(), qPrintable(frames.seen()));
    else
        QVERIFY2(qAbs(off.x()) <= 1, qPrintable(frames.seen()));
}

} // namespace

class tst_PlaceAtFirstOpening : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestEnvironment::init(); }
    // Settings where no window has kept a place yet.
    void init()
    {
        settings = std::make_unique<QTemporaryDir>();
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings->path());
    }
    void mergeData_data();
    void mergeData();
    void viewSummary();

private:
    std::unique_ptr<QTemporaryDir> settings;
};

void tst_PlaceAtFirstOpening::mergeData_data()
{
    QTest::addColumn<QRect>("main");     // the main window's inner place
    QTest::addColumn<bool>("wider");     // Merge Data is wider than the main window
    QTest::addColumn<bool>("atTheEdge"); // and would reach past the screen's left edge
    QTest::newRow("narrower than the main window") << QRect(60, 40, 1150, 900) << false << false;
    QTest::newRow("wider than the main window") << QRect(300, 200, 500, 400) << true << false;
    QTest::newRow("wider than the main window at the screen's left edge")
        << QRect(0, 300, 500, 400) << true << true;
}

void tst_PlaceAtFirstOpening::mergeData()
{
    QFETCH(QRect, main);
    QFETCH(bool, wider);
    QFETCH(bool, atTheEdge);
    ProgramOnDesktop program;
    frmMain* window = program.main();
    window->setGeometry(main);
    DESKTOP_TRY_COMPARE(
        window->geometry(), main, QStringLiteral("the main window at its place and size"));
    const Frames frames = framesAtOpening(window, QStringLiteral("frmMergeWizard"),
        [] { XInput::key(QKeySequence(QStringLiteral("Ctrl+M"))); });
    checkInTheMiddle(frames, window->screen()->availableGeometry(), atTheEdge);
    QCOMPARE(frames.window.width() > frames.main.width(), wider);
}

// The record picker opens from the time-series window, where the main
// window's frame is that of a modal dialog's owner.
void tst_PlaceAtFirstOpening::viewSummary()
{
    ProgramOnDesktop program;
    frmMain* window = program.main();
    const QRect main(300, 200, 700, 600);
    window->setGeometry(main);
    DESKTOP_TRY_COMPARE(
        window->geometry(), main, QStringLiteral("the main window at its place and size"));
    QWidget* plot = program.open(QStringLiteral("time series"));
    QVERIFY(plot);
    auto* summary = plot->findChild<QAction*>(QStringLiteral("mnuSummary"));
    if (!summary)
        summary = window->findChild<QAction*>(QStringLiteral("mnuSummary"));
    QVERIFY(summary);
    QVERIFY(summary->isEnabled());
    const Frames frames = framesAtOpening(
        window, QStringLiteral("frmSamplePicker"), [summary] { summary->trigger(); });
    checkInTheMiddle(frames, window->screen()->availableGeometry(), false);
}

VIGITRAX_X11_TEST_MAIN(tst_PlaceAtFirstOpening)
#include "tst_PlaceAtFirstOpening.moc"
