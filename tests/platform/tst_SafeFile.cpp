// tst_SafeFile: the one way files are written whole or not at all, and the
// table of reasons its failures are told with.
#include "FifoWatchdog.h"
#include "NotAFile.h"
#include "TestEnvironment.h"
#include "WorkFolder.h"
#include "platform/FileErrors.h"
#include "platform/FileLayer.h"
#include "platform/ReadableFile.h"
#include "platform/RegularFile.h"
#include "platform/SafeFile.h"
#include "platform/StudyFileGuard.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

class tst_SafeFile : public QObject {
    Q_OBJECT
private:
    WorkFolder work;
    QStringList files() const
    {
        return QDir(work.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

private slots:
    void initTestCase() { TestEnvironment::init(); }
    void init() { QVERIFY(work.reset()); }
    void cleanup() { FileLayer::SetHook({}); }

    void reasons_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("text");
        QTest::newRow("full disk") << int(ENOSPC) << 61 << "Disk full";
        QTest::newRow("quota") << int(EDQUOT) << 61 << "Disk full (the disk quota is used up)";
        QTest::newRow("device") << int(EIO) << 57 << "Device I/O error";
        QTest::newRow("permission") << int(EACCES) << 70 << "Permission denied";
        QTest::newRow("no folder") << int(ENOENT) << 76 << "Path not found";
        QTest::newRow("read-only disk")
            << int(EROFS) << 75 << "Path/File access error (the disk is read-only)";
        QTest::newRow("no regular file")
            << FileErrors::NotRegularFile << 75 << ReadableFile::NotRegular;
        // No row of its own: the system's words, no number.
        QTest::newRow("other") << int(EMLINK) << 0 << QString::fromLocal8Bit(std::strerror(EMLINK));
    }
    void reasons()
    {
        QFETCH(int, error);
        QFETCH(int, number);
        QFETCH(QString, text);
        QCOMPARE(FileErrors::Of(error).number, number);
        QCOMPARE(FileErrors::Text(error), text);
    }

    void writesTheWholeFile()
    {
        const QString target = work.file("settings.ini");
        QVERIFY(TestEnvironment::writeFile(target, "old"));
        QVERIFY(
            QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
        SafeFile file(target);
        QVERIFY(file.open());
        QCOMPARE(file.write("new "), 4);
        // Large and small writes alike, in order.
        const QByteArray big(200 * 1024, 'x');
        QCOMPARE(file.write(big), big.size());
        QCOMPARE(file.write("end"), 3);
        QCOMPARE(TestEnvironment::readFile(target), QByteArray("old")); // not yet
        QVERIFY(file.commit());
        QCOMPARE(TestEnvironment::readFile(target), "new " + big + "end");
        QCOMPARE(QFile::permissions(target),
            QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser
                | QFile::ReadGroup);
        QCOMPARE(files(), QStringList {"settings.ini"});
        QCOMPARE(file.errorNumber(), 0);
    }

    // A large file replaced goes as a small one does, the permissions passed
    // on, though its removal runs on beside the writer: no copy of it stays.
    void aLargeFileIsReplacedWhole()
    {
        const QString target = work.file("export.csv");
        QVERIFY(TestEnvironment::writeFile(target, QByteArray(40 << 20, 'o')));
        QVERIFY(
            QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
        QVERIFY(SafeFile::Write(target, "new"));
        QCOMPARE(TestEnvironment::readFile(target), QByteArray("new"));
        QCOMPARE(QFile::permissions(target),
            QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser
                | QFile::ReadGroup);
        QTRY_COMPARE(files(), QStringList {"export.csv"});
    }

    void aLinkIsReplacedWhereItPoints()
    {
        QVERIFY(QDir(work.path()).mkdir("real"));
        QVERIFY(TestEnvironment::writeFile(work.file("real/file.txt"), "old"));
        QVERIFY(QFile::link(work.file("real/file.txt"), work.file("link.txt")));
        QVERIFY(SafeFile::Write(work.file("link.txt"), "new"));
        QVERIFY(QFileInfo(work.file("link.txt")).isSymLink());
        QCOMPARE(TestEnvironment::readFile(work.file("real/file.txt")), QByteArray("new"));
    }

    // The open study's file is never written, by whatever name it is reached:
    // its own, a symbolic link to it (at a user's name, which links are
    // followed at), or another hard link of it (at a user's or a program's
    // name). The write, or the open for writing in place, is refused with the
    // reason that names the study, the study byte for byte as it was and no
    // temporary left.
    void theOpenStudysFileIsNeverWritten_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("writer");
        for (const char* name : {"study.vxs", "link.csv", "hard.csv", "link-to-link.csv"}) {
            QTest::addRow("%s, written whole", name) << name << "whole";
            QTest::addRow("%s, opened for writing", name) << name << "open";
        }
        QTest::newRow("hard.csv, written whole at a program's name") << "hard.csv"
                                                                     << "whole, program";
        QTest::newRow("hard.csv, written in place at a program's name") << "hard.csv"
                                                                        << "in place";
    }
    void theOpenStudysFileIsNeverWritten()
    {
        QFETCH(QString, name);
        QFETCH(QString, writer);
        const QString study = work.file(QStringLiteral("study.vxs"));
        QVERIFY(TestEnvironment::writeFile(study, "the study"));
        QVERIFY(QFile::link(study, work.file(QStringLiteral("link.csv"))));
        QVERIFY(QFile::link(
            work.file(QStringLiteral("link.csv")), work.file(QStringLiteral("link-to-link.csv"))));
        QCOMPARE(::link(QFile::encodeName(study).constData(),
                     QFile::encodeName(work.file(QStringLiteral("hard.csv"))).constData()),
            0);
        struct stat info { };
        QCOMPARE(::stat(QFile::encodeName(study).constData(), &info), 0);
        StudyFileGuard::Hold(study, info.st_dev, info.st_ino);
        const auto release
            = qScopeGuard([&info] { StudyFileGuard::Release(info.st_dev, info.st_ino); });
        const QStringList before = files();

        const QString target = work.file(name);
        const QString reason = QStringLiteral("it is the file of the open study ") + study;
        if (writer == QLatin1String("in place")) {
            QFile file;
            QCOMPARE(SafeFile::OpenInPlace(file, target), FileErrors::OpenStudyFile);
        } else if (writer == QLatin1String("open")) {
            int error = 0;
            QCOMPARE(RegularFile::Open(target, O_WRONLY | O_APPEND, &error), -1);
            QCOMPARE(error, FileErrors::OpenStudyFile);
        } else {
            QString why;
            QVERIFY(!SafeFile::Write(target, "not the study", &why,
                writer == QLatin1String("whole") ? NamedBy::User : NamedBy::Program));
            QCOMPARE(why, reason);
        }
        QCOMPARE(FileErrors::Text(FileErrors::OpenStudyFile), reason);
        QCOMPARE(TestEnvironment::readFile(study), QByteArray("the study"));
        QCOMPARE(files(), before);

        // Once the study is closed, the same names are the user's files again.
        StudyFileGuard::Release(info.st_dev, info.st_ino);
        QVERIFY(SafeFile::Write(target, "written"));
    }

    // What is there but is no regular file is never written over, as it is never read: the
    // write is refused with the reason the reads give, and the thing stays as it was. A link
    // to a regular file is written through.
    void refusesWhatIsNoFile_data() { NotAFile::AddRows(true); }
    void refusesWhatIsNoFile()
    {
        QFETCH(int, kind);
        const QString target = work.file("printout.pdf");
        MAKE_NOT_A_FILE(NotAFile::Kind(kind), target, "old");
        const QByteArray before = NotAFile::State(target);
        QString reason;
        const bool written = SafeFile::Write(target, "new", &reason);
        QVERIFY(QDir(work.path())
                    .entryList({"*vigitrax-part*"}, QDir::AllEntries | QDir::Hidden)
                    .isEmpty());
        if (NotAFile::Kind(kind) == NotAFile::Kind::FileLink) {
            QVERIFY(written);
            QVERIFY(QFileInfo(target).isSymLink());
            QCOMPARE(TestEnvironment::readFile(target), QByteArray("new"));
            return;
        }
        QVERIFY(!written);
        QCOMPARE(reason, ReadableFile::NotRegular);
        QCOMPARE(NotAFile::State(target), before);
    }

    // A file the program names by itself beside the study is never written or read through
    // a link, whatever the link leads to: each writer and reader refuses it with the same
    // reason, and the link and its file stay as they were. A link at a name the user chose
    // is followed (above).
    void aProgramsNameIsNeverUsedThroughALink_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("dangling"); // the link leads nowhere
        QTest::newRow("link to a file") << int(NotAFile::Kind::FileLink) << false;
        QTest::newRow("link to nothing") << int(NotAFile::Kind::FileLink) << true;
        QTest::newRow("link to a device") << int(NotAFile::Kind::DeviceLink) << false;
    }
    void aProgramsNameIsNeverUsedThroughALink()
    {
        QFETCH(int, kind);
        QFETCH(bool, dangling);
        const QString target = work.file("intra.tbl");
        MAKE_NOT_A_FILE(NotAFile::Kind(kind), target, "the user's own notes");
        if (dangling)
            QVERIFY(QFile::remove(target + ".real"));
        const QByteArray before = NotAFile::State(target);
        const QString linkReason = FileErrors::Text(FileErrors::SymbolicLink);
        QCOMPARE(linkReason, QStringLiteral("it is a symbolic link"));
        QCOMPARE(FileErrors::Of(FileErrors::SymbolicLink).number, 75);

        QString reason;
        QVERIFY(!SafeFile::Write(target, "the engine's table", &reason, NamedBy::Program));
        QCOMPARE(reason, linkReason);
        QFile read;
        QVERIFY(!ReadableFile::Open(read, target, &reason, QIODevice::NotOpen, NamedBy::Program));
        QCOMPARE(reason, linkReason);
        QCOMPARE(ReadableFile::Refusal(target, NamedBy::Program), linkReason);
        QFile inPlace;
        QCOMPARE(SafeFile::OpenInPlace(inPlace, target), FileErrors::SymbolicLink);
        QVERIFY(!inPlace.isOpen());

        QCOMPARE(NotAFile::State(target), before);
        QVERIFY(QDir(work.path())
                    .entryList({"*vigitrax-part*"}, QDir::AllEntries | QDir::Hidden)
                    .isEmpty());
    }

    // A link that takes a program's name while its file is written is not written through
    // when the file is put in place.
    void aLinkTakingAProgramsNameMeanwhileIsLeft()
    {
        const QString target = work.file("intra.plt.idx");
        SafeFile file(target, NamedBy::Program);
        QVERIFY(file.open());
        QCOMPARE(file.write("index"), 5);
        MAKE_NOT_A_FILE(NotAFile::Kind::FileLink, target, "the user's own notes");
        const QByteArray before = NotAFile::State(target);
        QVERIFY(!file.commit());
        QCOMPARE(file.errorNumber(), FileErrors::SymbolicLink);
        QCOMPARE(NotAFile::State(target), before);
    }

    // A copy is written as any other file: what is no regular file at the target stays as
    // it was, a link to a file is written through, and only a regular source is read.
    void copyRefusesWhatIsNoFile_data()
    {
        QTest::addColumn<bool>("atTarget");
        QTest::addColumn<int>("kind");
        for (const bool atTarget : {true, false})
            for (const auto& [name, kind] :
                std::initializer_list<std::pair<const char*, NotAFile::Kind>> {
                    {"FIFO", NotAFile::Kind::Fifo},
                    {"link to a device", NotAFile::Kind::DeviceLink},
                    {"folder", NotAFile::Kind::Folder},
                    {"link to a file", NotAFile::Kind::FileLink}})
                QTest::addRow("%s %s", atTarget ? "target" : "source", name)
                    << atTarget << int(kind);
    }
    void copyRefusesWhatIsNoFile()
    {
        QFETCH(bool, atTarget);
        QFETCH(int, kind);
        const QString source = work.file("source.plt");
        const QString target = work.file("copy.plt");
        const QString odd = atTarget ? target : source;
        MAKE_NOT_A_FILE(NotAFile::Kind(kind), odd, "old");
        if (atTarget)
            QVERIFY(TestEnvironment::writeFile(source, "new"));
        const QByteArray before = NotAFile::State(odd);
        QString reason;
        bool copied = false;
        {
            FifoWatchdog watchdog(odd);
            copied = SafeFile::Copy(source, target, &reason);
            QVERIFY(watchdog.finished());
        }
        QVERIFY(QDir(work.path())
                    .entryList({"*vigitrax-part*"}, QDir::AllEntries | QDir::Hidden)
                    .isEmpty());
        if (NotAFile::Kind(kind) == NotAFile::Kind::FileLink) {
            QVERIFY(copied);
            QVERIFY(QFileInfo(odd).isSymLink());
            QCOMPARE(TestEnvironment::readFile(target), QByteArray(atTarget ? "new" : "old"));
            return;
        }
        QVERIFY(!copied);
        QCOMPARE(reason, ReadableFile::NotRegular);
        QCOMPARE(NotAFile::State(odd), before);
        if (!atTarget)
            QVERIFY(!QFileInfo::exists(target));
    }

    // Something that is no file takes the name while the file is written: the commit
    // looks again and leaves it.
    void refusesWhatTakesTheNameMeanwhile()
    {
        const QString target = work.file("settings.ini");
        SafeFile file(target);
        QVERIFY(file.open());
        QCOMPARE(file.write("new"), 3);
        MAKE_NOT_A_FILE(NotAFile::Kind::Fifo, target);
        const QByteArray before = NotAFile::State(target);
        QVERIFY(!file.commit());
        QCOMPARE(file.errorNumber(), FileErrors::NotRegularFile);
        QCOMPARE(NotAFile::State(target), before);
        QCOMPARE(files(), QStringList {});
    }

    // Every step that can fail leaves the old file byte for byte, no
    // temporary, and the reason.
    void failureKeepsTheOldFile_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("reason");
        QTest::newRow("create") << "create" << int(EACCES) << "Permission denied";
        QTest::newRow("write") << "write" << int(ENOSPC) << "Disk full";
        QTest::newRow("sync") << "sync" << int(EIO) << "Device I/O error";
        QTest::newRow("rename") << "rename" << int(EBUSY)
                                << "Path/File access error (the file is in use)";
    }
    void failureKeepsTheOldFile()
    {
        QFETCH(QString, step);
        QFETCH(int, error);
        QFETCH(QString, reason);
        const QString target = work.file("export.csv");
        const QByteArray old = "the user's earlier file\r\n";
        QVERIFY(TestEnvironment::writeFile(target, old));
        FileLayer::SetHook([&](const QString& operation, const QString& p) {
            return operation == step && p == target ? error : 0;
        });
        SafeFile file(target);
        const bool opened = file.open();
        QCOMPARE(opened, step != QLatin1String("create"));
        // Writes after a failure are refused; the check may come at the end.
        if (opened) {
            file.write(QByteArray(100 * 1024, 'y'));
            file.write("tail");
        }
        QVERIFY(!file.commit());
        QCOMPARE(file.errorNumber(), error);
        QCOMPARE(file.errorText(), reason);
        QCOMPARE(TestEnvironment::readFile(target), old);
        QCOMPARE(files(), QStringList {"export.csv"});

        QString told;
        QVERIFY(!SafeFile::Write(target, "other", &told));
        QCOMPARE(told, reason);
        QCOMPARE(TestEnvironment::readFile(target), old);
    }

    // A real write that stops part way (the file size limit stands for a full
    // disk, without a mount): the short write is carried on until the system
    // says why, and nothing is put in place.
    void aShortWriteIsAFailure()
    {
        const QString target = work.file("data.in");
        QVERIFY(TestEnvironment::writeFile(target, "old"));
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit saved {};
        QVERIFY(::getrlimit(RLIMIT_FSIZE, &saved) == 0);
        rlimit small = saved;
        small.rlim_cur = 100 * 1024;
        QVERIFY(::setrlimit(RLIMIT_FSIZE, &small) == 0);
        SafeFile file(target);
        bool opened = file.open();
        const QByteArray block(60 * 1024, 'z');
        for (int i = 0; i < 4; ++i)
            file.write(block);
        const bool committed = file.commit();
        ::setrlimit(RLIMIT_FSIZE, &saved);
        QVERIFY(opened);
        QVERIFY(!committed);
        QCOMPARE(file.errorNumber(), int(EFBIG));
        QCOMPARE(file.errorText(), FileErrors::Text(EFBIG));
        QCOMPARE(TestEnvironment::readFile(target), QByteArray("old"));
        QCOMPARE(files(), QStringList {"data.in"});
    }

    void discardedWithoutCommit()
    {
        const QString target = work.file("plot.TS");
        {
            SafeFile file(target);
            QVERIFY(file.open());
            file.write("half");
        }
        QVERIFY(files().isEmpty());
    }

    // Temporaries of writers that were killed go; one being written stays.
    void staleTemporariesAreRemoved()
    {
        const QString stale = work.file(".report.pdf.vigitrax-part-a1b2c3");
        const QString other = work.file(".notes.txt.vigitrax-part-zz9900");
        const QString live = work.file(".report.pdf.vigitrax-part-000000");
        // Not the program's: names a user or another program may give.
        const QStringList userFiles {work.file(".report.pdf.part-a1b2c3"),
            work.file(".report.pdf.vigitrax-part-old"), work.file(".report.pdf.bak")};
        for (const QString& name : QStringList {stale, other, live} + userFiles)
            QVERIFY(TestEnvironment::writeFile(name, "%PDF-1.4 partial"));
        const int held = ::open(QFile::encodeName(live).constData(), O_RDONLY);
        QVERIFY(held >= 0);
        QVERIFY(::flock(held, LOCK_EX) == 0);

        // Opening a file removes its own target's.
        QVERIFY(SafeFile::Write(work.file("report.pdf"), "%PDF"));
        QVERIFY(!QFile::exists(stale));
        QVERIFY(QFile::exists(other));
        QVERIFY(QFile::exists(live));
        // A folder's of any target.
        SafeFile::RemoveStaleTemporaries(work.path());
        QVERIFY(!QFile::exists(other));
        QVERIFY(QFile::exists(live));
        for (const QString& name : userFiles)
            QVERIFY2(QFile::exists(name), qPrintable(name));
        ::close(held);
    }
};

QTEST_GUILESS_MAIN(tst_SafeFile)
#include "tst_SafeFile.moc"
