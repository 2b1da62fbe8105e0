// tst_StudyLock: the study lock on what is no regular file.
#include "FifoWatchdog.h"
#include "TestEnvironment.h"
#include "studydb/StudyLock.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <sys/stat.h>

class tst_StudyLock : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { TestEnvironment::init(); }
    void aFifoIsNeverWaitedOn_data();
    void aFifoIsNeverWaitedOn();
};

void tst_StudyLock::aFifoIsNeverWaitedOn_data()
{
    QTest::addColumn<bool>("acquire"); // else heldByAnyone
    QTest::newRow("acquire") << true;
    QTest::newRow("heldByAnyone") << false;
}

// A FIFO at the study's path: the lock's open never waits for a writer, and a
// FIFO is no study to lock. Nothing opens the FIFO's other end unless the call
// is still at work after a while: the watchdog then lets a waiting open go,
// and tells that it had to.
void tst_StudyLock::aFifoIsNeverWaitedOn()
{
    QFETCH(bool, acquire);
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("study.vxs"));
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    StudyLock lock;
    bool answer = false;
    {
        FifoWatchdog watchdog(fifo, std::chrono::seconds(2));
        answer = acquire ? lock.acquire(fifo) : StudyLock::heldByAnyone(fifo);
        QVERIFY2(watchdog.finished(), "the lock's open waited for a writer to the FIFO");
    }
    // Not taken: acquire refuses it, and heldByAnyone tells it is no study to use.
    QCOMPARE(answer, !acquire);
    QVERIFY(!lock.held());
}

QTEST_GUILESS_MAIN(tst_StudyLock)
#include "tst_StudyLock.moc"
