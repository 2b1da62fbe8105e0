// Tests of the keeper of the keys that need no window system: what it
// remembers of a window ends with the window.
#include "TestEnvironment.h"
#include "app/forms/KeysReturn.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTest>

#include <memory>
#include <vector>

class tst_KeysReturn : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        TestEnvironment::init();
        KeysReturn::install();
    }
    void cleanup() { QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty()); }
    void aDestroyedWindowIsForgotten();
};

// A window still owed the keys (it was disabled when the tool window it had
// opened went) is destroyed; a new window takes its address, as the
// allocator hands the freed memory to the next window of its size. Enabled
// after a wait, the new window is owed nothing: where its user left the
// keys nowhere, they stay there.
void tst_KeysReturn::aDestroyedWindowIsForgotten()
{
    auto* first = new QWidget;
    first->show();
    QVERIFY(QTest::qWaitForWindowActive(first));
    {
        QDialog tool(first);
        tool.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tool));
        first->setEnabled(false);
        tool.hide();
        QCoreApplication::sendPostedEvents();
    }
    const void* address = first;
    delete first;
    // Windows are made until one lands where the first stood; the others
    // are held meanwhile, so that each is made in memory not yet taken.
    std::vector<std::unique_ptr<QWidget>> made;
    while (made.size() < 10000 && (made.empty() || made.back().get() != address))
        made.push_back(std::make_unique<QWidget>());
    std::unique_ptr<QWidget> later = std::move(made.back());
    made.clear();
    QCOMPARE(static_cast<const void*>(later.get()), address);
    auto* edit = new QLineEdit(later.get());
    later->show();
    QVERIFY(QTest::qWaitForWindowActive(later.get()));
    edit->setFocus();
    QTRY_VERIFY(edit->hasFocus());
    edit->clearFocus();

    later->setEnabled(false);
    later->setEnabled(true);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents();
    QVERIFY(!edit->hasFocus());
}

QTEST_MAIN(tst_KeysReturn)
#include "tst_KeysReturn.moc"
