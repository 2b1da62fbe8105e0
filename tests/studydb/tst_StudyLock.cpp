// tst_StudyLock: the study lock on what is no regular file.
#include "TestEnvironment.h"
#include "studydb/StudyLock.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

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
// FIFO is no study to lock. The call runs beside the test, which meanwhile
// opens the FIFO for writing whenever a reader waits in it: a waiting open is
// let go that way, and its answer then shows that it waited.
void tst_StudyLock::aFifoIsNeverWaitedOn()
{
    QFETCH(bool, acquire);
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("study.vxs"));
    const QByteArray name = QFile::encodeName(fifo);
    QCOMPARE(::mkfifo(name.constData(), 0600), 0);
    std::atomic<bool> done = false;
    bool answer = false;
    StudyLock lock;
    std::thread call([&] {
        answer = acquire ? lock.acquire(fifo) : StudyLock::heldByAnyone(fifo);
        done = true;
    });
    int writer = -1;
    while (!done && writer < 0) {
        writer = ::open(name.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        QThread::yieldCurrentThread();
    }
    call.join();
    if (writer >= 0)
        ::close(writer);
    // Not taken: acquire refuses it, and heldByAnyone tells it is no study to use.
    QCOMPARE(answer, !acquire);
    QVERIFY(!lock.held());
}

QTEST_GUILESS_MAIN(tst_StudyLock)
#include "tst_StudyLock.moc"
