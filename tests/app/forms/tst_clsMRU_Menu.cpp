// Tests of the recent-studies entries of a window's menu: entries made, kept
// and removed as the list grows and shrinks, in the list's order after the
// window's own first entry, which is only shown or hidden.
#include "TestEnvironment.h"
#include "app/ProgramState.h"
#include "app/clsMRU.h"
#include "app/forms/clsMRU_Menu.h"

#include <QAction>
#include <QMenu>
#include <QTest>
#include <QUuid>
#include <QWidget>

namespace {

// A window as the main window lays its File menu out: the first entry
// "mnuMRU" (hidden) between two other items.
struct Window {
    QWidget form;
    QMenu* menu = new QMenu(&form);
    Window()
    {
        menu->addAction(new QAction(QStringLiteral("Before"), &form));
        auto* first = new QAction(QStringLiteral("MRU"), &form);
        first->setObjectName(QStringLiteral("mnuMRU"));
        first->setVisible(false);
        menu->addAction(first);
        menu->addAction(new QAction(QStringLiteral("After"), &form));
    }
    // The captions of the visible items, in menu order.
    QStringList shown() const
    {
        QStringList captions;
        for (QAction* a : menu->actions())
            if (a->isVisible())
                captions << a->text();
        return captions;
    }
    qsizetype elements() const
    {
        return form.findChildren<QAction*>(QStringLiteral("mnuMRU")).size();
    }
};

QStringList paths(int count)
{
    QStringList list;
    for (int n = 1; n <= count; ++n)
        list << QStringLiteral("/studies/S%1.VXS").arg(n);
    return list;
}

} // namespace

class tst_clsMRU_Menu : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestEnvironment::init(); }
    void init()
    {
        ProgramState::Current().helpFile = QStringLiteral("/nowhere/menu-")
            + QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".chm");
    }

    void entries_data()
    {
        QTest::addColumn<int>("before"); // entries shown first
        QTest::addColumn<int>("after");  // entries of the list shown next
        QTest::newRow("five shrink to three") << 5 << 3;
        QTest::newRow("three grow to six") << 3 << 6;
        QTest::newRow("none to one") << 0 << 1;
        QTest::newRow("two to none") << 2 << 0;
        QTest::newRow("none stay none") << 0 << 0;
    }
    void entries()
    {
        QFETCH(int, before);
        QFETCH(int, after);
        Window window;
        {
            clsMRU mru;
            for (const QString& p : paths(before))
                mru.Add(p, true);
            clsMRU_Menu::SetMenuForMRU(mru, &window.form);
            QCOMPARE(
                window.shown(), QStringList {"Before"} + paths(before) + QStringList {"After"});
            while (mru.Count() > 0)
                mru.Remove(1);
            for (const QString& p : paths(after))
                mru.Add(p, true);
            clsMRU_Menu::SetMenuForMRU(mru, &window.form);
        }
        QCOMPARE(window.shown(), QStringList {"Before"} + paths(after) + QStringList {"After"});
        // Element 0 belongs to the window and is never removed.
        QCOMPARE(window.elements(), qMax(after, 1));
        for (QAction* a : window.form.findChildren<QAction*>(QStringLiteral("mnuMRU")))
            if (a->isVisible())
                QCOMPARE(a->text(), paths(after).at(a->property("Index").toInt()));
    }

    void captionsAreBarePaths()
    {
        Window window;
        clsMRU mru;
        mru.Add(QStringLiteral("/R&D/Trial & Error.VXS"), true);
        clsMRU_Menu::SetMenuForMRU(mru, &window.form);
        QCOMPARE(window.shown().at(1), QStringLiteral("/R&&D/Trial && Error.VXS"));
        QVERIFY(window.form.findChild<QAction*>(QStringLiteral("mnuMRU"))->isEnabled());
    }
};

QTEST_MAIN(tst_clsMRU_Menu)
#include "tst_clsMRU_Menu.moc"
