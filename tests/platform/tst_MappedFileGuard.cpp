// Tests of MappedFileGuard: a mapped file that shrinks is read as zeros and
// reported, and a SIGBUS of anything else still reaches the handler before.
#include "TestEnvironment.h"
#include "platform/MappedFileGuard.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

namespace {

volatile sig_atomic_t earlierHandlerCalls = 0;

void earlierHandler(int)
{
    earlierHandlerCalls = earlierHandlerCalls + 1;
}

} // namespace

class tst_MappedFileGuard : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void shrunkFileReadsAsZeros_data();
    void shrunkFileReadsAsZeros();
    void otherBusErrorsGoToTheEarlierHandler();

private:
    QTemporaryDir dir;
};

void tst_MappedFileGuard::initTestCase()
{
    TestEnvironment::init();
    QVERIFY(dir.isValid());
    // The handler the guard finds when it installs its own: it must still get
    // the signals that are not about a watched mapping.
    struct sigaction action { };
    action.sa_handler = earlierHandler;
    sigemptyset(&action.sa_mask);
    QCOMPARE(sigaction(SIGBUS, &action, nullptr), 0);
}

void tst_MappedFileGuard::shrunkFileReadsAsZeros_data()
{
    QTest::addColumn<qint64>("keep"); // bytes left in the file
    QTest::newRow("emptied") << qint64(0);
    QTest::newRow("cut inside a page") << qint64(5000);
    QTest::newRow("cut at a page edge") << qint64(8192);
}

void tst_MappedFileGuard::shrunkFileReadsAsZeros()
{
    QFETCH(qint64, keep);
    constexpr qint64 length = 64 * 1024;
    const QString path = dir.filePath(QStringLiteral("shrinks.bin"));
    QVERIFY(TestEnvironment::writeFile(path, QByteArray(length, 'x')));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const uchar* data = file.map(0, length);
    QVERIFY(data != nullptr);
    MappedFileGuard::Watch watch(data, size_t(length));
    QVERIFY(watch.active());
    QVERIFY(!watch.faulted());

    // Another program cuts the file while it is mapped here.
    QVERIFY(QFile::resize(path, keep));
    qint64 xs = 0;
    for (qint64 i = 0; i < length; ++i)
        xs += data[i] == 'x';
    QVERIFY(watch.faulted());
    // What was read before the cut is the file; nothing after it is.
    QVERIFY(xs >= keep);
    QVERIFY(xs < length);
    QCOMPARE(data[length - 1], uchar(0));

    watch.release();
    QVERIFY(!watch.faulted());
    QCOMPARE(earlierHandlerCalls, sig_atomic_t(0));
}

void tst_MappedFileGuard::otherBusErrorsGoToTheEarlierHandler()
{
    // A watch installs the guard's handler (once for the program).
    const char mapped[16] = {};
    MappedFileGuard::Watch watch(mapped, sizeof mapped);
    earlierHandlerCalls = 0;
    QCOMPARE(raise(SIGBUS), 0);
    QCOMPARE(earlierHandlerCalls, sig_atomic_t(1));
    QVERIFY(!watch.faulted());
}

QTEST_GUILESS_MAIN(tst_MappedFileGuard)
#include "tst_MappedFileGuard.moc"
