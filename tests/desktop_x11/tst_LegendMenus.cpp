// The time-series window's Edit and View menus on a real desktop: a command
// chosen from a menu acts on the legend list the menu showed when it opened, also when
// the focus, which the menu's closing gives back, sits in the other list, the
// empty one. The user left the focus there in one of two ways: a right-click on
// the empty right list whose popup Escape closed, or the right list's only
// series deleted from its popup. And the Edit menu's keys act on the series
// from the title box too.
#include "DesktopPatience.h"
#include "ProgramOnDesktop.h"
#include "TestEnvironment.h"
#include "X11Desktop.h"
#include "app/forms/frmMain.h"
#include "studydb/clsDBWrapper.h"
#include "timeseries/forms/frmTimeChild.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>

// How the focus came back to the empty right list.
enum class WayIn {
    PopupEscaped,     // its popup, opened by a right-click, closed with Escape
    LastRightDeleted, // its only series deleted with the popup's Delete Series
};
Q_DECLARE_METATYPE(WayIn)

// What the command does to the left list's series.
enum class Effect {
    Regression, // toggles its regression line
    Asks,       // asks in a window of its own (a dialog, a message), closed unanswered
    Inserts,    // inserts the drug picked in the picker before it
};
Q_DECLARE_METATYPE(Effect)

namespace {

// The one drug of the study besides the plot's own series: what the picker offers.
const QString PickedDrug = QStringLiteral("Drug B");

// Added through the open study's own connection, as the program adds one: a
// write from another connection is another program's, which the study refuses.
bool addDrug(const QString& name)
{
    QSqlQuery add(DBWrapper().clsMyDB()->connection());
    add.prepare(QStringLiteral("INSERT INTO Drug (Name, Background, Comparator, Intra, AliasedTo, "
                               "BatchID) VALUES (?, 0, 0, 0, 0, 0)"));
    add.addBindValue(name);
    return add.exec() && add.exec(QStringLiteral("UPDATE Drug SET AliasedTo = ID"));
}

QMenu* shownPopup()
{
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

// The user's click on an item of the open popup. The item's command may open
// a window that waits in a loop of its own, which the next step answers: the
// click does not wait until the program has it.
void clickItem(QAction* item)
{
    QMenu* menu = shownPopup();
    XInput::press(menu, menu->actionGeometry(item).center());
    XInput::release();
}

// The user's right-click on a list: on a row's entry, or on its empty middle.
void rightClick(QListWidget* list, int row = -1)
{
    const QPoint at = row < 0 ? list->viewport()->rect().center()
                              : list->visualItemRect(list->item(row)).center();
    XInput::click(list->viewport(), at, Qt::RightButton);
}

// The drug picker, open, modal and active: ready for the user's clicks.
QDialog* shownPicker()
{
    auto* picker = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    return picker && picker->objectName() == QLatin1String("frmWells") && picker->isActiveWindow()
        ? picker
        : nullptr;
}

// The user picks a drug in the picker, alone, and presses OK.
void pick(const QString& drug)
{
    QDialog* picker = shownPicker();
    auto* list = picker->findChild<QListWidget*>(QStringLiteral("lstWells"));
    const QList<QListWidgetItem*> found = list->findItems(drug, Qt::MatchExactly);
    if (found.isEmpty()) {
        picker->reject();
        return;
    }
    XInput::click(list->viewport(), list->visualItemRect(found.first()).center());
    XInput::click(picker->findChild<QPushButton*>(QStringLiteral("cmdOK")));
}

} // namespace

class tst_LegendMenus : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void editActsOnTheListTheMenuShowed_data();
    void editActsOnTheListTheMenuShowed();
    void selectAllFromTheTitle();
};

void tst_LegendMenus::initTestCase()
{
    TestEnvironment::init();
}

void tst_LegendMenus::editActsOnTheListTheMenuShowed_data()
{
    QTest::addColumn<WayIn>("way");
    QTest::addColumn<QString>("menu"); // the key that opens it
    QTest::addColumn<QString>("item"); // the item chosen
    QTest::addColumn<Effect>("effect");
    const struct {
        const char* name;
        WayIn way;
    } ways[] = {{"popup closed with Escape", WayIn::PopupEscaped},
        {"last right series deleted", WayIn::LastRightDeleted}};
    const struct {
        const char* name;
        const char* menu;
        const char* item;
        Effect effect;
    } commands[] = {
        {"Edit > Show Regression Line", "Alt+E", "mnuPopShowRegressioni", Effect::Regression},
        {"Edit > Set Color", "Alt+E", "mnuPopColori", Effect::Asks},
        {"Edit > Set Symbol", "Alt+E", "mnuPopSymboli", Effect::Asks},
        {"Edit > Insert Series", "Alt+E", "mnuPopInserti", Effect::Inserts},
        {"View > View Samples", "Alt+V", "mnuPopPickSamplesi", Effect::Asks},
    };
    for (const auto& way : ways)
        for (const auto& command : commands)
            QTest::addRow("%s, %s", way.name, command.name)
                << way.way << QString::fromLatin1(command.menu) << QString::fromLatin1(command.item)
                << command.effect;
}

void tst_LegendMenus::editActsOnTheListTheMenuShowed()
{
    QFETCH(WayIn, way);
    QFETCH(QString, menu);
    QFETCH(QString, item);
    QFETCH(Effect, effect);
    ProgramOnDesktop program;
    QVERIFY(addDrug(PickedDrug));
    auto* plot = qobject_cast<frmTimeChild*>(program.open(QStringLiteral("time series")));
    QVERIFY(plot);
    auto* left = plot->findChild<QListWidget*>(QStringLiteral("lstLegend0"));
    auto* right = plot->findChild<QListWidget*>(QStringLiteral("lstLegend1"));
    QVERIFY(left && right);
    QCOMPARE(left->count(), 1);
    QCOMPARE(right->count(), 0);
    const bool regression = plot->Document.TimeSeriesLines(0, 1).ShowRegressionLine;

    Steps setUp;
    if (way == WayIn::PopupEscaped) {
        setUp.when(
            "the empty list's popup", [] { return shownPopup() != nullptr; },
            [] { XInput::key(Qt::Key_Escape); });
    } else {
        // A series added to the right list from its popup, then deleted from
        // the popup of its entry.
        setUp
            .when(
                "the empty list's popup", [] { return shownPopup() != nullptr; },
                [plot] { clickItem(plot->action(QStringLiteral("mnuEmptyAdd"))); })
            .when(
                "the drug picker", [] { return shownPicker() != nullptr; },
                [] { pick(PickedDrug); });
    }
    setUp.start();
    rightClick(right);
    QVERIFY2(setUp.finish(), qPrintable(setUp.failure()));
    if (way == WayIn::LastRightDeleted) {
        DESKTOP_TRY_COMPARE(right->count(), 1, QStringLiteral("the picked drug in the right list"));
        // The click waits until the window manager has made the window active
        // again after the picker.
        DESKTOP_TRY_VERIFY(program.main()->isActiveWindow(),
            QStringLiteral("the main window active again after the picker"));
        DESKTOP_TRY_COMPARE(QApplication::focusWidget(), right,
            QStringLiteral("the keys back on the right list after the picker"));
        Steps deleting;
        deleting.when(
            "the series' popup", [] { return shownPopup() != nullptr; },
            [plot] { clickItem(plot->action(QStringLiteral("mnuPopDelete"))); });
        deleting.start();
        rightClick(right, 0);
        QVERIFY2(deleting.finish(), qPrintable(deleting.failure()));
        DESKTOP_TRY_COMPARE(right->count(), 0, QStringLiteral("the right list's series deleted"));
        QCOMPARE(left->count(), 1);
    }
    DESKTOP_TRY_VERIFY(!QApplication::activePopupWidget(), QStringLiteral("the popup to close"));
    DESKTOP_TRY_COMPARE(QApplication::focusWidget(), right,
        QStringLiteral("the keys on the empty right list after its popup"));

    bool asked = false;
    Steps steps;
    if (effect == Effect::Asks)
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
    if (effect == Effect::Inserts)
        steps.when(
            "the drug picker", [] { return shownPicker() != nullptr; }, [] { pick(PickedDrug); });
    if (effect != Effect::Regression)
        steps.start();

    XInput::key(QKeySequence(menu));
    DESKTOP_TRY_VERIFY(ProgramOnDesktop::highlighted(), QStringLiteral("the menu of ") + menu);
    QVERIFY(ProgramOnDesktop::moveTo(plot->action(item)));
    XInput::key(Qt::Key_Return);
    DESKTOP_TRY_VERIFY(!QApplication::activePopupWidget(),
        QStringLiteral("the menu to close on Enter at ") + item);

    if (effect != Effect::Regression)
        QVERIFY2(steps.finish(), qPrintable(steps.failure()));
    switch (effect) {
    case Effect::Regression:
        DESKTOP_TRY_COMPARE(plot->Document.TimeSeriesLines(0, 1).ShowRegressionLine, !regression,
            QStringLiteral("the left series' regression line to toggle"));
        break;
    case Effect::Asks:
        QVERIFY(asked);
        break;
    case Effect::Inserts:
        DESKTOP_TRY_COMPARE(
            left->count(), 2, QStringLiteral("the picked drug inserted in the left list"));
        QCOMPARE(right->count(), 0);
        QCOMPARE(plot->Document.TimeSeriesCount[1], 0);
        QVERIFY(left->findItems(PickedDrug, Qt::MatchEndsWith).size() == 1);
        break;
    }
}

// A plot opens with the keys in its title box; Ctrl+A there is the Edit menu's
// Select All, as the menu and the help say: it selects the series, not the
// title's text.
void tst_LegendMenus::selectAllFromTheTitle()
{
    ProgramOnDesktop program;
    auto* plot = qobject_cast<frmTimeChild*>(program.open(QStringLiteral("time series")));
    QVERIFY(plot);
    auto* left = plot->findChild<QListWidget*>(QStringLiteral("lstLegend0"));
    auto* title = plot->findChild<QLineEdit*>(QStringLiteral("txtTitle"));
    QVERIFY(left && title);
    XInput::click(title);
    DESKTOP_TRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(title),
        QStringLiteral("the keys in the title box"));
    left->clearSelection();
    XInput::key(QKeySequence(QStringLiteral("Ctrl+A")));
    DESKTOP_TRY_COMPARE(left->selectedItems().size(), 1,
        QStringLiteral("the series selected by Ctrl+A in the title box"));
    QVERIFY(!title->hasSelectedText());
}

VIGITRAX_X11_TEST_MAIN(tst_LegendMenus)
#include "tst_LegendMenus.moc"
