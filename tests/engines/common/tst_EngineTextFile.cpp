// Tests of how an engine opens its outputs: only a regular file is written, a link at the
// name is not followed, and nothing there makes the open wait.
#include "FifoWatchdog.h"
#include "NotAFile.h"
#include "TestEnvironment.h"
#include "WorkFolder.h"
#include "engines/common/EngineTextFile.h"

#include <QFile>
#include <QTest>

#include <optional>

class tst_EngineTextFile : public QObject {
    Q_OBJECT
private:
    WorkFolder work;

private slots:
    void initTestCase() { TestEnvironment::init(); }
    void init() { QVERIFY(work.reset()); }

    void outputReplacesARegularFile()
    {
        const QString path = work.file(QStringLiteral("intra.tbl"));
        work.write(QStringLiteral("intra.tbl"), "an older and longer table\r\n");
        EngineTextWriter out(path.toStdString());
        out.writeLine("new");
        out.close();
        QCOMPARE(TestEnvironment::readFile(path), QByteArray("new\r\n"));
    }

    // A thing planted at an output's name after the run deleted the old output stops the
    // run with a reason that says what is there; it is left as it was, a link's end too.
    void outputOntoWhatIsNoFile_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("reason");
        const QString link = QStringLiteral("it is a symbolic link");
        const QString notRegular = QStringLiteral("it is not a regular file");
        QTest::newRow("FIFO") << int(NotAFile::Kind::Fifo) << notRegular;
        QTest::newRow("link to a device") << int(NotAFile::Kind::DeviceLink) << link;
        QTest::newRow("folder") << int(NotAFile::Kind::Folder) << notRegular;
        QTest::newRow("link to a file") << int(NotAFile::Kind::FileLink) << link;
    }
    void outputOntoWhatIsNoFile()
    {
        QFETCH(int, kind);
        QFETCH(QString, reason);
        const QString path = work.file(QStringLiteral("inter.plt"));
        QVERIFY(NotAFile::Make(NotAFile::Kind(kind), path, "the user's own file"));
        const QByteArray before = NotAFile::State(path);
        std::optional<FifoWatchdog> watchdog;
        if (NotAFile::Kind(kind) == NotAFile::Kind::Fifo)
            watchdog.emplace(path);

        QString failure;
        try {
            EngineTextWriter out(path.toStdString());
            out.writeLine("written through");
            out.close();
        } catch (const EngineRunError& e) {
            failure = QString::fromStdString(e.what());
        }

        if (watchdog)
            QVERIFY(watchdog->finished());
        QCOMPARE(failure, QStringLiteral("cannot create %1: %2").arg(path, reason));
        QCOMPARE(NotAFile::State(path), before);
    }
};

QTEST_GUILESS_MAIN(tst_EngineTextFile)
#include "tst_EngineTextFile.moc"
