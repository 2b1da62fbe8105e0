// Help from the menus on a real desktop: F1 on a highlighted menu item opens
// the item's page, and once the help window has closed the keys are the
// window's again (F1 opens its page, Down moves a table's row), also when a
// menu was opened and closed with Escape before, and after a lone Alt tap.
#include "DesktopPatience.h"
#include "ProgramOnDesktop.h"
#include "TestEnvironment.h"
#include "X11Desktop.h"
#include "app/forms/HelpService.h"
#include "app/forms/frmMain.h"
#include "results/tables/ResultTableModel.h"
#include "results/tables/forms/TableGridView.h"
#include "results/tables/forms/frmTableChild.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

class tst_KeysInMenus : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void keysComeBackAfterHelpFromAMenu_data();
    void keysComeBackAfterHelpFromAMenu();
};

void tst_KeysInMenus::initTestCase()
{
    TestEnvironment::init();
}

void tst_KeysInMenus::keysComeBackAfterHelpFromAMenu_data()
{
    QTest::addColumn<QString>("window"); // "graph", "table" or "time series"
    // The keys before F1, pressed one after the other: a menu item is
    // highlighted after them unless they end in a lone Alt or an Escape.
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QString>("page"); // the window's own page
    const QStringList straight = {"Alt+P", "Down"};
    const QStringList escaped = {"Alt+P", "Escape", "Alt+P", "Down"};
    QTest::newRow("graph, menu item") << "graph" << straight << "graphs.html";
    QTest::newRow("graph, after a menu closed with Escape") << "graph" << escaped << "graphs.html";
    QTest::newRow("graph, lone Alt") << "graph" << QStringList {"Alt"} << "graphs.html";
    QTest::newRow("graph, a menu closed with Escape, its title highlighted")
        << "graph" << QStringList {"Alt+P", "Escape"} << "graphs.html";
    QTest::newRow("table, menu item") << "table" << straight << "tables.html";
    QTest::newRow("table, after a menu closed with Escape") << "table" << escaped << "tables.html";
    QTest::newRow("time series, after a menu closed with Escape")
        << "time series" << QStringList {"Alt+E", "Escape", "Alt+E", "Down"} << "timeseries.html";
}

void tst_KeysInMenus::keysComeBackAfterHelpFromAMenu()
{
    QFETCH(QString, window);
    QFETCH(QStringList, keys);
    QFETCH(QString, page);
    ProgramOnDesktop program;
    QWidget* w = program.open(window);
    QVERIFY(w);
    auto* table = qobject_cast<frmTableChild*>(w);
    if (table) {
        TableGridView* grid = table->grid();
        XInput::click(
            grid->viewport(), grid->visualRect(table->tableModel()->index(0, 1)).center());
    } else {
        ProgramOnDesktop::clickTitle(w);
    }
    DESKTOP_TRY_VERIFY(w->isAncestorOf(QApplication::focusWidget()),
        QStringLiteral("the keys in the window after the click"));

    for (const QString& key : keys) {
        if (key == QLatin1String("Alt")) {
            XInput::key(Qt::Key_Alt);
            DESKTOP_TRY_VERIFY(qobject_cast<QMenuBar*>(QApplication::focusWidget()),
                QStringLiteral("the menu bar to take the keys on a lone Alt"));
            continue;
        }
        QAction* was = ProgramOnDesktop::highlighted();
        XInput::key(QKeySequence(key));
        if (key == QLatin1String("Down"))
            DESKTOP_TRY_VERIFY(ProgramOnDesktop::highlighted() != was,
                QStringLiteral("Down to move the menu's highlight"));
        else if (key == QLatin1String("Escape"))
            DESKTOP_TRY_VERIFY(
                !QApplication::activePopupWidget(), QStringLiteral("the menu to close on Escape"));
        else if (key.startsWith(QLatin1String("Alt+")))
            DESKTOP_TRY_VERIFY(
                ProgramOnDesktop::highlighted(), QStringLiteral("the menu of ") + key);
    }
    QAction* item = ProgramOnDesktop::highlighted();
    const QUrl itemPage = item ? HelpService::topicUrl(HelpService::contextOf(item)) : QUrl();
    XInput::key(Qt::Key_F1);
    DESKTOP_TRY_VERIFY(
        !ProgramOnDesktop::shownPage().isEmpty(), QStringLiteral("the help window after F1"));
    // With only a title of the menu bar highlighted, F1 is for the window.
    QCOMPARE(ProgramOnDesktop::shownPage(), item ? itemPage : ProgramOnDesktop::helpPage(page));
    DESKTOP_TRY_VERIFY(
        !QApplication::activePopupWidget(), QStringLiteral("the menu to close as the help opened"));

    ProgramOnDesktop::closeHelp();
    if (table) {
        const int row = table->grid()->currentIndex().row();
        XInput::key(Qt::Key_Down);
        DESKTOP_TRY_COMPARE(table->grid()->currentIndex().row(), row + 1,
            QStringLiteral("Down to move the table's row"));
    }
    XInput::key(Qt::Key_F1);
    DESKTOP_TRY_COMPARE(ProgramOnDesktop::shownPage(), ProgramOnDesktop::helpPage(page),
        QStringLiteral("F1's page"));
}

VIGITRAX_X11_TEST_MAIN(tst_KeysInMenus)
#include "tst_KeysInMenus.moc"
