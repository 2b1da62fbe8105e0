// Tests of dialog placement (in twips) and of waiting for a window to close.
#include "TestEnvironment.h"
#include "app/forms/FormManipulation.h"

#include <QApplication>
#include <QDialog>
#include <QGridLayout>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace {

// What happens while a wait runs, in order. The watchdog is due long after a
// wait that ends as it should has returned and long before the wait's own
// time-out, so a wait that ran on shows the watchdog's entry before its own;
// the watchdog then closes the form, so such a wait still ends.
class WaitEvents {
public:
    // The watchdog fires once, 10 000 ms after construction. It holds the form through a QPointer,
    // so a form already deleted, or a null one, is not closed. As a member the timer is destroyed
    // with the WaitEvents and cannot fire after the case ends.
    explicit WaitEvents(QWidget* form)
    {
        m_watchdog.setSingleShot(true);
        QObject::connect(&m_watchdog, &QTimer::timeout, [this, form = QPointer<QWidget>(form)] {
            record(QStringLiteral("watchdog"));
            if (form)
                form->close();
        });
        m_watchdog.start(10000);
    }
    // Entries are kept in the order they are recorded; events() joins them with ", ".
    void record(const QString& event) { m_events << event; }
    // The events in order, as "form closed, wait returned".
    QString events() const { return m_events.join(QStringLiteral(", ")); }

private:
    QTimer m_watchdog;
    QStringList m_events;
};

} // namespace

class tst_FormManipulation : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestEnvironment::init(); }
    void cleanup() { QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty()); }

    // Sizes are in twips on a screen of 15360 by 11520. In the middle row, x = 1000 + (6000 -
    // 2000) / 2 = 3000, and y lands 150 below the centred 3000. With a size of 2001 the centred
    // 1999.5 becomes 2000. The edge rows are clamped to the screen: 11520 - 4000 = 7520 and 15360
    // - 4000 = 11360.
    void centeredOver_data()
    {
        QTest::addColumn<QSizeF>("form");
        QTest::addColumn<QRectF>("owner");
        QTest::addColumn<QPointF>("topLeft");
        QTest::newRow("taller dialog: no band left")
            << QSizeF(3000, 4000) << QRectF(1000, 1000, 6000, 3000) << QPointF(2500, 1700);
        QTest::newRow("in the middle below the top band")
            << QSizeF(2000, 2000) << QRectF(1000, 1000, 6000, 6000) << QPointF(3000, 3150);
        QTest::newRow("half rounded to even")
            << QSizeF(2001, 2001) << QRectF(0, 0, 6000, 6000) << QPointF(2000, 2150);
        QTest::newRow("pulled up from the bottom edge")
            << QSizeF(2000, 4000) << QRectF(1000, 9000, 6000, 3000) << QPointF(3000, 7520);
        QTest::newRow("pulled left from the right edge")
            << QSizeF(4000, 1000) << QRectF(14000, 0, 3000, 3000) << QPointF(11360, 1150);
    }
    void centeredOver()
    {
        QFETCH(QSizeF, form);
        QFETCH(QRectF, owner);
        QFETCH(QPointF, topLeft);
        QCOMPARE(FormManipulation::centeredOver(form, owner, QSizeF(15360, 11520)), topLeft);
    }

    // The middle row is centred: (15360 - 5360) / 2 = 5000 and (11520 - 1520) / 2 = 5000. A dialog
    // larger than the screen is put at 0,0 rather than at a negative place.
    void centeredOnScreen_data()
    {
        QTest::addColumn<QSizeF>("form");
        QTest::addColumn<QPointF>("topLeft");
        QTest::newRow("middle") << QSizeF(5360, 1520) << QPointF(5000, 5000);
        QTest::newRow("larger than the screen") << QSizeF(20000, 20000) << QPointF(0, 0);
    }
    void centeredOnScreen()
    {
        QFETCH(QSizeF, form);
        QFETCH(QPointF, topLeft);
        QCOMPARE(FormManipulation::centeredOnScreen(form, QSizeF(15360, 11520)), topLeft);
    }

    // In the first row x adds the offset 1000, the child's left edge 300, and 3000, which is (8000
    // - 2000) / 2. This centres the dialog across the child.
    void positionedOverChild_data()
    {
        QTest::addColumn<QSizeF>("form");
        QTest::addColumn<QRectF>("child");
        QTest::addColumn<QPointF>("topLeft");
        QTest::newRow("inside the child") << QSizeF(2000, 2000) << QRectF(300, 600, 8000, 6000)
                                          << QPointF(1000 + 300 + 3000, 500 + 600 + 1375 + 1000);
        QTest::newRow("dialog larger than the child")
            << QSizeF(9000, 8000) << QRectF(0, 0, 6000, 5000) << QPointF(1000, 1500);
    }
    void positionedOverChild()
    {
        QFETCH(QSizeF, form);
        QFETCH(QRectF, child);
        QFETCH(QPointF, topLeft);
        QCOMPARE(FormManipulation::positionedOverChild(
                     form, QPointF(1000, 500), child, QSizeF(15360, 11520)),
            topLeft);
    }

    // The area's bottom is 579, so a frame at y 500 that is 200 tall is moved up to 580 - 200 =
    // 380. A frame too tall or too wide is shrunk to the area's 560 or 800. When the minimum
    // height of 650 exceeds the area, the minimum wins and the top sits at the area's top, 20.
    void keptInArea_data()
    {
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<QSize>("minimum");
        QTest::addColumn<QRect>("kept");
        // The area: 0,20 to 799,579 (a panel above and below).
        QTest::newRow("inside: left alone")
            << QRect(100, 100, 300, 200) << QSize(100, 100) << QRect(100, 100, 300, 200);
        QTest::newRow("bottom edge below the area: moved up")
            << QRect(100, 500, 300, 200) << QSize(100, 100) << QRect(100, 380, 300, 200);
        QTest::newRow("above and left of the area: moved in")
            << QRect(-50, 0, 300, 200) << QSize(100, 100) << QRect(0, 20, 300, 200);
        QTest::newRow("taller than the area: shrunk to it")
            << QRect(100, 300, 300, 700) << QSize(100, 100) << QRect(100, 20, 300, 560);
        QTest::newRow("wider than the area: shrunk to it")
            << QRect(300, 100, 900, 200) << QSize(100, 100) << QRect(0, 100, 800, 200);
        QTest::newRow("minimum taller than the area: top-left kept in")
            << QRect(100, 300, 300, 700) << QSize(100, 650) << QRect(100, 20, 300, 650);
    }
    void keptInArea()
    {
        QFETCH(QRect, frame);
        QFETCH(QSize, minimum);
        QFETCH(QRect, kept);
        QCOMPARE(FormManipulation::keptInArea(frame, minimum, QRect(0, 20, 800, 560)), kept);
    }

    // A window's whole frame centred over its owner's, within the area the
    // panels leave: 0,20 to 799,579.
    void centredFrame_data()
    {
        // In the first row x = 100 + (400 - 200) / 2 = 200 and y = 100 + (300 - 100) / 2 = 200. In
        // the "past the edges" row the centred 550,415 would end at 849,614, so it is moved to 800
        // - 300 = 500 and 580 - 200 = 380. The "at the area's top" row centres to y -80, which is
        // raised to 20.
        QTest::addColumn<QSize>("frame");
        QTest::addColumn<QRect>("owner");
        QTest::addColumn<QPoint>("topLeft");
        QTest::newRow("narrower and lower than the owner: in its middle")
            << QSize(200, 100) << QRect(100, 100, 400, 300) << QPoint(200, 200);
        QTest::newRow("wider than the owner: past both its edges alike")
            << QSize(500, 100) << QRect(200, 100, 300, 300) << QPoint(100, 200);
        QTest::newRow("wider than the owner at the area's left edge: kept in")
            << QSize(500, 100) << QRect(0, 100, 300, 300) << QPoint(0, 200);
        QTest::newRow("taller than the owner at the area's top: below the panel")
            << QSize(200, 500) << QRect(100, 20, 400, 300) << QPoint(200, 20);
        QTest::newRow("past the area's right and bottom edges: moved in")
            << QSize(300, 200) << QRect(600, 450, 200, 130) << QPoint(500, 380);
        QTest::newRow("larger than the area: its top-left corner in it")
            << QSize(900, 700) << QRect(100, 100, 400, 300) << QPoint(0, 20);
    }
    void centredFrame()
    {
        QFETCH(QSize, frame);
        QFETCH(QRect, owner);
        QFETCH(QPoint, topLeft);
        QCOMPARE(FormManipulation::centredFrame(frame, owner, QRect(0, 20, 800, 560)), topLeft);
    }

    void keepOnScreenMovesAWindowIn()
    {
        QWidget form;
        form.setMinimumSize(120, 80);
        const QRect available = form.screen()->availableGeometry();
        // The window starts 100 px left of the available right edge and 50 px above the bottom, so
        // most of it lies off the screen.
        form.setGeometry(available.right() - 100, available.bottom() - 50, 300, 200);
        FormManipulation::KeepOnScreen(&form);
        QVERIFY2(available.contains(form.frameGeometry()),
            qPrintable(QStringLiteral("%1,%2 %3x%4")
                           .arg(form.x())
                           .arg(form.y())
                           .arg(form.width())
                           .arg(form.height())));
        // The minimum of 120x80 is below 300x200, so the window is only moved, not shrunk.
        QCOMPARE(form.size(), QSize(300, 200));
    }

    void aLaidOutDialogIsCentredByItsShownSize()
    {
        // Placed before it was ever shown or sized, as the dialogs are.
        QWidget owner;
        owner.setGeometry(0, 0, 900, 700);
        QDialog dialog(&owner);
        auto* layout = new QGridLayout(&dialog);
        layout->addWidget(new QListWidget(&dialog), 0, 0);
        layout->addWidget(new QPushButton(QStringLiteral("OK"), &dialog), 1, 0);
        // At this point the dialog has no laid-out size yet. The check after show proves the
        // placement uses the size the layout gives it, to within 2 px of the owner's centre.
        FormManipulation::CenterFormOver(&dialog, &owner);
        dialog.show();
        // A real width makes sure the centring check is not met by a dialog of near-zero width.
        QVERIFY(dialog.width() > 150);
        QVERIFY2(qAbs(dialog.geometry().center().x() - owner.geometry().center().x()) <= 2,
            qPrintable(QStringLiteral("%1 wide at %2").arg(dialog.width()).arg(dialog.x())));
        dialog.hide();
    }

    // The form is found by the object name "frmWaitFor". The result is true whenever such a form
    // exists, even a hidden one, and false when there is none.
    void waitForFormClosed_data()
    {
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<int>("timeout");
        QTest::addColumn<bool>("found");
        QTest::newRow("not loaded, long time-out") << false << false << 30 << false;
        QTest::newRow("loaded but hidden") << true << false << 30 << true;
        QTest::newRow("visible, time-out 0") << true << true << 0 << true;
    }
    void waitForFormClosed()
    {
        QFETCH(bool, loaded);
        QFETCH(bool, visible);
        QFETCH(int, timeout);
        QFETCH(bool, found);
        // The unique_ptr deletes the form at the end of the case, so cleanup finds no window left.
        std::unique_ptr<QWidget> form;
        if (loaded) {
            form = std::make_unique<QWidget>();
            form->setObjectName(QStringLiteral("frmWaitFor"));
            form->setVisible(visible);
        }
        // A form that is missing or hidden, or a time-out of 0, ends the wait
        // at once: it never runs on to the watchdog.
        WaitEvents events(form.get());
        const bool result
            = FormManipulation::WaitForFormClosed(QStringLiteral("frmWaitFor"), timeout);
        events.record(QStringLiteral("wait returned"));
        QCOMPARE(result, found);
        // Only "wait returned" is listed, so the watchdog never fired during the wait.
        QCOMPARE(events.events(), QStringLiteral("wait returned"));
    }

    void waitEndsWhenTheFormCloses()
    {
        auto* form = new QWidget;
        form->setObjectName(QStringLiteral("frmWaitFor"));
        // With WA_DeleteOnClose, closing the form deletes it. That is why WaitEvents holds it
        // through a QPointer.
        form->setAttribute(Qt::WA_DeleteOnClose);
        form->show();
        // The form closes at the fifth turn of the event loop, so a wait that
        // gave up after a pass or two would return before it.
        WaitEvents events(form);
        int turns = 0;
        // Calls 1 to 4 each schedule the next call with a zero-time timer, and call 5 records and
        // closes. Using form as the timer's context drops any pending call once the form is
        // deleted.
        std::function<void()> turn = [&] {
            if (++turns < 5) {
                QTimer::singleShot(0, form, turn);
                return;
            }
            events.record(QStringLiteral("form closed"));
            form->close();
        };
        QTimer::singleShot(0, form, turn);
        // The wait runs until the close and ends there, before the watchdog
        // and its own time-out.
        QVERIFY(FormManipulation::WaitForFormClosed(QStringLiteral("frmWaitFor"), 20));
        events.record(QStringLiteral("wait returned"));
        // The order proves the wait returned only after the close and before the watchdog.
        QCOMPARE(events.events(), QStringLiteral("form closed, wait returned"));
    }

    // A minimized window is restored, while a maximized one stays maximized.
    void restoreIfMinimized()
    {
        QWidget w;
        w.showMinimized();
        FormManipulation::RestoreIfMinimized(&w);
        QVERIFY(!w.isMinimized());
        w.showMaximized();
        FormManipulation::RestoreIfMinimized(&w);
        QVERIFY(w.isMaximized());
    }
};

QTEST_MAIN(tst_FormManipulation)
#include "tst_FormManipulation.moc"
