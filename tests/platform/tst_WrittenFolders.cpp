// tst_WrittenFolders: the temporaries that writers killed in the middle of a
// file left beside the user's go at the next start, wherever the user writes
// next; a writer still at work, and the user's own files, are left alone.
#include "TestEnvironment.h"
#include "WorkFolder.h"
#include "platform/SafeFile.h"
#include "platform/WrittenFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Set to a target's path, it makes the test program a writer of that file
// that writes a part of it, says so, and waits until it is killed.
const char TargetVariable[] = "VIGITRAX_WRITER_TARGET";

int runWriter(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    TestEnvironment::init();
    SafeFile file(qEnvironmentVariable(TargetVariable));
    if (!file.open() || file.write(QByteArray(1 << 20, 'x')) != 1 << 20)
        return 2;
    std::fputs("writing\n", stdout);
    std::fflush(stdout);
    // Until the test kills it: its standard input never ends before.
    char ignored = 0;
    while (std::fread(&ignored, 1, 1, stdin) == 1) { }
    return 0;
}

// The program's temporaries in the folder, by name.
QStringList temporaries(const QString& folder)
{
    return QDir(folder).entryList(
        {QStringLiteral("*.vigitrax-part-*")}, QDir::AllEntries | QDir::Hidden | QDir::System);
}

} // namespace

class tst_WrittenFolders : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestEnvironment::init(); }
    void init()
    {
        QVERIFY(exports.reset());
        QVERIFY(prints.reset());
        QDir(WrittenFolders::NotesFolder()).removeRecursively();
    }
    void cleanup()
    {
        for (const auto& writer : writers) {
            writer->kill();
            writer->waitForFinished();
        }
        writers.clear();
    }

    // Two exports killed in a folder the user does not write to again, and an
    // export still written in another: the next start removes the killed
    // ones' temporaries, forgets their folder, and leaves the one still
    // written, and the user's files named like a temporary, as they are.
    void killedWritersTemporariesGoAtTheNextStart()
    {
        QProcess* killedFirst = startWriter(exports.file(QStringLiteral("records.csv")));
        QProcess* killedSecond = startWriter(exports.file(QStringLiteral("all records.txt")));
        QProcess* working = startWriter(prints.file(QStringLiteral("tables.pdf")));
        QVERIFY(killedFirst && killedSecond && working);
        for (QProcess* killed : {killedFirst, killedSecond}) {
            killed->kill();
            QVERIFY(killed->waitForFinished());
        }
        QCOMPARE(temporaries(exports.path()).size(), 2);
        QCOMPARE(temporaries(prints.path()).size(), 1);
        const QStringList users {QStringLiteral(".records.csv.vigitrax-part-old"),
            QStringLiteral(".records.csv.part-a1b2c3"), QStringLiteral("records.csv.bak")};
        for (const QString& name : users)
            exports.write(name, "\"Adverse Event\",\"Drug\"\r\n");
        // A link named as a temporary is no file of the program's.
        const QString link = exports.file(QStringLiteral(".notes.csv.vigitrax-part-k3k3k3"));
        QVERIFY(QFile::link(exports.file(users.first()), link));

        WrittenFolders::CleanUp();

        QCOMPARE(
            temporaries(exports.path()), (QStringList {QFileInfo(link).fileName(), users.first()}));
        QVERIFY(QFileInfo(link).isSymLink());
        for (const QString& name : users)
            QCOMPARE(TestEnvironment::readFile(exports.file(name)),
                QByteArray("\"Adverse Event\",\"Drug\"\r\n"));
        QCOMPARE(temporaries(prints.path()).size(), 1);
        QCOMPARE(notedFolders(), 1);

        // Killed in its turn, the last writer's temporary goes at the start after.
        working->kill();
        QVERIFY(working->waitForFinished());
        WrittenFolders::CleanUp();
        QVERIFY(temporaries(prints.path()).isEmpty());
        QCOMPARE(notedFolders(), 0);
    }

    // A file written whole leaves nothing behind, and its folder is forgotten
    // at the next start; so is a noted folder that is gone.
    void foldersWithoutTemporariesAreForgotten()
    {
        QVERIFY(SafeFile::Write(exports.file(QStringLiteral("records.csv")), "whole\r\n"));
        QVERIFY(SafeFile::Write(prints.file(QStringLiteral("tables.pdf")), "%PDF"));
        QCOMPARE(notedFolders(), 2);
        const QString gone = prints.path();
        QVERIFY(prints.reset());
        QVERIFY(!QFileInfo::exists(gone));
        WrittenFolders::CleanUp();
        QCOMPARE(notedFolders(), 0);
        QCOMPARE(QDir(exports.path()).entryList(QDir::Files | QDir::Hidden),
            QStringList {QStringLiteral("records.csv")});
    }

private:
    // Starts a writer of target and waits until it is writing, or nullptr.
    QProcess* startWriter(const QString& target)
    {
        auto writer = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(TargetVariable), target);
        writer->setProcessEnvironment(env);
        writer->start(QCoreApplication::applicationFilePath(), {});
        QByteArray said;
        while (writer->waitForReadyRead(60000)) {
            said += writer->readAll();
            if (said.contains("writing\n")) {
                writers.push_back(std::move(writer));
                return writers.back().get();
            }
        }
        return nullptr;
    }

    static int notedFolders()
    {
        return int(QDir(WrittenFolders::NotesFolder()).entryList(QDir::Files).size());
    }

    WorkFolder exports;
    WorkFolder prints;
    std::vector<std::unique_ptr<QProcess>> writers;
};

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsSet(TargetVariable))
        return runWriter(argc, argv);
    QCoreApplication app(argc, argv);
    tst_WrittenFolders test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_WrittenFolders.moc"
