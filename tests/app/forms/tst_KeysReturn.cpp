// Tests of the keeper of the keys that need no window system: what it
// remembers of a window ends with the window, and a window that closes gives
// the keys back only when the user was working in the program.
#include "TestEnvironment.h"
#include "app/forms/KeysReturn.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTest>

#include <cstddef>
#include <memory>
#include <new>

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
    void aClosingWindowGivesBackOnlyKeysItHad_data();
    void aClosingWindowGivesBackOnlyKeysItHad();
};

// A window still owed the keys (it was disabled when the tool window it had
// opened went) is destroyed; a new window takes its address, as the
// allocator may hand the freed memory to the next window of its size. Enabled
// after a wait, the new window is owed nothing: where its user left the
// keys nowhere, they stay there.
void tst_KeysReturn::aDestroyedWindowIsForgotten()
{
    // Both windows are made in one place, so that the second has the
    // first's address whatever the allocator would do.
    alignas(QWidget) std::byte place[sizeof(QWidget)];
    const auto destroy = [](QWidget* w) { w->~QWidget(); };
    using Held = std::unique_ptr<QWidget, decltype(destroy)>;
    Held first(new (place) QWidget, destroy);
    first->show();
    QVERIFY(QTest::qWaitForWindowActive(first.get()));
    {
        QDialog tool(first.get());
        tool.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tool));
        first->setEnabled(false);
        tool.hide();
        QCoreApplication::sendPostedEvents();
    }
    first.reset();
    Held later(new (place) QWidget, destroy);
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

void tst_KeysReturn::aClosingWindowGivesBackOnlyKeysItHad_data()
{
    QTest::addColumn<bool>("away"); // the user turned to another program's window
    QTest::newRow("the keys in the closing window") << false;
    QTest::newRow("the keys in another program's window") << true;
}

// A window opens a dialog, which takes the keys; the dialog closes. Had it the
// keys, they come back to the window; were they in another program's window
// meanwhile (a window the keeper does not look after stands for it, and goes
// again, leaving the program with no window that has the keys, as a window
// of another program does), they stay there.
void tst_KeysReturn::aClosingWindowGivesBackOnlyKeysItHad()
{
    QFETCH(bool, away);
    QWidget window;
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QDialog dialog(&window);
    dialog.show();
    dialog.activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), &dialog);
    if (away) {
        QWidget elsewhere;
        elsewhere.setAttribute(Qt::WA_ShowWithoutActivating);
        elsewhere.show();
        elsewhere.activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), &elsewhere);
        elsewhere.hide();
        QTRY_VERIFY(!QApplication::activeWindow());
    }
    dialog.hide();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents();
    if (away) {
        QCoreApplication::processEvents();
        QVERIFY(!QApplication::activeWindow());
    } else {
        QTRY_COMPARE(QApplication::activeWindow(), &window);
    }
}

QTEST_MAIN(tst_KeysReturn)
#include "tst_KeysReturn.moc"
