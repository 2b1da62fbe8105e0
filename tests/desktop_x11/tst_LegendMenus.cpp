// The time-series window's Edit and View menus on a real desktop: a command
// chosen from a menu acts on the legend list the menu showed when it opened, also when
// the focus, which the menu's closing gives back, sits in the other list, the
// empty one, since the user's right-click opened and Escape closed its popup.
#include "ProgramOnDesktop.h"
#include "TestEnvironment.h"
#include "X11Desktop.h"
#include "app/forms/frmMain.h"
#include "timeseries/forms/frmTimeChild.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QListWidget>
#include <QMenu>
#include <QTest>

class tst_LegendMenus : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void editActsOnTheListTheMenuShowed_data();
    void editActsOnTheListTheMenuShowed();
};

void tst_LegendMenus::initTestCase()
{
    TestEnvironment::init();
}

void tst_LegendMenus::editActsOnTheListTheMenuShowed_data()
{
    QTest::addColumn<QString>("menu"); // the key that opens it
    QTest::addColumn<QString>("item"); // the item chosen
    // The command asks in a window of its own (a dialog, a message); else it
    // toggles the left series' regression line.
    QTest::addColumn<bool>("asks");
    QTest::newRow("Edit > Show Regression Line") << "Alt+E"
                                                 << "mnuPopShowRegressioni" << false;
    QTest::newRow("Edit > Set Color") << "Alt+E"
                                      << "mnuPopColori" << true;
    QTest::newRow("View > View Samples") << "Alt+V"
                                         << "mnuPopPickSamplesi" << true;
}

void tst_LegendMenus::editActsOnTheListTheMenuShowed()
{
    QFETCH(QString, menu);
    QFETCH(QString, item);
    QFETCH(bool, asks);
    ProgramOnDesktop program;
    auto* plot = qobject_cast<frmTimeChild*>(program.open(QStringLiteral("time series")));
    QVERIFY(plot);
    auto* left = plot->findChild<QListWidget*>(QStringLiteral("lstLegend0"));
    auto* right = plot->findChild<QListWidget*>(QStringLiteral("lstLegend1"));
    QVERIFY(left && right);
    QCOMPARE(left->count(), 1);
    QCOMPARE(right->count(), 0);
    const bool regression = plot->Document.TimeSeriesLines(0, 1).ShowRegressionLine;

    // The empty right list's popup, opened by a right-click, closed with
    // Escape: the focus is back in the right list.
    Steps popup;
    popup.when(
        "the empty list's popup",
        [] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; },
        [] { XInput::key(Qt::Key_Escape); });
    popup.start();
    XInput::click(right, QPoint(right->width() / 2, right->height() / 2), Qt::RightButton);
    QTRY_VERIFY(popup.ended());
    QVERIFY2(popup.done(), qPrintable(popup.failure()));
    QTRY_VERIFY(!QApplication::activePopupWidget());
    QTRY_COMPARE(QApplication::focusWidget(), right);

    bool asked = false;
    Steps steps;
    steps.when(
        "the command's window", [] { return QApplication::activeModalWidget() != nullptr; },
        [&] {
            asked = true;
            QWidget* shown = QApplication::activeModalWidget();
            if (auto* dialog = qobject_cast<QDialog*>(shown))
                dialog->reject();
            else
                shown->close();
        });
    if (asks)
        steps.start();

    XInput::key(QKeySequence(menu));
    QTRY_VERIFY(ProgramOnDesktop::highlighted());
    QVERIFY(ProgramOnDesktop::moveTo(plot->action(item)));
    XInput::key(Qt::Key_Return);
    QTRY_VERIFY(!QApplication::activePopupWidget());

    if (asks) {
        QTRY_VERIFY_WITH_TIMEOUT(steps.ended(), 30000);
        QVERIFY2(asked, qPrintable(steps.failure()));
    } else {
        QTRY_COMPARE(plot->Document.TimeSeriesLines(0, 1).ShowRegressionLine, !regression);
    }
}

VIGITRAX_X11_TEST_MAIN(tst_LegendMenus)
#include "tst_LegendMenus.moc"
