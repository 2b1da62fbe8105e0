// Tests of opening and creating studies: a free study opened here with its
// backup, the recent list and the working folder; a study open here, one held
// elsewhere (a second lock holder in this test, with and without its local
// server), a second study handed to a new process; the backup question with its
// three answers, a revert that fails and backups that may not be used; another
// study's backup of the same name; a study another SQLite program holds; crashes
// of real processes inside a transaction; files that are missing or not studies;
// new studies with and without a study open; the remembered dialog folder.
#include "FifoWatchdog.h"
#include "ForeignLockHolder.h"
#include "NotAFile.h"
#include "StudyFixture.h"
#include "TestEnvironment.h"
#include "WorkFolder.h"
#include "app/FileDialogs.h"
#include "app/FileUtils.h"
#include "app/INISettings.h"
#include "app/ProgramState.h"
#include "app/clsMRU.h"
#include "platform/ScriptedPrompts.h"
#include "studydb/DBUtils.h"
#include "studydb/OpenStudyServer.h"
#include "studydb/StudyBackup.h"
#include "studydb/StudyOpener.h"
#include "studydb/StudySql.h"
#include "studydb/clsDBWrapper.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QSocketNotifier>
#include <QTest>
#include <QTimer>
#include <QUuid>

#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

namespace {

const QString StartFolder = QStringLiteral("/start/folder/");

// This test program started again as another process of the program: it opens
// the study named in VIGITRAX_TEST_HOLD, says "open", says "raised" whenever
// asked to come forward, and closes the study when its input ends.
const char HoldVariable[] = "VIGITRAX_TEST_HOLD";

int holdStudy(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ProgramState::Current().helpFile = QStringLiteral("/nowhere/holder.chm");
    clsDBWrapper wrapper;
    clsMRU mru;
    StudyOpener opener(wrapper, mru);
    QFile out;
    out.open(1, QIODevice::WriteOnly | QIODevice::Unbuffered); // no stdio buffer on a pipe
    QObject::connect(&opener, &StudyOpener::raiseRequested, [&out] { out.write("raised\n"); });
    opener.OpenTravenorSite(qEnvironmentVariable(HoldVariable), -1);
    out.write(opener.StudyOpen() ? "open\n" : "failed\n");
    QSocketNotifier input(0, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&app] {
        char c;
        if (::read(0, &c, 1) <= 0)
            app.quit();
    });
    app.exec();
    opener.CloseStudy();
    return 0;
}

// This test program started again as a process of the program that crashes
// inside a transaction: it opens the study named in VIGITRAX_TEST_TEAR (answering
// No, keep the study, should it be asked about a backup), says which questions
// it was asked, writes half a transaction into the study's file and says
// "torn", then waits to be killed.
const char TearVariable[] = "VIGITRAX_TEST_TEAR";

int tearStudy(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ProgramState::Current().helpFile = QStringLiteral("/nowhere/tearer.chm");
    ScriptedPrompts prompts;
    prompts.answer(Prompt::No);
    clsDBWrapper wrapper;
    clsMRU mru;
    StudyOpener opener(wrapper, mru);
    QFile out;
    out.open(1, QIODevice::WriteOnly | QIODevice::Unbuffered);
    const QString study = qEnvironmentVariable(TearVariable);
    opener.OpenTravenorSite(study, -1);
    out.write("asked:" + prompts.titles().join(QLatin1Char(',')).toUtf8() + "\n");
    if (!opener.StudyOpen())
        return 1;
    // A cache of two pages makes SQLite write changed pages into the study
    // file long before the commit, with the journal that undoes them beside it.
    QSqlDatabase db = StudySql::Open(study);
    StudySql::Run(db, QStringLiteral("PRAGMA cache_size=2"));
    StudySql::Run(db, QStringLiteral("BEGIN"));
    StudySql::Run(db, QStringLiteral("CREATE TABLE Scratch (Filler BLOB)"));
    StudySql::Run(db,
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < "
                       "300) INSERT INTO Scratch SELECT randomblob(4000) FROM n"));
    StudySql::Run(db, QStringLiteral("UPDATE Drug SET Name = 'half written'"));
    out.write("torn\n");
    for (char c; ::read(0, &c, 1) > 0;) { }
    return 0;
}

// This test program started again as a second launch of the program on the
// study named in VIGITRAX_TEST_LAUNCH: it asks to open it, answering every
// question with its default button, and says "handed over" when the study went
// to the process that holds it, then "asked:" and the questions it was asked,
// then "open" or "not open".
const char LaunchVariable[] = "VIGITRAX_TEST_LAUNCH";

int launchAgain(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ProgramState::Current().helpFile = QStringLiteral("/nowhere/launch.chm");
    ScriptedPrompts prompts;
    clsDBWrapper wrapper;
    clsMRU mru;
    StudyOpener opener(wrapper, mru);
    QFile out;
    out.open(1, QIODevice::WriteOnly | QIODevice::Unbuffered);
    QObject::connect(&opener, &StudyOpener::handedOver, [&out] { out.write("handed over\n"); });
    opener.OpenTravenorSite(qEnvironmentVariable(LaunchVariable), -1);
    out.write("asked:" + prompts.titles().join(QLatin1Char(',')).toUtf8() + "\n");
    out.write(opener.StudyOpen() ? "open\n" : "not open\n");
    opener.CloseStudy();
    return 0;
}

// Answers from the script; the first message starts a second launch of the
// program on a study and waits (with events running, as a message box lets
// them run) until it has ended, keeping what it said.
class LaunchDuringQuestion final : public Prompt::PromptBackend {
public:
    LaunchDuringQuestion(ScriptedPrompts& script, const QString& study)
        : script(script), study(study)
    {
        Prompt::setBackend(this);
    }
    ~LaunchDuringQuestion() override { Prompt::setBackend(&script); }
    Prompt::Answer message(const Prompt::Message& m) override
    {
        if (!launched) {
            launched = true;
            QProcess second;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QString::fromLatin1(LaunchVariable), study);
            second.setProcessEnvironment(env);
            QEventLoop loop;
            QObject::connect(&second, &QProcess::finished, &loop, &QEventLoop::quit);
            QObject::connect(&second, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
            QTimer::singleShot(30000, &loop, &QEventLoop::quit);
            second.start(QCoreApplication::applicationFilePath(), {});
            loop.exec();
            said = QString::fromUtf8(second.readAllStandardOutput())
                       .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        }
        return script.message(m);
    }
    Prompt::FileChoice file(const Prompt::FileRequest& r) override { return script.file(r); }
    Prompt::ColourChoice colour(const QString& t, const QColor& c) override
    {
        return script.colour(t, c);
    }
    Prompt::FontChoice font(const QString& t, const QFont& f) override { return script.font(t, f); }

    QStringList said; // the second launch's lines

private:
    ScriptedPrompts& script;
    QString study;
    bool launched = false;
};

// Waits for a line from the helper process.
QByteArray lineFrom(QProcess& process)
{
    while (!process.canReadLine())
        if (!process.waitForReadyRead(10000))
            return QByteArray();
    return process.readLine().trimmed();
}

} // namespace

class tst_StudyOpener : public QObject {
    Q_OBJECT
private:
    WorkFolder work;
    std::unique_ptr<ScriptedPrompts> prompts;
    std::unique_ptr<clsDBWrapper> wrapper;
    std::unique_ptr<clsMRU> mru;
    std::unique_ptr<StudyOpener> opener;
    QList<QStringList> started; // arguments of every process started
    bool startSucceeds = true;
    QString study(const QString& file, const QString& name)
    {
        const QString p = work.file(file);
        QDir().mkpath(QFileInfo(p).path());
        StudyFixture::makeStudy(p, name);
        return p;
    }
    QStringList filesInFolder(const QString& sub = QString()) const
    {
        return QDir(work.file(sub))
            .entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    }
    QStringList storedRecentList() const
    {
        clsMRU reread;
        return reread.NewEnum();
    }
    QString openName() const
    {
        return wrapper->clsMyDB() ? wrapper->clsMyDB()->Site().Name : QString();
    }

private slots:
    void initTestCase() { TestEnvironment::init(); }
    void init()
    {
        QVERIFY(work.reset());
        // A settings store of its own; the study keeps the name in a column of
        // twelve characters.
        ProgramState::Current().helpFile = QStringLiteral("/nowhere/op")
            + QUuid::createUuid().toString(QUuid::Id128).left(8) + QStringLiteral(".chm");
        ProgramState::Current().userDataFolder = StartFolder;
        prompts = std::make_unique<ScriptedPrompts>();
        wrapper = std::make_unique<clsDBWrapper>();
        mru = std::make_unique<clsMRU>();
        opener = std::make_unique<StudyOpener>(*wrapper, *mru);
        started.clear();
        startSucceeds = true;
        opener->setProcessStarter([this](const QStringList& arguments) {
            started << arguments;
            return startSucceeds;
        });
    }
    void cleanup()
    {
        opener.reset();
        wrapper.reset();
        mru.reset();
        prompts.reset();
        clsDBWrapper::setDetailsDialog({});
    }

    void opensAFreeStudy()
    {
        const QString s = study(QStringLiteral("studies/Trial.VXS"), QStringLiteral("Trial one"));
        QSignalSpy changed(opener.get(), &StudyOpener::studyChanged);
        opener->OpenTravenorSite(s, -1);

        QVERIFY(prompts->shown.isEmpty());
        QVERIFY(opener->StudyOpen());
        QCOMPARE(openName(), QStringLiteral("Trial one"));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(StudyBackup::KindOf(s), StudyBackup::Kind::Own);
        QCOMPARE(DBUtils::GetStudyName(work.file(QStringLiteral("studies/Trial.BSS"))),
            QStringLiteral("Trial one"));
        QCOMPARE(mru->ITEM(1), s);
        QCOMPARE(storedRecentList(), QStringList {s});
        QCOMPARE(ProgramState::Current().userDataFolder, work.file(QStringLiteral("studies/")));

        // Another process asking for the study brings this one forward.
        QSignalSpy raise(opener.get(), &StudyOpener::raiseRequested);
        QVERIFY(OpenStudyServer::askToRaise(s));
        QCOMPARE(raise.count(), 1);

        // Closing properly removes the backup and the server.
        opener->CloseStudy();
        QVERIFY(!opener->StudyOpen());
        QCOMPARE(
            filesInFolder(QStringLiteral("studies")), QStringList {QStringLiteral("Trial.VXS")});
        QVERIFY(!OpenStudyServer::askToRaise(s, 500));
    }

    // A study named like a backup is its own file: never asked about, copied
    // over or deleted as one.
    void studyNamedLikeABackup()
    {
        const QString s = study(QStringLiteral("Odd.BSS"), QStringLiteral("Odd"));
        const QByteArray bytes = TestEnvironment::readFile(s);
        opener->OpenTravenorSite(s, -1);
        QVERIFY(prompts->shown.isEmpty());
        QCOMPARE(openName(), QStringLiteral("Odd"));
        opener->CloseStudy();
        QCOMPARE(TestEnvironment::readFile(s), bytes);
    }

    // A name that begins with a dot hides the study from folder listings,
    // not from the program: it opens, is backed up, and closes cleanly.
    void studyNamedWithALeadingDot()
    {
        const QString s = study(QStringLiteral(".Hidden.VXS"), QStringLiteral("Hidden"));
        opener->OpenTravenorSite(s, -1);
        QVERIFY2(prompts->shown.isEmpty(), qPrintable(prompts->titles().join('|')));
        QCOMPARE(openName(), QStringLiteral("Hidden"));
        QCOMPARE(StudyBackup::KindOf(s), StudyBackup::Kind::Own);
        QCOMPARE(filesInFolder(), (QStringList {".Hidden.BSS", ".Hidden.VXS"}));
        opener->CloseStudy();
        QCOMPARE(filesInFolder(), QStringList {".Hidden.VXS"});
    }

    // Opening a study makes its backup under a hidden name of the program's
    // own, ".vxb-" and ten hexadecimal digits; a program killed meanwhile
    // leaves it behind. The next backup in the folder removes those (with
    // their journals) that no program is still making, and no other file.
    void copiesLeftByAKilledOpeningAreRemoved()
    {
        const QString s = study(QStringLiteral("Trial.VXS"), QStringLiteral("Trial"));
        const QStringList stale {
            ".vxb-0123456789", ".vxb-0123456789-journal", ".vxb-aaaaaaaaaa-journal"};
        const QString live = QStringLiteral(".vxb-fedcba9876");
        const QStringList users {".vxb-notes", ".vxb-0123456789.bak", ".vxb-ABCDEF0123"};
        for (const QString& name : stale + users + QStringList {live})
            work.write(name, "SQLite format 3");
        ForeignHolder making(work.file(live));
        QVERIFY(making.fd >= 0);

        opener->OpenTravenorSite(s, -1);
        QVERIFY2(prompts->shown.isEmpty(), qPrintable(prompts->titles().join('|')));
        QCOMPARE(StudyBackup::KindOf(s), StudyBackup::Kind::Own);
        QStringList expected = users + QStringList {live, "Trial.BSS", "Trial.VXS"};
        expected.sort();
        QCOMPARE(filesInFolder(), expected);
    }

    void missingFile_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("listAfter");
        const QStringList list = {"/a.VXS", "/b.VXS", "GONE", "/d.VXS"};
        QTest::newRow("not from the list") << -1 << 0 << list;
        QTest::newRow("entry 3, removed")
            << 3 << int(Prompt::Yes) << QStringList {"/a.VXS", "/b.VXS", "/d.VXS"};
        QTest::newRow("entry 3, kept") << 3 << int(Prompt::No) << list;
    }
    void missingFile()
    {
        QFETCH(int, position);
        QFETCH(int, answer);
        QFETCH(QStringList, listAfter);
        const QString gone = work.file(QStringLiteral("gone/Lost.VXS"));
        for (const char* p : {"/a.VXS", "/b.VXS", "GONE", "/d.VXS"})
            mru->Add(
                QString::fromLatin1(p) == QLatin1String("GONE") ? gone : QString::fromLatin1(p),
                true);
        mru->Save();
        listAfter.replaceInStrings(QStringLiteral("GONE"), gone);
        if (answer)
            prompts->answer(Prompt::Answer(answer));
        QSignalSpy listChanged(opener.get(), &StudyOpener::recentListChanged);

        opener->OpenTravenorSite(QStringLiteral(" ") + gone + QStringLiteral(" "), position);

        const QString text = QStringLiteral("The study file ") + gone
            + QStringLiteral(" could not be found.\r\nPlease check that the drive is available and "
                             "that it has not been accidentally erased.");
        QCOMPARE(prompts->shown.size(), 1);
        const Prompt::Message& m = prompts->shown.first();
        QCOMPARE(m.title, QStringLiteral("Missing Study File"));
        if (position < 1) {
            QCOMPARE(m.text, text);
            QCOMPARE(m.icon, Prompt::Icon::Information);
            QCOMPARE(m.buttons, Prompt::Buttons::Ok);
        } else {
            QCOMPARE(m.text,
                text
                    + QStringLiteral(
                        "\r\n\r\nWould you like to remove the missing study file from the "
                        "list of recently used files?"));
            QCOMPARE(m.icon, Prompt::Icon::Question);
            QCOMPARE(m.buttons, Prompt::Buttons::YesNo);
            QCOMPARE(m.defaultButton, 2);
        }
        QCOMPARE(mru->NewEnum(), listAfter);
        QCOMPARE(storedRecentList(), listAfter);
        QCOMPARE(listChanged.count(), answer == int(Prompt::Yes) ? 1 : 0);
        QVERIFY(!opener->StudyOpen());
    }

    // The study open here, however its path is written, is only announced.
    void alreadyOpenHere_data()
    {
        QTest::addColumn<QString>("spelling");
        QTest::newRow("same path") << "studies/Trial.VXS";
        QTest::newRow("through dot folders") << "studies/./sub/../Trial.VXS";
        QTest::newRow("through a link") << "link/Trial.VXS";
    }
    void alreadyOpenHere()
    {
        QFETCH(QString, spelling);
        const QString s = study(QStringLiteral("studies/Trial.VXS"), QStringLiteral("Trial"));
        QVERIFY(QDir().mkpath(work.file(QStringLiteral("studies/sub"))));
        QVERIFY(
            QFile::link(work.file(QStringLiteral("studies")), work.file(QStringLiteral("link"))));
        opener->OpenTravenorSite(s, -1);
        QVERIFY(opener->StudyOpen());
        const QStringList listBefore = mru->NewEnum();

        opener->OpenTravenorSite(work.file(spelling), -1);
        QCOMPARE(prompts->shown.size(), 1);
        QCOMPARE(prompts->shown.first().title, QStringLiteral("Vigitrax"));
        QCOMPARE(prompts->shown.first().text,
            QStringLiteral("You already have the ") + work.file(spelling)
                + QStringLiteral(" study open."));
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
            QTimer::singleShot(serverStartsAfter, &other, [&other, s] { other.listen(s); });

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

    // A backup found at opening: revert to it, keep the study, or open nothing.
    void backupFound_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("openedAs"); // "" when nothing opens
        QTest::newRow("Yes reverts") << int(Prompt::Yes) << "Saved";
        QTest::newRow("No keeps the study") << int(Prompt::No) << "Current";
        QTest::newRow("Cancel opens nothing") << int(Prompt::Cancel) << "";
    }
    void backupFound()
    {
        QFETCH(int, answer);
        QFETCH(QString, openedAs);
        // The backup of the study as it was saved; the study has changed since.
        const QString s = study(QStringLiteral("Crash.VXS"), QStringLiteral("Saved"));
        const QString backup = work.file(QStringLiteral("Crash.BSS"));
        QVERIFY(StudyBackup::Make(s));
        const QString current = study(QStringLiteral("new/Crash.VXS"), QStringLiteral("Current"));
        QVERIFY(QFile::remove(s));
        QVERIFY(QFile::rename(current, s));
        const QByteArray studyBytes = TestEnvironment::readFile(s);
        const QByteArray backupBytes = TestEnvironment::readFile(backup);
        // Left by the crashed session; must not be replayed onto the saved copy.
        QVERIFY(TestEnvironment::writeFile(s + QStringLiteral("-journal"), QByteArray(600, 'j')));
        prompts->answer(Prompt::Answer(answer));

        opener->OpenTravenorSite(s, -1);

        QCOMPARE(prompts->shown.size(), 1);
        const Prompt::Message& m = prompts->shown.first();
        QCOMPARE(m.title, QStringLiteral("Study Backup Detected"));
        QCOMPARE(m.icon, Prompt::Icon::Exclamation);
        QCOMPARE(m.buttons, Prompt::Buttons::YesNoCancel);
        QCOMPARE(m.defaultButton, 2);
        QCOMPARE(m.text,
            QStringLiteral("The study ") + s
                + QStringLiteral(
                    " was not properly closed the last time it was accessed.  \r\n"
                    "This may have been because of a program crash or other serious error. \r\n"
                    "The study may be usable or it may be damaged.\r\n"
                    "Would you like to revert to the saved copy, discarding any changes made in "
                    "the "
                    "last session?  \r\n\r\n"
                    "For further assistance, select 'Cancel' and contact Arbelon Systems for "
                    "help."));
        if (openedAs.isEmpty()) {
            QVERIFY(!opener->StudyOpen());
            QCOMPARE(TestEnvironment::readFile(s), studyBytes);
            QCOMPARE(TestEnvironment::readFile(backup), backupBytes);
            QCOMPARE(mru->Count(), 0);
            QCOMPARE(ProgramState::Current().userDataFolder, StartFolder);
            return;
        }
        QCOMPARE(openName(), openedAs);
        // A fresh backup of the study as it opens.
        QCOMPARE(DBUtils::GetStudyName(backup), openedAs);
        QCOMPARE(StudyBackup::KindOf(s), StudyBackup::Kind::Own);
        // The reverted study no longer says whose backup it was.
        opener->CloseStudy();
        QCOMPARE(
            StudyFixture::column(
                s, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name LIKE '%Backup%'")),
            QStringList {QStringLiteral("0")});
        QCOMPARE(filesInFolder(), QStringList {QStringLiteral("Crash.VXS")});
        QCOMPARE(mru->ITEM(1), s);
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

    // When the saved copy cannot take the study's place, both stay as they were, and so do
    // the crashed session's journals, which are moved aside first and put back. A journal
    // that cannot be put back is named in the message under both its names, as it is now.
    void revertThatFails_data()
    {
        QTest::addColumn<QStringList>("sideFiles");  // suffixes of the files SQLite left
        QTest::addColumn<QString>("failing");        // the rename that fails ("" the saved copy)
        QTest::addColumn<QStringList>("notPutBack"); // the journals that cannot go back
        QTest::newRow("the saved copy not renamed") << QStringList() << "" << QStringList();
        QTest::newRow("the journal put back") << QStringList {"-journal"} << "" << QStringList();
        QTest::newRow("the journal not put back")
            << QStringList {"-journal"} << "" << QStringList {"-journal"};
        QTest::newRow("the log not moved aside, the journal not put back")
            << QStringList {"-journal", "-wal"} << "-wal" << QStringList {"-journal"};
        QTest::newRow("two not put back")
            << QStringList {"-journal", "-wal", "-shm"} << "" << QStringList {"-journal", "-shm"};
    }
    void revertThatFails()
    {
        QFETCH(QStringList, sideFiles);
        QFETCH(QString, failing);
        QFETCH(QStringList, notPutBack);
        const QString s = study(QStringLiteral("Crash.VXS"), QStringLiteral("Current"));
        const QString backup = work.file(QStringLiteral("Crash.BSS"));
        QVERIFY(StudyBackup::Make(s));
        const QByteArray studyBytes = TestEnvironment::readFile(s);
        const QByteArray backupBytes = TestEnvironment::readFile(backup);
        // Zero bytes: no journal SQLite would roll back while the study is looked at. SQLite
        // removes a log (-wal, -shm) of a study not in that mode whenever it opens the study,
        // as the checks before the revert do: those are put beside it as the revert begins.
        const auto sideBytes
            = [](const QString& suffix) { return QByteArray(600, '\0') + suffix.toUtf8(); };
        if (sideFiles.contains(QStringLiteral("-journal")))
            QVERIFY(
                TestEnvironment::writeFile(s + QStringLiteral("-journal"), sideBytes("-journal")));
        bool planted = false; // the logs go beside the study at the first rename
        const QString failingFrom = failing.isEmpty() ? backup : s + failing;
        opener->setFileRenamer([&](const QString& from, const QString& to) {
            for (const QString& suffix : sideFiles)
                if (!planted && suffix != QLatin1String("-journal"))
                    TestEnvironment::writeFile(s + suffix, sideBytes(suffix));
            planted = true;
            if (from == failingFrom)
                return ENOSPC;
            for (const QString& suffix : notPutBack)
                if (to == s + suffix)
                    return EACCES;
            return std::rename(
                       QFile::encodeName(from).constData(), QFile::encodeName(to).constData())
                    == 0
                ? 0
                : errno;
        });
        prompts->answer(Prompt::Yes);

        opener->OpenTravenorSite(s, -1);

        QCOMPARE(prompts->titles(),
            (QStringList {
                QStringLiteral("Study Backup Detected"), QStringLiteral("Study Backup Detected")}));
        QVERIFY(!opener->StudyOpen());
        QCOMPARE(TestEnvironment::readFile(s), studyBytes);
        QCOMPARE(TestEnvironment::readFile(backup), backupBytes);
        QCOMPARE(mru->Count(), 0);
        // Each journal is where the message says, with its bytes.
        QStringList expectedFiles {QStringLiteral("Crash.BSS"), QStringLiteral("Crash.VXS")};
        QStringList stranded;
        const QStringList aside
            = QDir(work.path())
                  .entryList({QStringLiteral(".vxd-*")}, QDir::Files | QDir::Hidden, QDir::Name);
        QCOMPARE(aside.size(), notPutBack.size());
        for (const QString& suffix : sideFiles) {
            const QByteArray bytes = sideBytes(suffix);
            if (!notPutBack.contains(suffix)) {
                expectedFiles << QStringLiteral("Crash.VXS") + suffix;
                QCOMPARE(TestEnvironment::readFile(s + suffix), bytes);
                continue;
            }
            const QString name = aside.filter(suffix).value(0);
            QVERIFY2(name.endsWith(suffix), qPrintable(aside.join(' ')));
            expectedFiles << name;
            QCOMPARE(TestEnvironment::readFile(work.file(name)), bytes);
            stranded << QStringLiteral("%1 is now named %2 (Permission denied)")
                            .arg(s + suffix, work.file(name));
        }
        expectedFiles.sort();
        QStringList inFolder = filesInFolder();
        inFolder.sort();
        QCOMPARE(inFolder, expectedFiles);
        QString told = QStringLiteral("Both files have been left as they were.");
        if (stranded.size() == 1)
            told = QStringLiteral("The study and its saved copy have been left as they were, but "
                                  "a file SQLite keeps beside the study could not be given back "
                                  "its name:\r\n%1\r\nRename it back before the study is "
                                  "opened again, so that SQLite finds it.")
                       .arg(stranded.first());
        else if (stranded.size() > 1)
            told = QStringLiteral("The study and its saved copy have been left as they were, but "
                                  "files SQLite keeps beside the study could not be given back "
                                  "their names:\r\n%1\r\nRename them back before the study is "
                                  "opened again, so that SQLite finds them.")
                       .arg(stranded.join(QStringLiteral("\r\n")));
        QCOMPARE(prompts->shown.at(1).text,
            QStringLiteral("The study %1 could not be replaced by its saved copy %2:\r\n"
                           "Disk full\r\n%3")
                .arg(s, backup, told));
    }

    // A study that is a link is replaced where the link points, as every writer writes
    // through a link, with the journals SQLite keeps there; the link stays.
    void revertThroughALink()
    {
        const QString real = study(QStringLiteral("elsewhere/Crash.VXS"), QStringLiteral("Saved"));
        const QString s = work.file(QStringLiteral("Crash.VXS"));
        QVERIFY(QFile::link(real, s));
        QVERIFY(StudyBackup::Make(s));
        const QString current = study(QStringLiteral("new/Crash.VXS"), QStringLiteral("Current"));
        QVERIFY(QFile::remove(real));
        QVERIFY(QFile::rename(current, real));
        QVERIFY(
            TestEnvironment::writeFile(real + QStringLiteral("-journal"), QByteArray(600, '\0')));
        prompts->answer(Prompt::Yes);

        opener->OpenTravenorSite(s, -1);

        QCOMPARE(prompts->titles(), QStringList {QStringLiteral("Study Backup Detected")});
        QCOMPARE(openName(), QStringLiteral("Saved"));
        opener->CloseStudy();
        QCOMPARE(QFileInfo(s).symLinkTarget(), real);
        QCOMPARE(DBUtils::GetStudyName(real), QStringLiteral("Saved"));
        QCOMPARE(
            filesInFolder(QStringLiteral("elsewhere")), QStringList {QStringLiteral("Crash.VXS")});
    }

    // A backup that fails its checks never replaces the study.
    void damagedBackupIsNotUsed_data()
    {
        QTest::addColumn<QStringList>("damage"); // statements run on the backup
        QTest::addColumn<QString>("reason");
        QTest::newRow("a study table missing") << QStringList {QStringLiteral("DROP TABLE Edits")}
                                               << QStringLiteral("it has no table Edits");
        QTest::newRow("an index that disagrees with its table")
            << QStringList {QStringLiteral(
                                "INSERT INTO Drug (Name, AliasedTo, BatchID) VALUES ('A', 7, 0)"),
                   QStringLiteral("PRAGMA writable_schema=ON"),
                   QStringLiteral("UPDATE sqlite_master SET sql = 'CREATE INDEX \"Drug_idxName\" "
                                  "ON \"Drug\" (\"AliasedTo\")' WHERE name = 'Drug_idxName'")}
            << QStringLiteral("missing from index Drug_idxName");
    }
    void damagedBackupIsNotUsed()
    {
        QFETCH(QStringList, damage);
        QFETCH(QString, reason);
        const QString s = study(QStringLiteral("Crash.VXS"), QStringLiteral("Current"));
        const QString backup = work.file(QStringLiteral("Crash.BSS"));
        QVERIFY(StudyBackup::Make(s));
        StudyFixture::run(backup, damage);
        const QByteArray studyBytes = TestEnvironment::readFile(s);
        const QByteArray backupBytes = TestEnvironment::readFile(backup);
        prompts->answer(Prompt::Yes);

        opener->OpenTravenorSite(s, -1);

        QCOMPARE(prompts->titles(),
            (QStringList {
                QStringLiteral("Study Backup Detected"), QStringLiteral("Study Backup Detected")}));
        const QString text = prompts->shown.at(1).text;
        QVERIFY2(text.startsWith(QStringLiteral("The saved copy ") + backup
                     + QStringLiteral(" cannot replace the study ") + s),
            qPrintable(text));
        QVERIFY2(text.contains(reason), qPrintable(text));
        QVERIFY(!opener->StudyOpen());
        QCOMPARE(TestEnvironment::readFile(s), studyBytes);
        QCOMPARE(TestEnvironment::readFile(backup), backupBytes);
        QCOMPARE(mru->Count(), 0);
    }

    // A study a failing disk overwrote while it was open, beside its backup
    // that opens: the question says so, and whatever the answer (Return gives
    // the default one, Escape and the window's close Cancel), a copy that
    // opens remains.
    void backupOfAStudyThatDoesNotOpen_data()
    {
        QTest::addColumn<bool>("scripted"); // false: the default button answers
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("openedAs"); // "" when nothing opens
        QTest::newRow("Return") << false << 0 << "Saved";
        QTest::newRow("Yes reverts") << true << int(Prompt::Yes) << "Saved";
        QTest::newRow("No keeps both") << true << int(Prompt::No) << "";
        QTest::newRow("Cancel keeps both") << true << int(Prompt::Cancel) << "";
    }
    void backupOfAStudyThatDoesNotOpen()
    {
        QFETCH(bool, scripted);
        QFETCH(int, answer);
        QFETCH(QString, openedAs);
        const QString s = study(QStringLiteral("Crash.VXS"), QStringLiteral("Saved"));
        const QString backup = work.file(QStringLiteral("Crash.BSS"));
        QVERIFY(StudyBackup::Make(s));
        QFile damaged(s);
        QVERIFY(damaged.open(QIODevice::ReadWrite));
        QCOMPARE(damaged.write(QByteArray(100, 'x')), 100);
        damaged.close();
        const QByteArray backupBytes = TestEnvironment::readFile(backup);
        if (scripted)
            prompts->answer(Prompt::Answer(answer));

        opener->OpenTravenorSite(s, -1);

        const Prompt::Message& m = prompts->shown.first();
        QCOMPARE(m.title, QStringLiteral("Study Backup Detected"));
        QCOMPARE(m.defaultButton, 1);
        QVERIFY2(m.text.endsWith(QStringLiteral(
                     "help.\r\n\r\nThe study cannot be opened as it is:\r\n"
                     "Crash.VXS is not a study: file is not a database\r\n"
                     "Its saved copy %1 can. Yes puts the saved copy in the study's place; No "
                     "and Cancel keep both files as they are.")
                                     .arg(backup)),
            qPrintable(m.text));
        if (!openedAs.isEmpty()) {
            QCOMPARE(prompts->shown.size(), 1);
            QCOMPARE(openName(), openedAs);
            QCOMPARE(StudyBackup::OwnBackupOf(s), backup);
            return;
        }
        QVERIFY(!opener->StudyOpen());
        QCOMPARE(TestEnvironment::readFile(backup), backupBytes);
        QCOMPARE(StudyBackup::OwnBackupOf(s), backup);
        QCOMPARE(mru->Count(), 0);
        if (answer == Prompt::Cancel) {
            QCOMPARE(prompts->shown.size(), 1);
            return;
        }
        QCOMPARE(prompts->titles(),
            (QStringList {
                QStringLiteral("Study Backup Detected"), QStringLiteral("Database Error")}));
        QCOMPARE(prompts->shown.at(1).text,
            QStringLiteral("The study file %1 could not be opened:\r\nCrash.VXS is not a study: "
                           "file is not a database\r\nIts saved copy %2 has been kept.")
                .arg(s, backup));
        // Opened again, the copy is still offered.
        prompts->shown.clear();
        prompts->answer(Prompt::Yes);
        opener->OpenTravenorSite(s, -1);
        QCOMPARE(openName(), QStringLiteral("Saved"));
    }

    // Studies that differ only in their extension share the backup name; each
    // keeps to its own backup.
    void foreignBackupIsLeftAlone_data()
    {
        QTest::addColumn<bool>("siblingBackup"); // else a file that is no backup
        QTest::newRow("another study's backup") << true;
        QTest::newRow("a file that is no backup") << false;
    }
    void foreignBackupIsLeftAlone()
    {
        QFETCH(bool, siblingBackup);
        const QString s = study(QStringLiteral("Trial.VXS"), QStringLiteral("Trial"));
        const QString sibling = study(QStringLiteral("Trial.v2"), QStringLiteral("Sibling"));
        const QString backup = work.file(QStringLiteral("Trial.BSS"));
        if (siblingBackup)
            QVERIFY(StudyBackup::Make(sibling));
        else
            QVERIFY(TestEnvironment::writeFile(backup, "notes"));
        const QByteArray backupBytes = TestEnvironment::readFile(backup);

        // Another study's backup is told of once; a file that is no backup is
        // not. Neither keeps this study from a backup of its own.
        for (int opening = 1; opening <= 2; ++opening) {
            opener->OpenTravenorSite(s, -1);
            QCOMPARE(openName(), QStringLiteral("Trial"));
            if (siblingBackup && opening == 1) {
                QCOMPARE(prompts->titles(), QStringList {QStringLiteral("Study Backup Detected")});
                QCOMPARE(prompts->shown[0].icon, Prompt::Icon::Information);
                QCOMPARE(prompts->shown[0].text,
                    QStringLiteral("The file %1 beside the study %2 is the backup of the study "
                                   "%3 and is left as it is.\r\n\r\nThis study's own backup is "
                                   "kept in %4.")
                        .arg(backup, s, QFileInfo(sibling).canonicalFilePath(),
                            work.file(QStringLiteral("Trial.VXS.BSS"))));
            } else {
                QCOMPARE(prompts->titles(), QStringList());
            }
            prompts->shown.clear();
            QCOMPARE(StudyBackup::OwnBackupOf(s), work.file(QStringLiteral("Trial.VXS.BSS")));
            QCOMPARE(DBUtils::GetStudyName(StudyBackup::OwnBackupOf(s)), QStringLiteral("Trial"));
            QCOMPARE(TestEnvironment::readFile(backup), backupBytes);
            opener->CloseStudy();
            QCOMPARE(TestEnvironment::readFile(backup), backupBytes);
            QVERIFY(!QFileInfo::exists(work.file(QStringLiteral("Trial.VXS.BSS"))));
        }

        if (!siblingBackup)
            return;
        // The sibling still finds its own backup.
        prompts->answer(Prompt::Yes);
        opener->OpenTravenorSite(sibling, -1);
        QCOMPARE(prompts->titles(), QStringList {QStringLiteral("Study Backup Detected")});
        QCOMPARE(openName(), QStringLiteral("Sibling"));
    }

    // A study that crashed and was then moved or copied with its folder still
    // finds its backup, by the study's identity; the question is asked and the
    // study is protected by a new backup afterwards.
    void crashedStudyMovedOrCopied_data()
    {
        QTest::addColumn<bool>("copied"); // else moved
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("openedAs");
        QTest::newRow("moved, No keeps the study") << false << int(Prompt::No) << "Current";
        QTest::newRow("moved, Yes reverts") << false << int(Prompt::Yes) << "Saved";
        QTest::newRow("copied, No keeps the study") << true << int(Prompt::No) << "Current";
        QTest::newRow("copied, Yes reverts") << true << int(Prompt::Yes) << "Saved";
    }
    void crashedStudyMovedOrCopied()
    {
        QFETCH(bool, copied);
        QFETCH(int, answer);
        QFETCH(QString, openedAs);
        // The backup taken at opening, then a change the crashed session made.
        const QString first = study(QStringLiteral("before/Crash.VXS"), QStringLiteral("Saved"));
        QVERIFY(StudyBackup::Make(first));
        StudyFixture::run(first,
            {QStringLiteral("UPDATE INISettings SET Value = 'Current' WHERE Section = 'Study' AND "
                            "Tag = 'Name'")});
        const QString s = work.file(QStringLiteral("after/Crash.VXS"));
        const QString backup = work.file(QStringLiteral("after/Crash.BSS"));
        if (copied) {
            QVERIFY(QDir().mkpath(work.file(QStringLiteral("after"))));
            QVERIFY(QFile::copy(first, s));
            QVERIFY(QFile::copy(work.file(QStringLiteral("before/Crash.BSS")), backup));
        } else {
            QVERIFY(QDir().rename(
                work.file(QStringLiteral("before")), work.file(QStringLiteral("after"))));
        }
        QCOMPARE(StudyBackup::KindOf(s), StudyBackup::Kind::Own);
        prompts->answer(Prompt::Answer(answer));

        opener->OpenTravenorSite(s, -1);

        QCOMPARE(prompts->titles(), QStringList {QStringLiteral("Study Backup Detected")});
        QCOMPARE(openName(), openedAs);
        // Protected again: a fresh backup of the study as it opened.
        QCOMPARE(StudyBackup::OwnBackupOf(s), backup);
        QCOMPARE(DBUtils::GetStudyName(backup), openedAs);
        opener->CloseStudy();
        QCOMPARE(filesInFolder(QStringLiteral("after")), QStringList {QStringLiteral("Crash.VXS")});
        if (copied) // the original keeps its own backup
            QCOMPARE(StudyBackup::KindOf(first), StudyBackup::Kind::Own);
    }

    // The backup is made however long the study's name is.
    void backupOfALongName_data()
    {
        QTest::addColumn<int>("baseLength"); // the name without ".VXS"
        QTest::newRow("short name") << 5;
        QTest::newRow("name near the file system's limit") << 240;
    }
    void backupOfALongName()
    {
        QFETCH(int, baseLength);
        const QString base(baseLength, QLatin1Char('s'));
        const QString s = study(base + QStringLiteral(".VXS"), QStringLiteral("Long"));
        opener->OpenTravenorSite(s, -1);
        QCOMPARE(openName(), QStringLiteral("Long"));
        QCOMPARE(StudyBackup::KindOf(s), StudyBackup::Kind::Own);
        QCOMPARE(filesInFolder(),
            (QStringList {base + QStringLiteral(".BSS"), base + QStringLiteral(".VXS")}));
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

    // Something that is no regular file where the study or a file beside it is expected (a
    // FIFO, on which SQLite would wait for good; a link to a device; a folder) is told at
    // once. Where the study or SQLite's journal should be, the study is not opened; where
    // the backup should be, the study opens with its backup beside it under the other name.
    void noFileWhereOneIsExpected_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("kind");
        const QList<std::pair<QByteArray, NotAFile::Kind>> kinds {{"FIFO", NotAFile::Kind::Fifo},
            {"device", NotAFile::Kind::DeviceLink}, {"folder", NotAFile::Kind::Folder}};
        for (const QByteArray name : {"Trial.VXS", "Trial.VXS-journal", "Trial.BSS"})
            for (const auto& [caption, kind] : kinds)
                QTest::newRow((name + ", " + caption).constData())
                    << QString::fromLatin1(name) << int(kind);
    }
    void noFileWhereOneIsExpected()
    {
        QFETCH(QString, name);
        QFETCH(int, kind);
        const QString s = work.file(QStringLiteral("Trial.VXS"));
        if (name == QLatin1String("Trial.VXS"))
            QVERIFY(NotAFile::Make(NotAFile::Kind(kind), s));
        else {
            study(QStringLiteral("Trial.VXS"), QStringLiteral("Trial"));
            QVERIFY(NotAFile::Make(NotAFile::Kind(kind), work.file(name)));
        }
        const QByteArray before = NotAFile::State(work.file(name));

        FifoWatchdog watchdog(work.file(name));
        opener->OpenTravenorSite(s, -1);
        QVERIFY2(watchdog.finished(), "the opening waited on the FIFO");

        QCOMPARE(prompts->shown.size(), 1);
        const Prompt::Message& told = prompts->shown.first();
        QCOMPARE(NotAFile::State(work.file(name)), before);
        if (name == QLatin1String("Trial.BSS")) {
            QCOMPARE(told.title, QStringLiteral("Study Backup Detected"));
            QCOMPARE(told.text,
                QStringLiteral("The file %1 beside the study %2 is not a regular file and is "
                               "left as it is.\r\n\r\nThis study's own backup is kept in %3.")
                    .arg(work.file(name), s, work.file(QStringLiteral("Trial.VXS.BSS"))));
            QCOMPARE(openName(), QStringLiteral("Trial"));
            QCOMPARE(StudyBackup::OwnBackupOf(s), work.file(QStringLiteral("Trial.VXS.BSS")));
            opener->CloseStudy();
            QCOMPARE(NotAFile::State(work.file(name)), before);
            return;
        }
        QCOMPARE(told.title, QStringLiteral("Database Error"));
        QCOMPARE(told.text,
            name == QLatin1String("Trial.VXS")
                ? QStringLiteral("The study file %1 could not be opened: it is not a regular file.")
                      .arg(s)
                : QStringLiteral("The study file %1 could not be opened: the file %2 beside it is "
                                 "not a regular file.")
                      .arg(s, work.file(name)));
        QVERIFY(!opener->StudyOpen());
        QCOMPARE(mru->Count(), 0);
    }

    // Real processes killed inside a transaction: one crash, the study kept; a
    // second crash, the study reverted to its backup. The study opens whole, as
    // it was before either transaction.
    void crashKeepCrashRevert()
    {
        const QString s = study(QStringLiteral("Torn.VXS"), QStringLiteral("Torn"));
        StudyFixture::run(s,
            {QStringLiteral(
                "INSERT INTO Drug (Name, AliasedTo, BatchID) VALUES ('Aspirin', 0, 0)")});
        const auto crash = [&](const QByteArray& expectedQuestions) {
            QProcess child;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QString::fromLatin1(TearVariable), s);
            child.setProcessEnvironment(env);
            child.start(QCoreApplication::applicationFilePath(), {});
            QVERIFY(child.waitForStarted());
            QCOMPARE(lineFrom(child), QByteArray("asked:") + expectedQuestions);
            QCOMPARE(lineFrom(child), QByteArray("torn"));
            child.kill();
            QVERIFY(child.waitForFinished());
            QVERIFY(QFileInfo(s + QStringLiteral("-journal")).size() > 0);
            QCOMPARE(StudyBackup::KindOf(s), StudyBackup::Kind::Own);
        };
        crash("");
        crash("Study Backup Detected"); // answered No: the study is kept
        prompts->answer(Prompt::Yes);

        opener->OpenTravenorSite(s, -1);

        QCOMPARE(prompts->titles(), QStringList {QStringLiteral("Study Backup Detected")});
        QCOMPARE(openName(), QStringLiteral("Torn"));
        opener->CloseStudy();
        QCOMPARE(StudyFixture::column(s, QStringLiteral("PRAGMA integrity_check")),
            QStringList {QStringLiteral("ok")});
        QCOMPARE(StudyFixture::column(s, QStringLiteral("SELECT Name FROM Drug")),
            QStringList {QStringLiteral("Aspirin")});
        QCOMPARE(StudyFixture::column(s,
                     QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'Scratch'")),
            QStringList {QStringLiteral("0")});
    }

    // A file that is not a study is refused with the reason; nothing changes.
    // With a study open here, it is not handed to a new process either.
    void notAStudy_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("studyOpenHere");
        for (const bool openHere : {false, true}) {
            const char* const where = openHere ? ", a study open here" : "";
            QTest::addRow("text file%s", where)
                << QByteArray("Drug,AE,Date\r\nA,B,2010-01-01\r\n") << openHere;
            QTest::addRow("empty file%s", where) << QByteArray() << openHere;
            QTest::addRow("database without the study tables%s", where)
                << QByteArray("SQLITE") << openHere;
        }
    }
    void notAStudy()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, studyOpenHere);
        const QString first = study(QStringLiteral("open/First.VXS"), QStringLiteral("First"));
        if (studyOpenHere)
            opener->OpenTravenorSite(first, -1);
        const QStringList listBefore = mru->NewEnum();
        const QString folderBefore = ProgramState::Current().userDataFolder;
        const QString file = work.file(QStringLiteral("Other.VXS"));
        if (content == "SQLITE") {
            QSqlDatabase db = StudySql::Create(file);
            StudySql::Run(db, QStringLiteral("CREATE TABLE Drug (ID INTEGER PRIMARY KEY)"));
            StudySql::Close(db);
        } else
            QVERIFY(TestEnvironment::writeFile(file, content));
        QSignalSpy changed(opener.get(), &StudyOpener::studyChanged);

        opener->OpenTravenorSite(file, -1);

        QCOMPARE(prompts->titles(), QStringList {QStringLiteral("Database Error")});
        QVERIFY(prompts->shown.first().text.startsWith(QStringLiteral("The study file ") + file
            + QStringLiteral(" could not be opened:\r\n")));
        QCOMPARE(opener->StudyOpen(), studyOpenHere);
        QVERIFY(started.isEmpty());
        QCOMPARE(changed.count(), 0);
        QCOMPARE(mru->NewEnum(), listBefore);
        QCOMPARE(ProgramState::Current().userDataFolder, folderBefore);
        QCOMPARE(filesInFolder(), QStringList {QStringLiteral("Other.VXS")});
    }

    void backupRule_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<double>("free");
        QTest::addColumn<bool>("copied");
        QTest::newRow("ample space") << qint64(9999999) << 20000000.0 << true;
        QTest::newRow("just above one and a half") << qint64(1000) << 1501.0 << true;
        QTest::newRow("exactly one and a half") << qint64(1000) << 1500.0 << false;
        QTest::newRow("too little space") << qint64(9999999) << 14000000.0 << false;
        QTest::newRow("size at the limit") << qint64(10000000) << 1e12 << false;
        QTest::newRow("space unknown") << qint64(9999999) << -1.0 << true;
        QTest::newRow("space unknown, size at the limit") << qint64(10000000) << -1.0 << false;
    }
    void backupRule()
    {
        QFETCH(qint64, size);
        QFETCH(double, free);
        QFETCH(bool, copied);
        QCOMPARE(StudyOpener::BackupWanted(size, free), copied);
    }

    void newStudy_data()
    {
        QTest::addColumn<bool>("studyOpen");
        QTest::addColumn<bool>("created");
        QTest::newRow("none open, created") << false << true;
        QTest::newRow("none open, cancelled") << false << false;
        QTest::newRow("one open, created") << true << true;
        QTest::newRow("one open, cancelled") << true << false;
    }
    void newStudy()
    {
        QFETCH(bool, studyOpen);
        QFETCH(bool, created);
        const QString first = study(QStringLiteral("open/First.VXS"), QStringLiteral("First"));
        if (studyOpen)
            opener->OpenTravenorSite(first, -1);
        const QString fresh = work.file(QStringLiteral("new/Fresh.VXS"));
        QVERIFY(QDir().mkpath(work.file(QStringLiteral("new"))));
        prompts->chooseFile(fresh);
        clsDBWrapper::setDetailsDialog([created](const clsDBWrapper::StudyDetails&, HelpTopic) {
            return created ? std::optional(clsDBWrapper::StudyDetails {
                       QStringLiteral("Fresh study"), QString(), QString()})
                           : std::nullopt;
        });
        const QString folderBefore = ProgramState::Current().userDataFolder;
        QSignalSpy changed(opener.get(), &StudyOpener::studyChanged);

        opener->mnuNewTravenorSite_Click();

        QVERIFY(prompts->shown.isEmpty());
        QCOMPARE(QFileInfo::exists(fresh), created);
        // A study created here has its runs beside it.
        QCOMPARE(ProgramState::Current().userDataFolder,
            created && !studyOpen ? work.file(QStringLiteral("new/")) : folderBefore);
        if (studyOpen) {
            QCOMPARE(openName(), QStringLiteral("First"));
            QCOMPARE(started,
                created ? QList<QStringList> {QStringList {fresh}} : QList<QStringList> {});
            QCOMPARE(changed.count(), 0);
            if (created) // closed again, so the new process can take it
                QVERIFY(!StudyLock::heldByAnyone(fresh));
            return;
        }
        QCOMPARE(opener->StudyOpen(), created);
        QCOMPARE(changed.count(), created ? 1 : 0);
        QCOMPARE(mru->NewEnum(), created ? QStringList {fresh} : QStringList {});
        if (created) {
            QCOMPARE(openName(), QStringLiteral("Fresh study"));
            QCOMPARE(
                filesInFolder(QStringLiteral("new")), QStringList {QStringLiteral("Fresh.VXS")});
            QVERIFY(OpenStudyServer::askToRaise(fresh));
        }
    }

    // A new study chosen as a link to a study elsewhere replaces that study, where the link
    // points, as every writer writes through a link: the link stays, and nothing is left of
    // the building in either folder.
    void newStudyThroughALink()
    {
        const QString old = study(QStringLiteral("elsewhere/Old.VXS"), QStringLiteral("Old"));
        const QString fresh = work.file(QStringLiteral("new/Fresh.VXS"));
        QVERIFY(QDir().mkpath(work.file(QStringLiteral("new"))));
        QVERIFY(QFile::link(old, fresh));
        prompts->answer(Prompt::Yes); // overwrite the existing file
        prompts->chooseFile(fresh);
        clsDBWrapper::setDetailsDialog([](const clsDBWrapper::StudyDetails&, HelpTopic) {
            return std::optional(
                clsDBWrapper::StudyDetails {QStringLiteral("Fresh study"), QString(), QString()});
        });

        opener->mnuNewTravenorSite_Click();

        QCOMPARE(opener->StudyOpen(), true);
        QCOMPARE(openName(), QStringLiteral("Fresh study"));
        QCOMPARE(QFileInfo(fresh).symLinkTarget(), old);
        QCOMPARE(filesInFolder(QStringLiteral("new")), QStringList {QStringLiteral("Fresh.VXS")});
        QCOMPARE(
            filesInFolder(QStringLiteral("elsewhere")), QStringList {QStringLiteral("Old.VXS")});
    }

    // A new study where none can be made says why in the user's words: a folder that takes no
    // new file (not the name of the file the study is built in, nor SQLite's words), or a
    // chosen name that is no regular file, which is left as it was.
    void newStudyThatCannotBeMade_data()
    {
        QTest::addColumn<int>("error"); // the folder's, 0 for none
        QTest::addColumn<QString>("reason");
        QTest::newRow("folder not writable")
            << int(EACCES) << "The folder %1 cannot be written: Permission denied.";
        QTest::newRow("read-only disk")
            << int(EROFS)
            << "The folder %1 cannot be written: Path/File access error (the disk is read-only).";
    }
    void newStudyThatCannotBeMade()
    {
        QFETCH(int, error);
        QFETCH(QString, reason);
        const QString fresh = work.file(QStringLiteral("new/Fresh.VXS"));
        QVERIFY(QDir().mkpath(work.file(QStringLiteral("new"))));
        const QByteArray before = NotAFile::State(fresh);
        FileUtils::SetFileLayerHook([error](const QString& operation, const QString&) {
            return operation == QLatin1String("create") ? error : 0;
        });
        prompts->chooseFile(fresh);
        clsDBWrapper::setDetailsDialog([](const clsDBWrapper::StudyDetails&, HelpTopic) {
            return std::optional(
                clsDBWrapper::StudyDetails {QStringLiteral("Fresh study"), QString(), QString()});
        });

        opener->mnuNewTravenorSite_Click();
        FileUtils::SetFileLayerHook({});

        QCOMPARE(prompts->titles(), QStringList {QStringLiteral("Database Error")});
        QCOMPARE(prompts->shown.last().text,
            QStringLiteral("The new study could not be created:\r\n")
                + reason.replace(QStringLiteral("%1"), work.file(QStringLiteral("new"))));
        QVERIFY(!opener->StudyOpen());
        QCOMPARE(NotAFile::State(fresh), before);
        // No study was begun beside it.
        QCOMPARE(QDir(work.file(QStringLiteral("new")))
                     .entryList({QStringLiteral("*.new")}, QDir::Files | QDir::Hidden),
            QStringList());
    }

    // Something that is no regular file at the chosen name is refused as it is
    // chosen: never offered for deleting, no study details asked for, and the
    // dialog back for another name.
    void newStudyOntoWhatIsNoFile_data() { NotAFile::AddRows(); }
    void newStudyOntoWhatIsNoFile()
    {
        QFETCH(int, kind);
        const QString fresh = work.file(QStringLiteral("new/Fresh.VXS"));
        QVERIFY(QDir().mkpath(work.file(QStringLiteral("new"))));
        QVERIFY(NotAFile::Make(NotAFile::Kind(kind), fresh));
        const QByteArray before = NotAFile::State(fresh);
        prompts->chooseFile(fresh);
        bool detailsAsked = false;
        clsDBWrapper::setDetailsDialog(
            [&detailsAsked](const clsDBWrapper::StudyDetails&, HelpTopic) {
                detailsAsked = true;
                return std::optional(clsDBWrapper::StudyDetails {
                    QStringLiteral("Fresh study"), QString(), QString()});
            });

        opener->mnuNewTravenorSite_Click();

        QCOMPARE(prompts->titles(), QStringList {QStringLiteral("New Vigitrax Study")});
        QCOMPARE(prompts->shown.first().text,
            QStringLiteral("The file %1 cannot be replaced: it is not a regular file.\r\n"
                           "Please choose another name.")
                .arg(fresh));
        QVERIFY(!detailsAsked);
        QCOMPARE(prompts->fileRequests.size(), 2);
        QCOMPARE(prompts->fileRequests.last().fileName, QStringLiteral("Fresh.VXS"));
        QVERIFY(!opener->StudyOpen());
        QCOMPARE(NotAFile::State(fresh), before);
    }

    void recentEntryOpens()
    {
        const QString a = study(QStringLiteral("A.VXS"), QStringLiteral("Study A"));
        const QString b = study(QStringLiteral("B.VXS"), QStringLiteral("Study B"));
        mru->Add(a, true);
        mru->Add(b, true);
        opener->mnuMRU_Click(1); // the second menu entry
        QCOMPARE(openName(), QStringLiteral("Study B"));
        QCOMPARE(mru->NewEnum(), (QStringList {b, a}));
    }

    // The Open dialog: the chosen file opens; with a study open, that study keeps
    // the folder just chosen.
    void openDialog()
    {
        const QString a = study(QStringLiteral("a/A.VXS"), QStringLiteral("Study A"));
        const QString b = study(QStringLiteral("b/B.VXS"), QStringLiteral("Study B"));
        prompts->chooseFile(a);
        opener->mnuOpenTravenorSite_Click();
        QCOMPARE(openName(), QStringLiteral("Study A"));
        QCOMPARE(prompts->fileRequests.first().title, QStringLiteral("Open Vigitrax Study"));
        QCOMPARE(prompts->fileRequests.first().filter,
            QStringLiteral("Vigitrax Studies (*.VXS);;All Files (*.*)"));

        prompts->chooseFile(b);
        opener->mnuOpenTravenorSite_Click();
        QCOMPARE(started, QList<QStringList> {QStringList {b}});
        QVariantList values;
        wrapper->clsMyDB()->ReadINISetting(FileUtils::FileSection, FileUtils::FileOpenDirKey,
            QStringLiteral("none"), QString(), values, 1, INISettings::TypeWholeText, 1);
        QCOMPARE(values.value(0).toString(), work.file(QStringLiteral("b/")));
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

    void restoreFileOpenDir_data()
    {
        QTest::addColumn<bool>("fromStudy");
        QTest::addColumn<QString>(
            "folder"); // "FILES" a folder with a file, "EMPTY" one without, else as given
        QTest::addColumn<bool>("carried");
        QTest::newRow("study to program, folder with files") << true << "FILES" << true;
        QTest::newRow("study to program, empty folder") << true << "EMPTY" << false;
        QTest::newRow("study to program, missing folder") << true << "/no/such/folder/" << false;
        QTest::newRow("program to study, folder with files") << false << "FILES" << true;
        QTest::newRow("program to study, empty folder") << false << "EMPTY" << false;
    }
    void restoreFileOpenDir()
    {
        QFETCH(bool, fromStudy);
        QFETCH(QString, folder);
        QFETCH(bool, carried);
        QVERIFY(QDir().mkpath(work.file(QStringLiteral("files"))));
        QVERIFY(QDir().mkpath(work.file(QStringLiteral("empty"))));
        QVERIFY(TestEnvironment::writeFile(work.file(QStringLiteral("files/x.txt")), "x"));
        if (folder == QLatin1String("FILES"))
            folder = work.file(QStringLiteral("files/"));
        else if (folder == QLatin1String("EMPTY"))
            folder = work.file(QStringLiteral("empty/"));

        opener->RestoreFileOpenDir(true); // no study open: nothing happens
        const QString s = study(QStringLiteral("S.VXS"), QStringLiteral("S"));
        opener->OpenTravenorSite(s, -1);
        clsDB32API* db = wrapper->clsMyDB();
        const auto program = [] {
            return INISettings::ReadINIValue(FileUtils::FileSection, FileUtils::FileOpenDirKey,
                QStringLiteral("none"), INISettings::TypeWholeText, QString(),
                INISettings::UseStore)
                .toString();
        };
        const auto inStudy = [db] {
            QVariantList values;
            db->ReadINISetting(FileUtils::FileSection, FileUtils::FileOpenDirKey,
                QStringLiteral("none"), QString(), values, 1, INISettings::TypeWholeText, 1);
            return values.value(0).toString();
        };
        if (fromStudy)
            db->SaveINISetting(
                FileUtils::FileSection, FileUtils::FileOpenDirKey, folder, QString(), 1);
        else
            INISettings::SaveINISetting(FileUtils::FileSection, FileUtils::FileOpenDirKey, folder,
                QString(), INISettings::UseStore);

        opener->RestoreFileOpenDir(fromStudy);
        if (fromStudy)
            QCOMPARE(program(), carried ? folder : QStringLiteral("none"));
        else
            QCOMPARE(inStudy(), carried ? folder : QStringLiteral("none"));
    }
};

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsSet(HoldVariable))
        return holdStudy(argc, argv);
    if (qEnvironmentVariableIsSet(TearVariable))
        return tearStudy(argc, argv);
    if (qEnvironmentVariableIsSet(LaunchVariable))
        return launchAgain(argc, argv);
    QCoreApplication app(argc, argv);
    tst_StudyOpener test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_StudyOpener.moc"
