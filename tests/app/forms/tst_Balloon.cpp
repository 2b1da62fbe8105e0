// Tests of the shared help balloon: showing at the pointer, moving and
// resizing, hiding by an empty text and by the main window's scroll timer,
// the focus staying where it is, and the flag outliving the window.
#include "TestEnvironment.h"
#include "app/forms/Balloon.h"
#include "app/forms/frmBalloon.h"
#include "app/forms/frmMain.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

class tst_Balloon : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestEnvironment::init(); }
    void cleanup()
    {
        Balloon::Unload();
        Balloon::SetBalloonShowing(false);
        QVERIFY(QApplication::topLevelWidgets().isEmpty());
    }

    void emptyTextWithNothingShowingMakesNothing()
    {
        Balloon::ShowBalloon(QString());
        QVERIFY(!Balloon::IsLoaded());
        QVERIFY(!Balloon::BalloonShowing());
    }

    void showsBelowThePointerAndFollowsIt()
    {
        QLineEdit work;
        work.show();
        work.activateWindow();
        work.setFocus();
        QVERIFY(QTest::qWaitForWindowActive(&work));

        Balloon::ShowBalloonAt(QStringLiteral("March 3, 2004"), QPoint(100, 200));
        frmBalloon* balloon = Balloon::Window();
        QVERIFY(balloon->isVisible());
        QVERIFY(Balloon::BalloonShowing());
        QCOMPARE(balloon->lblHelp()->text(), QStringLiteral("March 3, 2004"));
        QCOMPARE(balloon->pos(), QPoint(98, 218));
        QCOMPARE(balloon->size(), balloon->lblHelp()->size() + QSize(5, 3));
        const int shortWidth = balloon->width();
        // The window the user works in keeps the focus.
        QCOMPARE(QApplication::focusWidget(), &work);
        QVERIFY(balloon->testAttribute(Qt::WA_ShowWithoutActivating));

        // A second text moves and resizes the one balloon.
        Balloon::ShowBalloonAt(QStringLiteral("September 30, 2004 and more"), QPoint(300, 40));
        QCOMPARE(Balloon::Window(), balloon);
        QCOMPARE(balloon->pos(), QPoint(298, 58));
        QVERIFY(balloon->width() > shortWidth);

        // An empty text hides it and clears the flag; the window stays.
        Balloon::ShowBalloon(QString());
        QVERIFY(!balloon->isVisible());
        QVERIFY(!Balloon::BalloonShowing());
        QVERIFY(Balloon::IsLoaded());
    }

    void theScrollTimerHidesAShowingBalloon()
    {
        frmMain main;
        Balloon::ShowBalloonAt(QStringLiteral("tip"), QPoint(10, 10));
        QVERIFY(QMetaObject::invokeMethod(&main, "timScroll_Timer"));
        QVERIFY(!Balloon::Window()->isVisible());
        QVERIFY(!Balloon::BalloonShowing());
        QVERIFY(Balloon::IsLoaded());
        // A tick with nothing showing leaves a balloon shown by hand alone.
        Balloon::Window()->show();
        QVERIFY(QMetaObject::invokeMethod(&main, "timScroll_Timer"));
        QVERIFY(Balloon::Window()->isVisible());
    }

    void theFlagOutlivesTheWindow()
    {
        Balloon::ShowBalloonAt(QStringLiteral("tip"), QPoint(10, 10));
        Balloon::Unload();
        QVERIFY(!Balloon::IsLoaded());
        QVERIFY(Balloon::BalloonShowing());
        // An empty text clears it without making a new window.
        Balloon::ShowBalloon(QString());
        QVERIFY(!Balloon::BalloonShowing());
        QVERIFY(!Balloon::IsLoaded());
    }
};

QTEST_MAIN(tst_Balloon)
#include "tst_Balloon.moc"
