// Tests of the local server of an open study: a request to come forward makes
// the round trip within one process; without a server, or after it closed, the
// request goes unanswered; names follow the study's canonical path.
#include "TestEnvironment.h"
#include "studydb/OpenStudyServer.h"
#include "studydb/StudyLock.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

class tst_OpenStudyServer : public QObject {
    Q_OBJECT
private:
    QTemporaryDir dir;
    QString path(const QString& name) const { return dir.filePath(name); }

private slots:
    void initTestCase()
    {
        TestEnvironment::init();
        QVERIFY(dir.isValid());
        QVERIFY(TestEnvironment::writeFile(path(QStringLiteral("A.VXS")), "a"));
        QVERIFY(TestEnvironment::writeFile(path(QStringLiteral("B.VXS")), "b"));
        QVERIFY(QDir().mkpath(path(QStringLiteral("sub"))));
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
        QVERIFY(server.listen(path(served)));
        QVERIFY(
            server.serverName().endsWith(QLatin1Char('/') + StudyLock::serverName(path(served))));
        QCOMPARE(OpenStudyServer::askToRaise(path(asked), 1000), answered);
        QCOMPARE(raise.count(), answered ? 1 : 0);
        // Asked again: answered again.
        QCOMPARE(OpenStudyServer::askToRaise(path(asked), 1000), answered);
        QCOMPARE(raise.count(), answered ? 2 : 0);
    }

    // However deep the temporary folders lie, the socket's path fits.
    void socketPathFits()
    {
        OpenStudyServer server;
        QVERIFY(server.listen(path(QStringLiteral("A.VXS"))));
        QVERIFY(QFile::encodeName(server.serverName()).size() < 108);
        QVERIFY(QFileInfo(server.serverName()).isAbsolute());
    }

    void closedServerDoesNotAnswer()
    {
        OpenStudyServer server;
        QVERIFY(server.listen(path(QStringLiteral("A.VXS"))));
        server.close();
        QVERIFY(!server.isListening());
        QVERIFY(!OpenStudyServer::askToRaise(path(QStringLiteral("A.VXS")), 500));
    }

    // A server of the same name left behind (here: still present) is taken over
    // by the process that now holds the study.
    void takesOverALeftServer()
    {
        OpenStudyServer left;
        QVERIFY(left.listen(path(QStringLiteral("B.VXS"))));
        OpenStudyServer now;
        QSignalSpy raise(&now, &OpenStudyServer::raiseRequested);
        QVERIFY(now.listen(path(QStringLiteral("B.VXS"))));
        QVERIFY(OpenStudyServer::askToRaise(path(QStringLiteral("B.VXS")), 1000));
        QCOMPARE(raise.count(), 1);
    }
};

QTEST_GUILESS_MAIN(tst_OpenStudyServer)
#include "tst_OpenStudyServer.moc"
