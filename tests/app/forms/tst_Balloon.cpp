// Tests of the shared help balloon: showing at the pointer, moving and
// resizing, hiding by an empty text and by the main window's scroll timer once
// a whole tick has passed, the focus staying where it is, and the flag
// outliving the window.
#include "TestEnvironment.h"
#include "app/forms/Balloon.h"
#include "app/forms/frmBalloon.h"
#include "app/forms/frmMain.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QTest>

namespace {

// The rows of image within rect that hold a pixel other than background.
int inkRows(const QImage& image, const QRect& rect, QRgb background)
{
    int rows = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        bool ink = false;
        for (int x = rect.left(); x <= rect.right() && !ink; ++x)
            ink = image.pixel(x, y) != background;
        rows += ink;
    }
    return rows;
}

} // namespace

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

    // The main window's scroll timer runs freely; a tip shown just before one
    // of its ticks must still stay up long enough to be read: a whole period.
    void theScrollTimerHidesATipAfterAWholeTick_data()
    {
        QTest::addColumn<QStringList>("steps"); // "show" (a text), "mark" (shown and
                                                // flagged by its owner), "tick"
        QTest::addColumn<bool>("up");
        QTest::newRow("first tick after showing") << QStringList {"show", "tick"} << true;
        QTest::newRow("second tick") << QStringList {"show", "tick", "tick"} << false;
        QTest::newRow("shown again between the ticks")
            << QStringList {"show", "tick", "show", "tick"} << true;
        QTest::newRow("flagged by its owner, first tick") << QStringList {"mark", "tick"} << true;
        QTest::newRow("flagged by its owner, second tick")
            << QStringList {"mark", "tick", "tick"} << false;
    }
    void theScrollTimerHidesATipAfterAWholeTick()
    {
        QFETCH(QStringList, steps);
        QFETCH(bool, up);
        frmMain main;
        for (const QString& step : steps) {
            if (step == QLatin1String("show")) {
                Balloon::ShowBalloonAt(QStringLiteral("tip"), QPoint(10, 10));
            } else if (step == QLatin1String("mark")) {
                Balloon::Window()->show();
                Balloon::SetBalloonShowing(true);
            } else {
                QVERIFY(QMetaObject::invokeMethod(&main, "timScroll_Timer"));
            }
        }
        QCOMPARE(Balloon::Window()->isVisible(), up);
        QCOMPARE(Balloon::BalloonShowing(), up);
        QVERIFY(Balloon::IsLoaded());
    }

    void theScrollTimerLeavesABalloonItDoesNotKnow()
    {
        frmMain main;
        // A tick with nothing showing leaves a balloon shown by hand alone.
        Balloon::Window()->show();
        for (int tick = 0; tick < 2; ++tick)
            QVERIFY(QMetaObject::invokeMethod(&main, "timScroll_Timer"));
        QVERIFY(Balloon::Window()->isVisible());
    }

    // Accents above capitals keep their tops: inside its border the balloon
    // shows every row of ink its text has when drawn with room all round,
    // the dots of an Ö included.
    void accentsKeepTheirTops_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("dots on a capital") << QStringLiteral("Dizziness / \u00d6lde");
        QTest::newRow("accents and a ring") << QStringLiteral("\u00c9ryth\u00e8me \u00c5");
        QTest::newRow("no accent") << QStringLiteral("Dizziness / Olde");
    }
    void accentsKeepTheirTops()
    {
        QFETCH(QString, text);
        Balloon::ShowBalloonAt(text, QPoint(100, 100));
        frmBalloon* balloon = Balloon::Window();
        const QImage shown = balloon->grab().toImage();
        const QRgb background = balloon->palette().color(QPalette::ToolTipBase).rgb();
        const QFont font = balloon->lblHelp()->font();
        const QFontMetrics metrics(font);
        QImage free(shown.width() + 40, 4 * metrics.height(), shown.format());
        free.fill(background);
        QPainter painter(&free);
        painter.setFont(font);
        painter.setPen(balloon->palette().color(QPalette::ToolTipText));
        painter.drawText(QPoint(20, 2 * metrics.height()), text);
        painter.end();
        const int drawn = inkRows(free, free.rect(), background);
        QVERIFY(drawn > 0);
        // Within the one-pixel border.
        QCOMPARE(inkRows(shown, shown.rect().adjusted(1, 1, -1, -1), background), drawn);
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
