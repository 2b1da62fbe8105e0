// Test of the leak check itself: a leak in this program's code is reported
// though Qt's frames are on its stack, while what Qt keeps is suppressed. Built
// only with the sanitizers; CTest passes it when LeakSanitizer, at exit, reports
// the planted block and nothing else.
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWidget>

namespace {

// The planted block's address lives here only until the handler drops it.
void* volatile planted = nullptr;

} // namespace

class tst_LeakSuppressions : public QObject {
    Q_OBJECT
private slots:
    void leakInTimerHandlerIsReported()
    {
        // A shown window makes Qt keep what it keeps for the other window tests.
        QWidget window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        bool ran = false;
        QTimer::singleShot(0, this, [&ran] {
            planted = new char[400];
            planted = nullptr;
            ran = true;
        });
        QTRY_VERIFY(ran);
    }
};

QTEST_MAIN(tst_LeakSuppressions)
#include "tst_LeakSuppressions.moc"
