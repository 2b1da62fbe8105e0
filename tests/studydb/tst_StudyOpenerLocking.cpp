// Tests of a study that is already open: open here, held elsewhere (a second
// lock holder in this test, with and without its local server, and a real
// second process), a second study handed to a new process, two launches at
// once, and a study another SQLite program holds.
#include "ForeignLockHolder.h"
#include "StudyOpenerFixture.h"
#include "app/ProgramState.h"
#include "app/clsMRU.h"
#include "platform/ScriptedPrompts.h"
#include "studydb/OpenStudyServer.h"
#include "studydb/StudyOpener.h"
#include "studydb/StudySql.h"
#include "studydb/backup/StudyBackup.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <unistd.h>

using namespace StudyOpenerFixture;

class tst_StudyOpenerLocking : public TestCase {
    Q_OBJECT
private slots:
    // The study open here, however its path is written, is only announced,
    // named as it was opened.
    void alreadyOpenHere_data()
    {
        QTest::addColumn<QString>("spelling");
        QTest::newRow("same path") << "studies/Trial.VXS";
        QTest::newRow("through dot folders") << "studies/./sub/../Trial.VXS";
        QTest::newRow("through a link") << "link/Trial.VXS";
        QTest::newRow("a second name of the same file") << "studies/TRIAL2.VXS";
    }
    void alreadyOpenHere()
    {
        QFETCH(QString, spelling);
        const QString s = study(QStringLiteral("studies/Trial.VXS"), QStringLiteral("Trial"));
        QVERIFY(QDir().mkpath(work.file(QStringLiteral("studies/sub"))));
        QVERIFY(
            QFile::link(work.file(QStringLiteral("studies")), work.file(QStringLiteral("link"))));
        QCOMPARE(
            ::link(QFile::encodeName(s).constData(),
                QFile::encodeName(work.file(QStringLiteral("studies/TRIAL2.VXS"))).constData()),
            0);
        opener->OpenTravenorSite(s, -1);
        QVERIFY(opener->StudyOpen());
        const QStringList listBefore = mru->NewEnum();

        opener->OpenTravenorSite(work.file(spelling), -1);
        QCOMPARE(prompts->shown.size(), 1);
        QCOMPARE(prompts->shown.first().title, QStringLiteral("Vigitrax"));
        QCOMPARE(prompts->shown.first().text,
            QStringLiteral("You already have the ") + s + QStringLiteral(" study open."));
        QCOMPARE(prompts->shown.first().icon, Prompt::Icon::Information);
        QVERIFY(started.isEmpty());
        QCOMPARE(mru->NewEnum(), listBefore);
        QCOMPARE(openName(), QStringLiteral("Trial"));
    }

    // A study another process holds: that process is asked to come forward;
    // when nobody answers, the user is told.
    void heldElsewhere_data()
    {
        QTest::addColumn<bool>("serverAnswers");
        QTest::addColumn<int>("serverStartsAfter"); // ms, -1 when it is serving already
        QTest::newRow("its process answers") << true << -1;
        // A process that has just taken the study serves it a moment later.
        QTest::newRow("its process answers once it serves") << true << 300;
        QTest::newRow("nobody answers") << false << -1;
    }
    void heldElsewhere()
    {
        QFETCH(bool, serverAnswers);
        QFETCH(int, serverStartsAfter);
        const QString s = study(QStringLiteral("Busy.VXS"), QStringLiteral("Busy"));
        ForeignHolder holder(s);
        QVERIFY(holder.fd >= 0);
        OpenStudyServer other;
        QSignalSpy raise(&other, &OpenStudyServer::raiseRequested);
        if (serverAnswers && serverStartsAfter < 0)
            QVERIFY(other.listen(s));
        else if (serverAnswers)
            QTimer::singleShot(serverStartsAfter, &other, [&other, s] {
                // A server that does not listen shows in the count of raises below.
                (void)other.listen(s);
            });

        opener->OpenTravenorSite(s, -1);

        QCOMPARE(raise.count(), serverAnswers ? 1 : 0);
        if (serverAnswers) {
            QVERIFY(prompts->shown.isEmpty());
        } else {
            QCOMPARE(prompts->shown.size(), 1);
            QCOMPARE(prompts->shown.first().title, QStringLiteral("Vigitrax"));
            QCOMPARE(prompts->shown.first().icon, Prompt::Icon::Exclamation);
            QCOMPARE(prompts->shown.first().text,
                QStringLiteral("The requested study file (") + s
                    + QStringLiteral(
                        ") is in use by an unknown program.\r\nYou will have to close the file in "
                        "that program before you can open it in Vigitrax."));
        }
        QVERIFY(!opener->StudyOpen());
        QCOMPARE(mru->Count(), 0);
        QCOMPARE(ProgramState::Current().userDataFolder, StartFolder);
        QCOMPARE(filesInFolder(), QStringList {QStringLiteral("Busy.VXS")});
    }

    void secondStudyGoesToANewProcess_data()
    {
        QTest::addColumn<bool>("starts");
        QTest::newRow("process started") << true;
        QTest::newRow("process cannot start") << false;
    }
    void secondStudyGoesToANewProcess()
    {
        QFETCH(bool, starts);
        startSucceeds = starts;
        const QString a = study(QStringLiteral("a/First.VXS"), QStringLiteral("First"));
        const QString b = study(QStringLiteral("b/Second.VXS"), QStringLiteral("Second"));
        opener->OpenTravenorSite(a, -1);
        QSignalSpy changed(opener.get(), &StudyOpener::studyChanged);

        // Given relative to the current folder, handed on in full.
        const QString previous = QDir::currentPath();
        QDir::setCurrent(work.file(QStringLiteral("b")));
        opener->OpenTravenorSite(QStringLiteral("Second.VXS"), -1);
        QDir::setCurrent(previous);

        QCOMPARE(started, QList<QStringList> {QStringList {b}});
        QCOMPARE(mru->NewEnum(), (QStringList {b, a}));
        QCOMPARE(storedRecentList(), (QStringList {b, a}));
        QCOMPARE(openName(), QStringLiteral("First"));
        QCOMPARE(changed.count(), 0);
        QCOMPARE(ProgramState::Current().userDataFolder, work.file(QStringLiteral("a/")));
        QCOMPARE(filesInFolder(QStringLiteral("b")), QStringList {QStringLiteral("Second.VXS")});
        QCOMPARE(
            prompts->titles(), starts ? QStringList {} : QStringList {QStringLiteral("Vigitrax")});
    }

    // Two launches at once (a double-click that fires twice) on a study a crash
    // left with its backup: while the first asks about the backup, the second
    // finds the study taken, asks nothing, touches no file, and brings the
    // first forward.
    void twoLaunchesAtOnce_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("the first reverts") << int(Prompt::Yes);
        QTest::newRow("the first keeps the study") << int(Prompt::No);
    }
    void twoLaunchesAtOnce()
    {
        QFETCH(int, answer);
        const QString s = study(QStringLiteral("Twice.VXS"), QStringLiteral("Twice"));
        QVERIFY(StudyBackup::Make(s));
        QSignalSpy raise(opener.get(), &StudyOpener::raiseRequested);
        prompts->answer(Prompt::Answer(answer));
        LaunchDuringQuestion launches(*prompts, s);

        opener->OpenTravenorSite(s, -1);

        QCOMPARE(launches.said, (QStringList {"handed over", "asked:", "not open"}));
        QCOMPARE(raise.count(), 1);
        QCOMPARE(prompts->titles(), QStringList {"Study Backup Detected"});
        QCOMPARE(openName(), QStringLiteral("Twice"));
        // The study keeps a backup of itself as it opened, and its lock.
        QCOMPARE(StudyBackup::KindOf(s), StudyBackup::Kind::Own);
        QCOMPARE(ForeignHolder(s).fd, -1);
        QVERIFY(OpenStudyServer::askToRaise(s));
        opener->CloseStudy();
        QCOMPARE(filesInFolder(), QStringList {QStringLiteral("Twice.VXS")});
    }

    // A study another SQLite program is writing, or holds for itself, is busy:
    // nothing is copied, replaced or opened.
    void heldByAnotherSqliteProgram_data()
    {
        QTest::addColumn<QStringList>("holding");
        QTest::newRow("writing") << QStringList {
            QStringLiteral("BEGIN IMMEDIATE"), QStringLiteral("UPDATE Drug SET Name = Name")};
        QTest::newRow("exclusive") << QStringList {QStringLiteral("BEGIN EXCLUSIVE")};
    }
    void heldByAnotherSqliteProgram()
    {
        QFETCH(QStringList, holding);
        const QString s = study(QStringLiteral("Busy.VXS"), QStringLiteral("Busy"));
        QSqlDatabase other = StudySql::Open(s);
        for (const QString& sql : holding)
            StudySql::Run(other, sql);

        opener->OpenTravenorSite(s, -1);

        StudySql::Close(other);
        QCOMPARE(prompts->titles(), QStringList {QStringLiteral("Vigitrax")});
        QCOMPARE(prompts->shown.first().text,
            QStringLiteral("The requested study file (") + s
                + QStringLiteral(
                    ") is in use by an unknown program.\r\nYou will have to close the file in "
                    "that program before you can open it in Vigitrax."));
        QVERIFY(!opener->StudyOpen());
        QCOMPARE(mru->Count(), 0);
        QVERIFY(!QFileInfo::exists(work.file(QStringLiteral("Busy.BSS"))));
    }

    // The same roads across two real processes: the holder comes forward when
    // asked; once it has been killed, its backup brings the question.
    void anotherProcess()
    {
        const QString s = study(QStringLiteral("Shared.VXS"), QStringLiteral("Shared"));
        QProcess holder;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(HoldVariable), s);
        holder.setProcessEnvironment(env);
        holder.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(holder.waitForStarted());
        QCOMPARE(lineFrom(holder), QByteArray("open"));

        opener->OpenTravenorSite(s, -1);
        QCOMPARE(lineFrom(holder), QByteArray("raised"));
        QVERIFY(prompts->shown.isEmpty());
        QVERIFY(!opener->StudyOpen());

        holder.kill();
        QVERIFY(holder.waitForFinished());
        QVERIFY(QFileInfo::exists(work.file(QStringLiteral("Shared.BSS"))));
        prompts->answer(Prompt::No);
        opener->OpenTravenorSite(s, -1);
        QCOMPARE(prompts->titles(), QStringList {QStringLiteral("Study Backup Detected")});
        QCOMPARE(openName(), QStringLiteral("Shared"));
    }
};

int main(int argc, char** argv)
{
    if (int exitCode = 0; RunHelper(argc, argv, &exitCode))
        return exitCode;
    QCoreApplication app(argc, argv);
    tst_StudyOpenerLocking test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_StudyOpenerLocking.moc"
