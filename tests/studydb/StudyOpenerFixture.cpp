// StudyOpenerFixture: the opener tests' frame and helper processes.
#include "StudyOpenerFixture.h"

#include "StudyFixture.h"
#include "TestEnvironment.h"
#include "app/HelpTopic.h"
#include "app/ProgramState.h"
#include "app/clsMRU.h"
#include "platform/ScriptedPrompts.h"
#include "studydb/StudyOpener.h"
#include "studydb/StudySql.h"
#include "studydb/clsDB32API.h"
#include "studydb/clsDBWrapper.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QTest>
#include <QTimer>
#include <QUuid>

#include <unistd.h>

namespace StudyOpenerFixture {

const QString StartFolder = QStringLiteral("/start/folder/");
const char HoldVariable[] = "VIGITRAX_TEST_HOLD";
const char TearVariable[] = "VIGITRAX_TEST_TEAR";
const char LaunchVariable[] = "VIGITRAX_TEST_LAUNCH";

namespace {

// This test program started again as another process of the program: it opens
// the study named in VIGITRAX_TEST_HOLD, says "open", says "raised" whenever
// asked to come forward, and closes the study when its input ends.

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

} // namespace

bool RunHelper(int argc, char** argv, int* exitCode)
{
    if (qEnvironmentVariableIsSet(HoldVariable))
        *exitCode = holdStudy(argc, argv);
    else if (qEnvironmentVariableIsSet(TearVariable))
        *exitCode = tearStudy(argc, argv);
    else if (qEnvironmentVariableIsSet(LaunchVariable))
        *exitCode = launchAgain(argc, argv);
    else
        return false;
    return true;
}

void addFiftyRecords(const QString& file)
{
    StudyFixture::run(file,
        {QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 50) "
            "INSERT INTO Report (DrugID, AEID, SampleDateID, OrgDrugID, OrgAEID, Count, AtRisk, "
            "OrgCount, OrgAtRisk, FilePosition, BatchID) "
            "SELECT 1, 1, 1, 1, 1, i, 100, '', '', 0, 0 FROM n")});
}

void mergeFifty(clsDB32API& study)
{
    qint32 unused = 0;
    QVERIFY(study.StartBatchAdd(unused));
    const qint32 batch = study.NextEditLogRecord(QStringLiteral("Merged File"), QString(), 3);
    for (int i = 1; i <= 50; ++i)
        study.AddBatchSample(QDate(2001, 1, i % 28 + 1), QStringLiteral("Rash"),
            QStringLiteral("Aspirin"), i, 100, QStringLiteral("100"), QString::number(i), 0, batch);
    study.EndBatchAdd(true);
}

QByteArray lineFrom(QProcess& process)
{
    while (!process.canReadLine())
        if (!process.waitForReadyRead(10000))
            return QByteArray();
    return process.readLine().trimmed();
}

LaunchDuringQuestion::LaunchDuringQuestion(ScriptedPrompts& script, const QString& study)
    : script(script), study(study)
{
    Prompt::setBackend(this);
}

LaunchDuringQuestion::~LaunchDuringQuestion()
{
    Prompt::setBackend(&script);
}

Prompt::Answer LaunchDuringQuestion::message(const Prompt::Message& m)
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

Prompt::FileChoice LaunchDuringQuestion::file(const Prompt::FileRequest& r)
{
    return script.file(r);
}

Prompt::ColourChoice LaunchDuringQuestion::colour(const QString& t, const QColor& c)
{
    return script.colour(t, c);
}

Prompt::FontChoice LaunchDuringQuestion::font(const QString& t, const QFont& f)
{
    return script.font(t, f);
}

TestCase::TestCase() = default;
TestCase::~TestCase() = default;

QString TestCase::study(const QString& file, const QString& name)
{
    const QString p = work.file(file);
    QDir().mkpath(QFileInfo(p).path());
    StudyFixture::makeStudy(p, name);
    return p;
}

void TestCase::newStudy(const QString& path, const QString& name)
{
    prompts->chooseFile(path);
    clsDBWrapper::setDetailsDialog([name](const clsDBWrapper::StudyDetails&, HelpTopic) {
        return std::optional(clsDBWrapper::StudyDetails {name, QString(), QString()});
    });
    opener->mnuNewTravenorSite_Click();
}

QStringList TestCase::filesInFolder(const QString& sub) const
{
    return QDir(work.file(sub)).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

QStringList TestCase::storedRecentList() const
{
    clsMRU reread;
    return reread.NewEnum();
}

QString TestCase::openName() const
{
    return wrapper->clsMyDB() ? wrapper->clsMyDB()->Site().Name : QString();
}

void TestCase::initTestCase()
{
    TestEnvironment::init();
}

void TestCase::init()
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

void TestCase::cleanup()
{
    opener.reset();
    wrapper.reset();
    mru.reset();
    prompts.reset();
    clsDBWrapper::setDetailsDialog({});
}

} // namespace StudyOpenerFixture
