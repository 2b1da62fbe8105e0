// Tests of how an engine opens its outputs and its working inputs: only a regular file is
// written or read, a link at the name is not followed, nothing there makes the open wait,
// and an input is never made.
#include "FifoWatchdog.h"
#include "NotAFile.h"
#include "TestEnvironment.h"
#include "WorkFolder.h"
#include "engines/common/EngineTextFile.h"

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTest>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include <optional>

namespace {

// The file the test's guard keeps, by device and inode, and the name it tells.
std::pair<unsigned long long, unsigned long long> guarded;
std::string guardedName;

} // namespace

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

    // A thing planted at an output's name after the run deleted the old output, or at the
    // name of a working input (an optional one the run deleted among them), stops the run with a
    // reason that says what is there; it is left as it was, a link's end too, and nothing waits on
    // a FIFO.
    void openingWhatIsNoFile_data()
    {
        QTest::addColumn<bool>("output"); // else a working input
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("reason");
        const QString link = QStringLiteral("it is a symbolic link");
        const QString notRegular = QStringLiteral("it is not a regular file");
        for (const bool output : {true, false}) {
            const char* what = output ? "output" : "working input";
            QTest::addRow("%s, FIFO", what) << output << int(NotAFile::Kind::Fifo) << notRegular;
            QTest::addRow("%s, link to a device", what)
                << output << int(NotAFile::Kind::DeviceLink) << link;
            QTest::addRow("%s, folder", what)
                << output << int(NotAFile::Kind::Folder) << notRegular;
            QTest::addRow("%s, link to a file", what)
                << output << int(NotAFile::Kind::FileLink) << link;
        }
    }
    void openingWhatIsNoFile()
    {
        QFETCH(bool, output);
        QFETCH(int, kind);
        QFETCH(QString, reason);
        const QString path
            = work.file(output ? QStringLiteral("inter.plt") : QStringLiteral("time2.sit"));
        MAKE_NOT_A_FILE(NotAFile::Kind(kind), path, "the user's own file");
        const QByteArray before = NotAFile::State(path);
        std::optional<FifoWatchdog> watchdog;
        if (NotAFile::Kind(kind) == NotAFile::Kind::Fifo)
            watchdog.emplace(path);

        QString failure;
        try {
            if (output) {
                EngineTextWriter out(path.toStdString());
                out.writeLine("written through");
                out.close();
            } else {
                EngineTextReader in = EngineTextReader::openWorking(path.toStdString());
                std::string_view line;
                while (in.readLine(line)) { }
            }
        } catch (const EngineRunError& e) {
            failure = QString::fromStdString(e.what());
        }

        if (watchdog)
            QVERIFY(watchdog->finished());
        QCOMPARE(failure,
            QStringLiteral("%1 %2: %3")
                .arg(output ? QStringLiteral("cannot create") : QStringLiteral("cannot open"), path,
                    reason));
        QCOMPARE(NotAFile::State(path), before);
    }

    // An output whose name leads to a file the write guard keeps (another hard link of the
    // open study's file) is refused before anything of it is emptied; any other file is
    // written as before.
    void outputNeverEmptiesAGuardedFile()
    {
        const QString kept = work.file(QStringLiteral("study.vxs"));
        work.write(QStringLiteral("study.vxs"), "the open study");
        const QString output = work.file(QStringLiteral("inter.plt"));
        QCOMPARE(
            ::link(QFile::encodeName(kept).constData(), QFile::encodeName(output).constData()), 0);
        struct stat file { };
        QCOMPARE(::stat(QFile::encodeName(kept).constData(), &file), 0);
        guarded = {(unsigned long long)file.st_dev, (unsigned long long)file.st_ino};
        guardedName = kept.toStdString();
        engineSetWriteGuard([](unsigned long long device, unsigned long long inode) {
            return std::make_pair(device, inode) == guarded ? guardedName.c_str() : nullptr;
        });
        const auto unguard = qScopeGuard([] { engineSetWriteGuard(nullptr); });

        QString failure;
        try {
            EngineTextWriter out(output.toStdString());
            out.writeLine("written over");
            out.close();
        } catch (const EngineRunError& e) {
            failure = QString::fromStdString(e.what());
        }
        QCOMPARE(failure,
            QStringLiteral("cannot create %1: it is the open study's file %2").arg(output, kept));
        QCOMPARE(TestEnvironment::readFile(kept), QByteArray("the open study"));

        const QString other = work.file(QStringLiteral("inter.tbl"));
        work.write(QStringLiteral("inter.tbl"), "an earlier table");
        EngineTextWriter out(other.toStdString());
        out.writeLine("new");
        out.close();
        QCOMPARE(TestEnvironment::readFile(other), QByteArray("new\r\n"));
    }

    // A working input the run wrote and that is missing stops the run, naming it, and is
    // not made: an empty one would run on nothing. A missing optional input (one no part of
    // the program writes) reads as empty and is not made either. One that is there is read
    // as it is, whatever its use.
    void missingInputIsNeverMade_data()
    {
        QTest::addColumn<bool>("optional");
        QTest::newRow("working input") << false;
        QTest::newRow("optional input") << true;
    }
    void missingInputIsNeverMade()
    {
        QFETCH(bool, optional);
        const auto open = [optional](const QString& path) {
            return optional ? EngineTextReader::openOptional(path.toStdString())
                            : EngineTextReader::openWorking(path.toStdString());
        };
        const QString missing = work.file(QStringLiteral("data.in"));
        std::optional<QString> failure;
        try {
            EngineTextReader in = open(missing);
            std::string_view line;
            QVERIFY(!in.readLine(line));
            QCOMPARE(countLines(missing.toStdString(),
                         optional ? EngineFileUse::OptionalInput : EngineFileUse::WorkingInput),
                0);
        } catch (const EngineRunError& e) {
            failure = QString::fromUtf8(e.what());
        }
        QCOMPARE(failure.has_value(), !optional);
        if (failure)
            QCOMPARE(*failure,
                QStringLiteral("cannot open %1: %2")
                    .arg(missing, QString::fromLocal8Bit(std::strerror(ENOENT))));
        QVERIFY(!QFileInfo::exists(missing));

        work.write(QStringLiteral("time2.sit"), "kept\r\n");
        EngineTextReader in = open(work.file(QStringLiteral("time2.sit")));
        std::string_view line;
        QVERIFY(in.readLine(line));
        QCOMPARE(QByteArray(line.data(), qsizetype(line.size())), QByteArray("kept"));
    }
};

QTEST_GUILESS_MAIN(tst_EngineTextFile)
#include "tst_EngineTextFile.moc"
