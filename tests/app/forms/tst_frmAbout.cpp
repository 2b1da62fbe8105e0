// Tests of the About and splash windows.
#include "TestEnvironment.h"
#include "app/forms/AnimationFrames.h"
#include "app/forms/HelpService.h"
#include "app/forms/ProgramVersion.h"
#include "app/forms/frmAbout.h"
#include "app/forms/frmSplash.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSysInfo>
#include <QTest>
#include <QTimer>

namespace {

// Looks the timer up by its object name among all of the window's descendants; callers dereference
// the result at once, so each window under test must own a timer with that name.
QTimer* timerOf(QObject* window)
{
    return window->findChild<QTimer*>(QStringLiteral("Timer2"));
}

// Timer ticks by hand: the real timer is slowed down so it never fires first.
void tick(QObject* window, int n)
{
    // Setting the interval on a running timer leaves it running, so the isActive checks still show
    // whether the window itself stopped it. Only the direct slot calls below advance the
    // animation.
    timerOf(window)->setInterval(3600 * 1000);
    // Each pass calls the tick slot synchronously through the meta-object, so after tick(w, n) the
    // window has handled exactly n ticks before the next line runs.
    for (int i = 0; i < n; ++i)
        QMetaObject::invokeMethod(window, "Timer2_Timer", Qt::DirectConnection);
}

// The frame a picture label shows, found by comparing with the pill frames.
int frameShown(QWidget* window)
{
    // Converts the label's pixmap to an image so frames are compared pixel by pixel rather than by
    // pixmap identity.
    const QImage shown
        = window->findChild<QLabel*>(QStringLiteral("imgSplash"))->pixmap().toImage();
    // Returns the first frame whose image matches, so two identical frames would both report the
    // lower index.
    for (int i = 0; i < AnimationFrames::FrameCount; ++i) {
        if (AnimationFrames::pill(i).toImage() == shown)
            return i;
    }
    // Returned when the label shows none of the frames, for example when it holds no pixmap at
    // all.
    return -1;
}

} // namespace

class tst_frmAbout : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestEnvironment::init(); }
    void cleanup()
    {
        // An empty source puts the window back on its own random numbers, so a source installed by
        // one test never reaches the next.
        frmAbout::setRandomSource({});
        // Waits until every top-level window is really gone, since windows that delete themselves
        // on closing finish through the event loop.
        QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty());
    }

    void versionLabel_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("label");
        // A zero third part is dropped, so "1.0.0" becomes "Version 1.0", while "2.3.7" keeps all
        // three parts.
        QTest::newRow("revision 0 left out") << "1.0.0"
                                             << "Version 1.0";
        QTest::newRow("revision shown") << "2.3.7"
                                        << "Version 2.3.7";
        // A version that cannot be split into numbers is passed through after the word "Version",
        // unchanged.
        QTest::newRow("unreadable shown as it stands") << "2.x"
                                                       << "Version 2.x";
    }
    void versionLabel()
    {
        QFETCH(QString, version);
        QFETCH(QString, label);
        QCOMPARE(ProgramVersion::label(version), label);
    }

    void windowsShowTheProgramVersion()
    {
        frmAbout about;
        frmSplash splash;
        // Both windows take their version label from the same source, so they must agree.
        QCOMPARE(about.findChild<QLabel*>("Label2")->text(), QStringLiteral("Version 1.0"));
        QCOMPARE(splash.findChild<QLabel*>("Label2")->text(), QStringLiteral("Version 1.0"));
        QCOMPARE(splash.findChild<QLabel*>("Label11")->text(),
            QStringLiteral("Statistical methods for large-scale drug-AE screening"));
        QCOMPARE(about.windowTitle(), QStringLiteral("About Vigitrax"));
        // The information lines describe this system, each whole (a long one
        // over several lines), one below the other inside their frame.
        const QRect frame = about.findChild<QFrame*>("fraInfo")->contentsRect();
        // Holds the bottom edge of the previous label, so each label must start at or below the
        // one before it.
        int below = 0;
        for (const char* name : {"lblWindowsVersion", "lblCPU", "lblFreeMem", "lblResources"}) {
            const QLabel* value = about.findChild<QLabel*>(name);
            QVERIFY2(!value->text().isEmpty(), name);
            // The tooltip repeats the text, so a value is readable in full even when it is long.
            QCOMPARE(value->text(), value->toolTip());
            // heightForWidth gives the height the wrapped text needs at the label's current width,
            // so this holds only if no line is cut off.
            QVERIFY2(value->heightForWidth(value->width()) <= value->height(), name);
            QVERIFY2(frame.contains(value->geometry()), name);
            QVERIFY2(value->y() >= below, name);
            below = value->geometry().bottom();
        }
        QVERIFY(about.findChild<QLabel*>("lblWindowsVersion")
                    ->text()
                    .contains(QSysInfo::kernelVersion()));
        // Its caption says what it is on any system.
        QStringList captions;
        // The value labels have object names and the captions do not, so an empty name is how
        // captions are told apart.
        for (const QLabel* caption : about.findChild<QFrame*>("fraInfo")->findChildren<QLabel*>())
            if (caption->objectName().isEmpty())
                captions << caption->text();
        QVERIFY2(
            captions.contains(QStringLiteral("Operating System:")), qPrintable(captions.join('|')));
        QVERIFY2(!captions.join('|').contains(QStringLiteral("Windows")),
            qPrintable(captions.join('|')));
        QVERIFY(about.findChild<QLabel*>("lblFreeMem")->text().endsWith(QStringLiteral(" MB")));
    }

    void toggleSwitchesFrames_data()
    {
        QTest::addColumn<bool>("start");
        QTest::addColumn<bool>("support");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("help");
        // Each row opens with one frame and clicks the toggle once. Starting with information
        // (false) switches to support, so the button then offers "&Info" and the help context
        // becomes 17600.
        QTest::newRow("information, then support") << false << true << "&Info" << 17600;
        QTest::newRow("support, then information") << true << false << "&Support" << 7700;
    }
    void toggleSwitchesFrames()
    {
        QFETCH(bool, start);
        QFETCH(bool, support);
        QFETCH(QString, caption);
        QFETCH(int, help);
        frmAbout about;
        // The flag chooses the frame shown at opening: true opens on support, false on
        // information.
        about.setDisplayTech(start);
        about.show();
        QTest::mouseClick(about.findChild<QPushButton*>("cmdToggle"), Qt::LeftButton);
        QCOMPARE(about.findChild<QWidget*>("fraSupport")->isVisible(), support);
        QCOMPARE(about.findChild<QWidget*>("fraInfo")->isVisible(), !support);
        QCOMPARE(about.findChild<QPushButton*>("cmdToggle")->text(), caption);
        // The help context follows whichever frame is visible after the toggle.
        QCOMPARE(HelpTopics::number(HelpService::contextOf(&about)), help);
        QTest::mouseClick(about.findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
        QVERIFY(!about.isVisible());
    }

    // At opening the animation plays the 24 frames once, shows frame 0 again
    // and stops; a click replays it to the random stop frame; a click while it
    // runs starts nothing.
    void aboutAnimation()
    {
        // The random number is drawn when a replay starts, so this source serves the first click
        // below, not the later one.
        frmAbout::setRandomSource([] { return 0.2; }); // stop frame 23 * 0.2 + 1 = 5
        frmAbout about;
        about.show();
        // Showing the window starts the opening animation at once, at 100 ms per tick.
        QVERIFY(timerOf(&about)->isActive());
        QCOMPARE(timerOf(&about)->interval(), 100);
        // Tick k shows frame k - 1, so 24 ticks end on frame 23 and the 25th tick shows frame 0
        // and stops the timer.
        tick(&about, 24);
        QCOMPARE(frameShown(&about), 23);
        tick(&about, 1);
        QCOMPARE(frameShown(&about), 0);
        QVERIFY(!timerOf(&about)->isActive());

        auto* picture = about.findChild<QLabel*>("imgSplash");
        // A click while the animation is idle starts a replay, which draws its stop frame from the
        // 0.2 source.
        QTest::mouseClick(picture, Qt::LeftButton);
        QVERIFY(timerOf(&about)->isActive());
        int calls = 0;
        // This source counts its calls, so calls stays at 0 only if the click below draws no
        // number.
        frmAbout::setRandomSource([&] {
            ++calls;
            return 0.9;
        });
        QTest::mouseClick(picture, Qt::LeftButton); // running: ignored
        QCOMPARE(calls, 0);
        tick(&about, 23); // frames 1..23
        QCOMPARE(frameShown(&about), 23);
        tick(&about, 5); // frames 0..4
        // The replay runs up to frame 23, wraps to frame 0 and, with the stop drawn from 0.2,
        // stops on frame 4 after five more ticks.
        QCOMPARE(frameShown(&about), 4);
        QVERIFY(!timerOf(&about)->isActive());
        about.close();
    }

    void splashClosesAfter49Ticks()
    {
        // QPointer becomes null when the splash deletes itself, which is how the test sees that it
        // closed.
        QPointer<frmSplash> splash = new frmSplash;
        splash->show();
        // Forty-eight ticks are two full passes of 24 frames, so the splash is still open and
        // shows the last frame.
        tick(splash, 48);
        QVERIFY(splash && splash->isVisible());
        QCOMPARE(frameShown(splash), 23);
        // The 49th tick closes the splash, and QTRY gives the event loop time to run the deferred
        // deletion.
        tick(splash, 1);
        QTRY_VERIFY(splash.isNull());
    }

    void splashClosesAtAClick()
    {
        QPointer<frmSplash> splash = new frmSplash;
        splash->show();
        // A click on the picture ends the splash without waiting for its ticks.
        QTest::mouseClick(splash->findChild<QLabel*>("imgSplash"), Qt::LeftButton);
        QTRY_VERIFY(splash.isNull());
    }

    // The splash's own timer drives it: 49 ticks of 100 ms, about five seconds.
    // The test shortens the ticks instead of waiting them out.
    void splashEndsByItselfAfterItsTicks()
    {
        QPointer<frmSplash> splash = new frmSplash;
        splash->show();
        QVERIFY(timerOf(splash)->isActive());
        QCOMPARE(timerOf(splash)->interval(), 100);
        // With a zero interval the timer fires at each pass of the event loop, so QTRY's waiting
        // loop runs all 49 ticks quickly.
        timerOf(splash)->setInterval(0);
        QTRY_VERIFY(splash.isNull());
    }
};

QTEST_MAIN(tst_frmAbout)
#include "tst_frmAbout.moc"
