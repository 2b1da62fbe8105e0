// Tests of the local server of an open study: a request to come forward makes
// the round trip within one process; without a server, or after it closed, the
// request goes unanswered; names follow the study's file, whatever name it is
// reached by.
#include "TestEnvironment.h"
#include "WorkFolder.h"
#include "studydb/OpenStudyServer.h"
#include "studydb/StudyLock.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <unistd.h>

class tst_OpenStudyServer : public QObject {
    Q_OBJECT
private:
    WorkFolder work;

private slots:
    void initTestCase()
    {
        TestEnvironment::init();
        QVERIFY(work.reset());
        QVERIFY(TestEnvironment::writeFile(work.file(QStringLiteral("A.VXS")), "a"));
        QVERIFY(TestEnvironment::writeFile(work.file(QStringLiteral("B.VXS")), "b"));
        QVERIFY(QDir().mkpath(work.file(QStringLiteral("sub"))));
        // Other names of A.VXS: a hard link and a symbolic one.
        QCOMPARE(::link(QFile::encodeName(work.file(QStringLiteral("A.VXS"))).constData(),
                     QFile::encodeName(work.file(QStringLiteral("sub/Hard.VXS"))).constData()),
            0);
        QVERIFY(
            QFile::link(work.file(QStringLiteral("A.VXS")), work.file(QStringLiteral("Soft.VXS"))));
    }

    void roundTrip_data()
    {
        QTest::addColumn<QString>("served");
        QTest::addColumn<QString>("asked");
        QTest::addColumn<bool>("answered");
        QTest::newRow("same path") << "A.VXS"
                                   << "A.VXS" << true;
        QTest::newRow("same file, other spelling") << "A.VXS"
                                                   << "sub/../A.VXS" << true;
        QTest::newRow("hard link to it") << "A.VXS"
                                         << "sub/Hard.VXS" << true;
        QTest::newRow("served by its hard link") << "sub/Hard.VXS"
                                                 << "A.VXS" << true;
        QTest::newRow("symbolic link to it") << "A.VXS"
                                             << "Soft.VXS" << true;
        QTest::newRow("another study") << "A.VXS"
                                       << "B.VXS" << false;
        QTest::newRow("missing study") << "A.VXS"
                                       << "C.VXS" << false;
    }
    void roundTrip()
    {
        QFETCH(QString, served);
        QFETCH(QString, asked);
        QFETCH(bool, answered);
        OpenStudyServer server;
        QSignalSpy raise(&server, &OpenStudyServer::raiseRequested);
        QVERIFY(server.listen(work.file(served)));
        QVERIFY(server.serverName().endsWith(
            QLatin1Char('/') + StudyLock::serverName(work.file(served))));
        QCOMPARE(OpenStudyServer::askToRaise(work.file(asked), 1000), answered);
        QCOMPARE(raise.count(), answered ? 1 : 0);
        // Asked again: answered again.
        QCOMPARE(OpenStudyServer::askToRaise(work.file(asked), 1000), answered);
        QCOMPARE(raise.count(), answered ? 2 : 0);
    }

    // However deep the temporary folders lie, the socket's path fits.
    void socketPathFits()
    {
        OpenStudyServer server;
        QVERIFY(server.listen(work.file(QStringLiteral("A.VXS"))));
        QVERIFY(QFile::encodeName(server.serverName()).size() < 108);
        QVERIFY(QFileInfo(server.serverName()).isAbsolute());
    }

    void closedServerDoesNotAnswer()
    {
        OpenStudyServer server;
        QVERIFY(server.listen(work.file(QStringLiteral("A.VXS"))));
        server.close();
        QVERIFY(!server.isListening());
        QVERIFY(!OpenStudyServer::askToRaise(work.file(QStringLiteral("A.VXS")), 500));
    }

    // A server of the same name left behind (here: still present) is taken over
    // by the process that now holds the study.
    void takesOverALeftServer()
    {
        OpenStudyServer left;
        QVERIFY(left.listen(work.file(QStringLiteral("B.VXS"))));
        OpenStudyServer now;
        QSignalSpy raise(&now, &OpenStudyServer::raiseRequested);
        QVERIFY(now.listen(work.file(QStringLiteral("B.VXS"))));
        QVERIFY(OpenStudyServer::askToRaise(work.file(QStringLiteral("B.VXS")), 1000));
        QCOMPARE(raise.count(), 1);
    }
};

QTEST_GUILESS_MAIN(tst_OpenStudyServer)
#include "tst_OpenStudyServer.moc"
