// tst_MenuTable: menus built from a small table of entries.
#include "TestEnvironment.h"
#include "app/forms/HelpService.h"
#include "app/forms/MenuTable.h"

#include <QAction>
#include <QMenu>
#include <QTest>
#include <QWidget>

namespace {

using enum Visibility;
using enum Availability;

// Level 1 entries open a menu and each level 2 entry joins the latest menu above it, so mnuFirst
// holds mnuMerge, mnuSep and mnuPlain, and mnuSecond holds mnuHidden. The caption "-" makes mnuSep
// a separator, and the last field names the command of an item, empty for none.
const MenuEntry table[] = {
    {1, "mnuFirst", "&First", "", Shown, Enabled, HelpTopic(100), {}},
    {2, "mnuMerge", "not shown", "Ctrl+M", Shown, Disabled, HelpTopic(110),
        Command::MergeSampleData},
    {2, "mnuSep", "-", "", Hidden, Enabled, HelpTopic::None, {}},
    {2, "mnuPlain", "&Plain", "", Shown, Enabled, HelpTopic::None, {}},
    {1, "mnuSecond", "&Second", "", Hidden, Enabled, HelpTopic(200), {}},
    {2, "mnuHidden", "&Hidden", "Ctrl+H", Hidden, Disabled, HelpTopic(210), {}},
};

} // namespace

class tst_MenuTable : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestEnvironment::init(); }

    void menusInTableOrderWithTheirItems()
    {
        QWidget owner;
        // Build is given the owner so that each menu it makes is a child of that widget, as the
        // loop below checks.
        const MenuTableBuild built = MenuTable::Build(&owner, table);
        QCOMPARE(built.menus.size(), 2);
        QStringList names;
        for (const QMenu* menu : built.menus) {
            QCOMPARE(menu->parent(), &owner);
            // A colon marks each menu's name, so the expected list tells a menu from the items
            // that follow it.
            names << menu->objectName() + QLatin1Char(':');
            for (const QAction* a : menu->actions())
                names << a->objectName();
        }
        QCOMPARE(names,
            (QStringList {
                "mnuFirst:", "mnuMerge", "mnuSep", "mnuPlain", "mnuSecond:", "mnuHidden"}));
        // The items hold every entry, menus included, so six entries give six items; a menu is
        // found there as its menuAction.
        QCOMPARE(built.items.size(), 6);
        QCOMPARE(built.items.value(QStringLiteral("mnuFirst")), built.menus.at(0)->menuAction());
    }

    void entriesBecomeActions_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("shortcut");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<int>("help");
        QTest::addColumn<bool>("separator");
        // Each row is named after an entry's object name, and the test finds the action by that
        // data tag.
        QTest::newRow("mnuFirst") << "&First"
                                  << "" << true << true << 100 << false;
        // A command's item shows the command's caption, not the entry's text.
        QTest::newRow("mnuMerge") << Commands::caption(Command::MergeSampleData) << "Ctrl+M" << true
                                  << false << 110 << false;
        // mnuSep is Hidden and Enabled in the table but expected invisible and disabled; its help
        // 0 stands for HelpTopic::None.
        QTest::newRow("mnuSep") << ""
                                << "" << false << false << 0 << true;
        QTest::newRow("mnuPlain") << "&Plain"
                                  << "" << true << true << 0 << false;
        // mnuSecond shows that a menu entry's Hidden flag reaches its menuAction.
        QTest::newRow("mnuSecond") << "&Second"
                                   << "" << false << false << 200 << false;
        QTest::newRow("mnuHidden") << "&Hidden"
                                   << "Ctrl+H" << false << false << 210 << false;
    }
    void entriesBecomeActions()
    {
        QFETCH(QString, caption);
        QFETCH(QString, shortcut);
        QFETCH(bool, visible);
        QFETCH(bool, enabled);
        QFETCH(int, help);
        QFETCH(bool, separator);
        QWidget owner;
        const MenuTableBuild built = MenuTable::Build(&owner, table);
        const QAction* a = built.items.value(QString::fromLatin1(QTest::currentDataTag()));
        QVERIFY(a);
        QCOMPARE(a->objectName(), QString::fromLatin1(QTest::currentDataTag()));
        QCOMPARE(a->isSeparator(), separator);
        // A separator's text is not compared, so its "-" caption need not survive.
        if (!separator)
            QCOMPARE(a->text(), caption);
        // An empty shortcut string gives an empty QKeySequence, which is what an entry without a
        // key must carry.
        QCOMPARE(a->shortcut(), QKeySequence(shortcut));
        QCOMPARE(a->isVisible(), visible);
        QCOMPARE(a->isEnabled(), enabled); // Qt disables hidden actions
        // The help topic is read back from the action and turned into its number, so 0 means no
        // topic.
        QCOMPARE(HelpTopics::number(HelpService::contextOf(a)), help);
    }
};

QTEST_MAIN(tst_MenuTable)
#include "tst_MenuTable.moc"
