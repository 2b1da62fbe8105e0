// Tests of the run frame (working-folder paths, the guard and the outcome it records) and of
// the table frame copied from templates.
#include "TestEnvironment.h"
#include "WorkFolder.h"
#include "engines/common/EngineRunFrame.h"
#include "engines/common/EngineTextFile.h"
#include "engines/common/TableFileWriter.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace EngineRunFrame;

class tst_EngineRunFrame : public QObject {
    Q_OBJECT
private:
    WorkFolder work;
    std::string file(const QString& name) const { return work.file(name).toStdString(); }

private slots:
    void initTestCase()
    {
        TestEnvironment::init();
        QVERIFY(work.reset());
    }

    void folderText_data()
    {
        QTest::addColumn<QByteArray>("buffer");
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("expected");
        QTest::newRow("whole") << QByteArray("/tmp/work/") << 10 << "/tmp/work/";
        QTest::newRow("cut at length, not terminated")
            << QByteArray("/tmp/work/XYZ") << 10 << "/tmp/work/";
        QTest::newRow("trailing blanks removed")
            << QByteArray("/tmp/work/   ") << 13 << "/tmp/work/";
        QTest::newRow("inner blanks kept") << QByteArray("/tmp/my work/") << 13 << "/tmp/my work/";
        QTest::newRow("zero length: bare names") << QByteArray("/tmp/work/") << 0 << "";
        QTest::newRow("negative length") << QByteArray("/tmp/work/") << -4 << "";
        QTest::newRow("NUL inside the length")
            << QByteArray("/tmp/a/\0junk", 12) << 12 << "/tmp/a/";
    }
    void folderText()
    {
        QFETCH(QByteArray, buffer);
        QFETCH(int, length);
        QFETCH(QString, expected);
        QCOMPARE(QString::fromStdString(workingFolder(buffer.constData(), length)), expected);
    }

    void outcomeOfTheLastRun_data()
    {
        QTest::addColumn<int>("how"); // 0 normal end, 1 a file failure, 2 any other throw
        QTest::addColumn<QString>("failure");
        QTest::newRow("normal end") << 0 << "";
        QTest::newRow("a file that cannot be written names it")
            << 1 << "cannot write /full/inter.tbl: No space left on device";
        QTest::newRow("anything else thrown") << 2 << "the run stopped";
    }
    void outcomeOfTheLastRun()
    {
        QFETCH(int, how);
        QFETCH(QString, failure);
        static int s_how = 0;
        s_how = how;
        // A failed run first, so that a normal run is seen to clear the outcome.
        runGuarded("/w/", 3, [](const std::string&) { throw EngineRunError("earlier"); });
        runGuarded("/w/", 3, [](const std::string&) {
            if (s_how == 1)
                throw EngineRunError("cannot write /full/inter.tbl: No space left on device");
            if (s_how == 2)
                throw 42;
        });
        QCOMPARE(QString::fromStdString(lastFailure()), failure);
        QCOMPARE(QString::fromUtf8(engineRunFailure()), failure);
    }

    void tableFrame_data()
    {
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<QByteArray>("footer");
        QTest::addColumn<QStringList>("expected"); // lines; empty when the run must end
        const QString title80 = QString(80, 'T');
        QStringList twoRows {
            " 1", QString("Title").leftJustified(70), " 2", QString("lr").leftJustified(70), " 2"};
        for (const char* cell : {"Name", "Rate", "", "per 1000"})
            twoRows << QString(cell).leftJustified(15);
        twoRows << " 0";
        QTest::newRow("two heading rows, no footnotes")
            << QByteArray(" 1 2 2\r\nlr\r\nTitle\r\nName\r\nRate\r\n\r\nper 1000\r\n")
            << QByteArray("0\r\n") << twoRows;
        QTest::newRow("long lines cut")
            << QByteArray("1,1,1\r\nl\r\n") + title80.toLatin1() + "\r\n" + QByteArray(20, 'H')
                + "\r\n"
            << QByteArray("1\r\n") + QByteArray(75, 'F') + "\r\n"
            << QStringList {" 1", QString(70, 'T'), " 1", QString("l").leftJustified(70), " 1",
                   QString(15, 'H'), " 1", QString(70, 'F')};
        QTest::newRow("heading cell missing")
            << QByteArray(" 0 2 1\r\nll\r\nA\r\n") << QByteArray("0\r\n") << QStringList {};
        QTest::newRow("footer short")
            << QByteArray(" 0 1 0\r\nl\r\n") << QByteArray("2\r\nx\r\n") << QStringList {};
    }
    void tableFrame()
    {
        QFETCH(QByteArray, header);
        QFETCH(QByteArray, footer);
        QFETCH(QStringList, expected);
        QVERIFY(TestEnvironment::writeFile(work.file("tex.inf"), header));
        QVERIFY(TestEnvironment::writeFile(work.file("end.inf"), footer));
        {
            EngineTextWriter out(file("out.tbl"));
            if (expected.isEmpty()) {
                QVERIFY_THROWS_EXCEPTION(EngineRunError,
                    TableFileWriter::writeTableFrame(out, file("tex.inf"), file("end.inf")));
                return;
            }
            TableFileWriter::writeTableFrame(out, file("tex.inf"), file("end.inf"));
            out.close();
        }
        QCOMPARE(TestEnvironment::readFile(work.file("out.tbl")),
            (expected.join("\r\n") + "\r\n").toLatin1());
    }

    void missingTemplateEndsTheRun()
    {
        EngineTextWriter out(file("out.tbl"));
        QVERIFY_THROWS_EXCEPTION(EngineRunError,
            TableFileWriter::writeTableFrame(out, file("nothing.inf"), file("end.inf")));
        QVERIFY(!QFile::exists(work.file("nothing.inf"))); // installed files are never created
    }
};

QTEST_GUILESS_MAIN(tst_EngineRunFrame)
#include "tst_EngineRunFrame.moc"
