// tst_AnalysisRun: whole analysis runs on small studies, first with stand-in
// engines that leave chosen outputs, then through the real engine libraries.
#include "NotAFile.h"
#include "ReportRuns.h"
#include "SmallDisk.h"
#include "StudyFixture.h"
#include "TestEnvironment.h"
#include "analysis/AnalysisError.h"
#include "analysis/AnalysisRun.h"
#include "analysis/EngineLibrary.h"
#include "analysis/ResultFiles.h"
#include "analysis/TimeWindowEditor.h"
#include "app/FileUtils.h"
#include "app/ProgramState.h"
#include "app/ResultOwner.h"
#include "app/TypeConvUtils.h"
#include "engines/common/EngineInputs.h"
#include "engines/common/FixedColumns.h"
#include "import/clsMergeFormat.h"
#include "platform/FileErrors.h"
#include "platform/ScriptedPrompts.h"
#include "results/graphs/GraphIndex.h"
#include "results/graphs/GraphIndexFile.h"
#include "results/tables/ResultTableDatabase.h"
#include "results/tables/ResultTableModel.h"
#include "studydb/clsDB32API.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <QSysInfo>

#include <cerrno>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QByteArray Lines(const QByteArrayList& lines)
{
    return lines.join("\r\n") + "\r\n";
}

// A table file as an engine leaves it (no stamp yet).
QByteArray EngineTable(bool closed)
{
    QByteArrayList lines {
        " 1", "Table A", " 2", "lr", " 1", "Name", "Mark", " 0", "Rash & 1.5 \\\\"};
    if (closed)
        lines << "+";
    return Lines(lines);
}

// A graph file of one record as an engine leaves it.
QByteArray EngineGraph()
{
    return Lines({" 1", "RASH", "FOR DRUG ASPIRIN", " 1", " DETECT ", " AE Rate/1000", " 1",
        "      1.00", " 1", " 2020     ", "          ", " 1", "    2020.250000       0.500000   1",
        "    2020.250000       0.500000   5", " 1", "    2020.000000       0.500000",
        "    2020.250000       0.500000"});
}

const QStringList AllInputs = {"options.set", "pcode.in", "data.in", "up.sit", "down.sit",
    "time3.sit", "limits.in", "well.sit", "time.sit"};

} // namespace

class tst_AnalysisRun : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { TestEnvironment::init(); }
    void init();
    void cleanup();

    void asksBeforeRunningOverAMarker_data();
    void asksBeforeRunningOverAMarker();
    void asksOnlyWhileARunGoesOn_data();
    void asksOnlyWhileARunGoesOn();
    void killedRunsFoldersGoAtOpening_data();
    void killedRunsFoldersGoAtOpening();
    void refusesMissingSelections_data();
    void refusesMissingSelections();
    void reportsEngineOutcomes_data();
    void reportsEngineOutcomes();
    void replacesOnlyItsOwnKindsOutputs_data();
    void replacesOnlyItsOwnKindsOutputs();
    void aFailedRunWaitsForTheTablesAsAStep();
    void stopsWhenAnOldInputCannotBeDeleted();
    void aFailedRunLeavesTheEarlierResults_data();
    void aFailedRunLeavesTheEarlierResults();
    void resultsStoppedMidwayAreToldApart_data();
    void resultsStoppedMidwayAreToldApart();
    void aWholeRunReplacesTheEarlierResults_data();
    void aWholeRunReplacesTheEarlierResults();
    void stopsAtWhatIsNoFile_data();
    void stopsAtWhatIsNoFile();
    void leavesALinkNamedAsAFileOfTheRun_data();
    void leavesALinkNamedAsAFileOfTheRun();
    void stopsWhenTheMarkerCannotBeWritten_data();
    void stopsWhenTheMarkerCannotBeWritten();
    void asksBeforeReplacingAnotherStudysResults_data();
    void asksBeforeReplacingAnotherStudysResults();
    void twoStudiesInOneFolder();
    void runInProgressLeavesTheOtherKindReachable();
    void seesTheSavedTimeWindowSettings_data();
    void seesTheSavedTimeWindowSettings();
    void closesPreviousResultWindowsFirst();
    void runsTheRealEngines_data();
    void runsTheRealEngines();
    void aStampedEngineWritesWhatTheRewriteMade_data();
    void aStampedEngineWritesWhatTheRewriteMade();
    void fullDiskNeverReportsSuccess_data();
    void fullDiskNeverReportsSuccess();
    void anEngineNeverWritesTheOpenStudy();

private:
    // The study of the real-engine runs, with the engines' program folder made current;
    // false (after QSKIP) when the engines are not built. RestoreFolder() undoes it.
    bool RealStudy(bool inter);
    void RestoreFolder();
    QString previousFolder;
    QString Path(const QString& name) const { return folder->filePath(name); }
    bool Exists(const QString& name) const { return QFileInfo::exists(Path(name)); }
    QStringList Present(const QStringList& names, const QString& in = {}) const
    {
        QStringList found;
        for (const QString& n : names)
            if (QFileInfo::exists((in.isEmpty() ? folder->path() : in) + '/' + n))
                found << n;
        return found;
    }
    // The folders of their own that runs left in the working folder.
    QStringList Stages() const
    {
        return QDir(folder->path())
            .entryList({QStringLiteral(".vigitrax-run-*")}, QDir::Dirs | QDir::Hidden);
    }
    // The file of the run in progress, in its own folder.
    QString Staged(const QString& name) const
    {
        const QStringList stages = Stages();
        return stages.size() == 1 ? Path(stages[0] + '/' + name) : QString();
    }
    // The result files of a kind as they lie, to be compared after a run.
    QList<QByteArray> Results(const QString& kind) const
    {
        QList<QByteArray> bytes;
        for (const char* suffix : {".tbl", ".mdb", ".plt", ".plt.idx"}) {
            const QString path = Path(kind + QLatin1String(suffix));
            // Something that is no file is never opened: a FIFO would wait for a writer.
            bytes << (QFileInfo(path).isFile() ? TestEnvironment::readFile(path)
                                               : NotAFile::State(path));
        }
        return bytes;
    }
    // Whether the results of the kind are whole results a window opens.
    static bool Readable(const QString& kind)
    {
        GraphIndex index;
        int count = 0;
        return ResultFiles::IsWholeResult(kind + ".plt")
            && ResultFiles::IsWholeResult(kind + ".mdb")
            && GraphIndexFile::Read(
                QDir(ProgramState::Current().userDataFolder).filePath(kind + ".plt"), index, count)
            && count == 1;
    }
    void Selections();
    // The stamp a run of the fixture's study puts on its outputs.
    QByteArray StampOf(int order) const;
    // Hooks whose engines write the outputs named in `write`, logging each call.
    AnalysisRun::Hooks Engines(const QStringList& write, bool tableClosed = true);

    std::unique_ptr<QTemporaryDir> folder;
    std::unique_ptr<StudyFixture> study;
    std::unique_ptr<ScriptedPrompts> prompts;
    QStringList calls;        // engine entries called, in order
    QStringList inputsSeen;   // inputs present when the first engine ran
    QByteArray markerSeen;    // the marker's text when the first engine ran
    bool goingOnSeen = false; // the marker stood for a run going on when the first engine ran
    // A marker as a run of the holder wrote it: {pid} this process's ID or "dead" one of a
    // process that has ended, {host} this machine, {study} the fixture's study, {held} a
    // study another program holds, {free} one no program holds. The held study's lock
    // goes at cleanup.
    QByteArray Marker(QString text);
    int heldLock = -1;
};

void tst_AnalysisRun::init()
{
    folder = std::make_unique<QTemporaryDir>();
    ProgramState::Current().userDataFolder = folder->path();
    study = std::make_unique<StudyFixture>(Path(QStringLiteral("study.vxs")));
    prompts = std::make_unique<ScriptedPrompts>();
    calls.clear();
    inputsSeen.clear();
    markerSeen.clear();
    goingOnSeen = false;
}

void tst_AnalysisRun::cleanup()
{
    if (heldLock >= 0)
        ::close(heldLock);
    heldLock = -1;
    FileUtils::SetFileLayerHook({});
    prompts.reset();
    study.reset();
    folder.reset();
}

void tst_AnalysisRun::Selections()
{
    const qint32 rash = study->addAE(QStringLiteral("Rash"), true);
    const qint32 aspirin = study->addDrug(QStringLiteral("Aspirin"), true, false, true);
    const qint32 beta = study->addDrug(QStringLiteral("Beta"), false, true, false);
    study->addReport(rash, aspirin, QDate(2010, 1, 1), 1, 100);
    study->addReport(rash, beta, QDate(2010, 1, 1), 2, 100);
}

QByteArray tst_AnalysisRun::StampOf(int order) const
{
    return QStringLiteral("1.0.0AS%1\t%2\tstudy.vxs")
        .arg(order, 2, 10, QLatin1Char('0'))
        .arg(study->db()->Site().StudyID.trimmed())
        .toUtf8();
}

AnalysisRun::Hooks tst_AnalysisRun::Engines(const QStringList& write, bool tableClosed)
{
    AnalysisRun::Hooks hooks;
    hooks.callEngine = [this, write, tableClosed](const QString&, const QString& library,
                           const char* entry, const QString& dir) {
        // The engines work in the run's own folder inside the working folder.
        QVERIFY(dir.startsWith(folder->path() + QStringLiteral("/.vigitrax-run-")));
        QVERIFY(dir.endsWith(QLatin1Char('/')));
        if (calls.isEmpty()) {
            inputsSeen = Present(AllInputs, dir);
            markerSeen = TestEnvironment::readFile(Path(QStringLiteral("running.tmp")));
            goingOnSeen = AnalysisRun::RunGoingOn(Path(QStringLiteral("running.tmp")));
        }
        calls << library + QLatin1Char('.') + QLatin1String(entry);
        for (const QString& name : write) {
            // The graphs engine leaves the table file alone: the run stamps and
            // converts it while that engine works.
            if (library == QLatin1String("Ostrel12") && name.endsWith(QLatin1String(".tbl")))
                continue;
            TestEnvironment::writeFile(dir + name,
                name.endsWith(QLatin1String(".plt")) ? EngineGraph() : EngineTable(tableClosed));
        }
    };
    return hooks;
}

// ---- the marker ---------------------------------------------------------------

void tst_AnalysisRun::asksBeforeRunningOverAMarker_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("result");

    QTest::newRow("No: nothing changes") << int(Prompt::No) << false;
    QTest::newRow("Yes: runs and removes the marker") << int(Prompt::Yes) << true;
}

void tst_AnalysisRun::asksBeforeRunningOverAMarker()
{
    QFETCH(int, answer);
    QFETCH(bool, result);

    Selections();
    TestEnvironment::writeFile(Path(QStringLiteral("running.tmp")), "left behind\r\n");
    TestEnvironment::writeFile(Path(QStringLiteral("intra.tbl")), "old table");
    prompts->answer(Prompt::Answer(answer));

    AnalysisRun run(study->db(), Engines({"intra.tbl", "intra.plt"}));
    QCOMPARE(run.RunAnalysis(RunKind::Intra), result);

    const Prompt::Message& asked = prompts->shown.value(0);
    QCOMPARE(asked.title, QStringLiteral("Analysis Conflict"));
    QCOMPARE(asked.text,
        QStringLiteral("An analysis seems to be running already. Would you like to start a new one "
                       "even though it will conflict?"));
    QCOMPARE(asked.buttons, Prompt::Buttons::YesNo);
    QCOMPARE(asked.icon, Prompt::Icon::Question);
    QCOMPARE(prompts->shown.size(), 1);
    if (result) {
        QVERIFY(!Exists(QStringLiteral("running.tmp")));
        QCOMPARE(calls, QStringList {"Ostrel8.runOstrel8"});
    } else {
        QCOMPARE(TestEnvironment::readFile(Path(QStringLiteral("running.tmp"))),
            QByteArray("left behind\r\n"));
        QCOMPARE(
            TestEnvironment::readFile(Path(QStringLiteral("intra.tbl"))), QByteArray("old table"));
        QVERIFY(calls.isEmpty());
    }
}

QByteArray tst_AnalysisRun::Marker(QString text)
{
    if (text.contains(QLatin1String("{dead}"))) {
        const pid_t child = ::fork();
        if (child == 0)
            ::_exit(0);
        ::waitpid(child, nullptr, 0);
        text.replace(QLatin1String("{dead}"), QString::number(child));
    }
    if (text.contains(QLatin1String("{held}"))) {
        StudyFixture::makeStudy(Path(QStringLiteral("held.vxs")));
        // Held as another program holds an open study: a lock of its own on the file.
        heldLock
            = ::open(QFile::encodeName(Path(QStringLiteral("held.vxs"))).constData(), O_RDONLY);
        if (heldLock < 0 || ::flock(heldLock, LOCK_EX | LOCK_NB) != 0)
            qFatal("the held study's lock could not be taken");
    }
    if (text.contains(QLatin1String("{free}")))
        StudyFixture::makeStudy(Path(QStringLiteral("free.vxs")));
    return text.replace(QLatin1String("{pid}"), QString::number(::getpid()))
        .replace(QLatin1String("{host}"), QSysInfo::machineHostName())
        .replace(QLatin1String("{study}"), Path(QStringLiteral("study.vxs")))
        .replace(QLatin1String("{held}"), Path(QStringLiteral("held.vxs")))
        .replace(QLatin1String("{free}"), Path(QStringLiteral("free.vxs")))
        .toUtf8();
}

// "Analysis Conflict" is asked only while a run truly goes on: a marker whose holder is
// gone (its process ended, or its study held by none, or by this process, which runs
// nothing) is a killed run's, and the new run goes ahead without a word, removing the
// folder the killed run left. One that cannot be told is asked about.
void tst_AnalysisRun::asksOnlyWhileARunGoesOn_data()
{
    QTest::addColumn<QString>("marker");
    QTest::addColumn<bool>("asked");
    const QString holder = QStringLiteral("12/15/26 3:30 PM\r\nintra\r\npid=%1\r\nhost=%2\r\n"
                                          "study=%3\r\n");
    QTest::newRow("a run of this study killed")
        << holder.arg("{dead}", "{host}", "{study}") << false;
    QTest::newRow("a run of this study killed, its process ID in use again")
        << holder.arg("{pid}", "{host}", "{study}") << false;
    QTest::newRow("a run of a study no program has open")
        << holder.arg("{pid}", "{host}", "{free}") << false;
    QTest::newRow("a run of a study whose holder has ended")
        << holder.arg("{dead}", "{host}", "{held}") << false;
    QTest::newRow("a run going on in another program")
        << holder.arg("{pid}", "{host}", "{held}") << true;
    QTest::newRow("a run on another machine of a study held")
        << holder.arg("{dead}", "elsewhere.example", "{held}") << true;
    QTest::newRow("a marker of an earlier version") << "12/15/26 3:30 PM\r\nintra\r\n" << true;
}

void tst_AnalysisRun::asksOnlyWhileARunGoesOn()
{
    QFETCH(QString, marker);
    QFETCH(bool, asked);
    Selections();
    const QByteArray text = Marker(marker);
    TestEnvironment::writeFile(Path(QStringLiteral("running.tmp")), text);
    // The killed run's folder, with its partial data file.
    QVERIFY(QDir(folder->path()).mkpath(QStringLiteral(".vigitrax-run-Ab12Cd")));
    QVERIFY(TestEnvironment::writeFile(Path(QStringLiteral(".vigitrax-run-Ab12Cd/data.in")), "x"));
    prompts->answer(Prompt::No);

    const bool ran
        = AnalysisRun(study->db(), Engines({"intra.tbl", "intra.plt"})).RunAnalysis(RunKind::Intra);

    QCOMPARE(prompts->titles(),
        asked ? QStringList {QStringLiteral("Analysis Conflict")} : QStringList());
    QCOMPARE(ran, !asked);
    if (asked) {
        QVERIFY(calls.isEmpty());
        QCOMPARE(TestEnvironment::readFile(Path(QStringLiteral("running.tmp"))), text);
        QCOMPARE(Stages(), QStringList {QStringLiteral(".vigitrax-run-Ab12Cd")});
    } else {
        QCOMPARE(calls, QStringList {"Ostrel8.runOstrel8"});
        QVERIFY(!Exists(QStringLiteral("running.tmp")));
        QCOMPARE(Stages(), QStringList());
    }
}

// As a study opens, the folders that killed runs left in its working folder go without
// a word; those of a run going on stay.
void tst_AnalysisRun::killedRunsFoldersGoAtOpening_data()
{
    QTest::addColumn<QString>("marker"); // none when null
    QTest::addColumn<bool>("kept");
    const QString holder = QStringLiteral("12/15/26 3:30 PM\r\ninter\r\npid=%1\r\nhost=%2\r\n"
                                          "study=%3\r\n");
    QTest::newRow("no marker") << QString() << false;
    QTest::newRow("the marker of a killed run")
        << holder.arg("{dead}", "{host}", "{study}") << false;
    QTest::newRow("a run going on in another program")
        << holder.arg("{pid}", "{host}", "{held}") << true;
}

void tst_AnalysisRun::killedRunsFoldersGoAtOpening()
{
    QFETCH(QString, marker);
    QFETCH(bool, kept);
    if (!marker.isNull())
        TestEnvironment::writeFile(Path(QStringLiteral("running.tmp")), Marker(marker));
    QVERIFY(QDir(folder->path()).mkpath(QStringLiteral(".vigitrax-run-Ab12Cd/sub")));
    QVERIFY(TestEnvironment::writeFile(Path(QStringLiteral(".vigitrax-run-Ab12Cd/data.in")), "x"));
    // A folder of the user's that looks alike but is not of the pattern stays.
    QVERIFY(QDir(folder->path()).mkpath(QStringLiteral("vigitrax-run-notes")));

    AnalysisRun::RemoveKilledRuns(folder->path() + QLatin1Char('/'));

    QCOMPARE(Stages(), kept ? QStringList {QStringLiteral(".vigitrax-run-Ab12Cd")} : QStringList());
    QVERIFY(QFileInfo(Path(QStringLiteral("vigitrax-run-notes"))).isDir());
    QCOMPARE(Exists(QStringLiteral("running.tmp")), !marker.isNull());
    QVERIFY(prompts->shown.isEmpty());
}

// ---- missing selections -------------------------------------------------------

void tst_AnalysisRun::refusesMissingSelections_data()
{
    QTest::addColumn<bool>("inter");
    QTest::addColumn<QString>("prepare");
    QTest::addColumn<QString>("reason");

    QTest::newRow("no adverse event names the adverse events even with no drugs")
        << true << "UPDATE AE SET Selected = 0; UPDATE Drug SET Background = 0, Comparator = 0"
        << "there are no adverse events selected.";
    QTest::newRow("no background drug") << true << "UPDATE Drug SET Background = 0"
                                        << "there are no background drugs selected.";
    QTest::newRow("no comparator drug") << true << "UPDATE Drug SET Comparator = 0"
                                        << "there are no comparator drugs selected.";
    QTest::newRow("no intra drug") << false << "UPDATE Drug SET Intra = 0"
                                   << "there are no drugs selected for intra-drug analysis.";
}

void tst_AnalysisRun::refusesMissingSelections()
{
    QFETCH(bool, inter);
    QFETCH(QString, prepare);
    QFETCH(QString, reason);

    Selections();
    for (const QString& sql : prepare.split(QLatin1Char(';')))
        QSqlQuery(study->db()->connection()).exec(sql);

    AnalysisRun run(study->db(), Engines({"inter.tbl", "inter.plt", "intra.tbl", "intra.plt"}));
    QVERIFY(!run.RunAnalysis(inter ? RunKind::Inter : RunKind::Intra));
    QVERIFY(calls.isEmpty());
    QCOMPARE(prompts->titles(), QStringList {"Unable to Run Analysis"});
    QCOMPARE(prompts->shown[0].text,
        QStringLiteral("The analysis could not be run because ") + reason
            + QStringLiteral("\r\n\r\nPlease select some from the Settings menu and try "
                             "again."));
    QCOMPARE(prompts->shown[0].icon, Prompt::Icon::Information);
    QCOMPARE(Present(AllInputs + QStringList {"running.tmp"}), QStringList());
}

// ---- what the engines leave ---------------------------------------------------

void tst_AnalysisRun::reportsEngineOutcomes_data()
{
    QTest::addColumn<bool>("inter");
    QTest::addColumn<QStringList>("write");
    QTest::addColumn<bool>("tableClosed");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("inputsRemain");
    QTest::addColumn<QStringList>("outputs");

    QTest::newRow("intra: both outputs")
        << false << QStringList {"intra.tbl", "intra.plt"} << true << true << QString() << false
        << QStringList {"intra.tbl", "intra.plt", "intra.mdb"};
    QTest::newRow("inter: both outputs")
        << true << QStringList {"inter.tbl", "inter.plt"} << true << true << QString() << false
        << QStringList {"inter.tbl", "inter.plt", "inter.mdb"};
    QTest::newRow("graph but no table: inputs stay for a look, the graph goes")
        << false << QStringList {"intra.plt"} << true << false << "Analysis Error" << true
        << QStringList();
    QTest::newRow("no output at all")
        << true << QStringList() << true << false << "Analysis Error" << true << QStringList();
    QTest::newRow("a table without its closing line is not converted: nothing is put in place")
        << false << QStringList {"intra.tbl", "intra.plt"} << false << false
        << "Unable to Convert Table" << false << QStringList();
}

void tst_AnalysisRun::reportsEngineOutcomes()
{
    QFETCH(bool, inter);
    QFETCH(QStringList, write);
    QFETCH(bool, tableClosed);
    QFETCH(bool, result);
    QFETCH(QString, title);
    QFETCH(bool, inputsRemain);
    QFETCH(QStringList, outputs);

    Selections();
    study->db()->SaveStatisticalOptions(1, 100, 0, 99);
    AnalysisRun run(study->db(), Engines(write, tableClosed));
    QCOMPARE(run.RunAnalysis(inter ? RunKind::Inter : RunKind::Intra), result);

    const QStringList engines = inter ? QStringList {"Ostrel1.runOstrel1", "Ostrel12.runOstrel12"}
                                      : QStringList {"Ostrel8.runOstrel8"};
    QCOMPARE(calls, engines);
    const QStringList inputs = inter
        ? QStringList {"options.set", "pcode.in", "data.in", "up.sit", "down.sit", "time3.sit"}
        : QStringList {"options.set", "pcode.in", "data.in", "well.sit", "time.sit"};
    QCOMPARE(inputsSeen, inputs);
    QCOMPARE(prompts->titles(), title.isEmpty() ? QStringList() : QStringList {title});
    const QString kind = inter ? QStringLiteral("inter") : QStringLiteral("intra");
    QCOMPARE(Present({kind + ".tbl", kind + ".plt", kind + ".mdb"}), outputs);
    QCOMPARE(Present(inputsSeen), inputsRemain ? inputsSeen : QStringList());
    QCOMPARE(Stages(), QStringList());
    QVERIFY(!Exists(QStringLiteral("running.tmp")));
    // While the engines ran, the marker named the kind of the run and its holder, and
    // stood for a run going on.
    QCOMPARE(markerSeen.split('\n').mid(1),
        (QByteArrayList {kind.toLatin1() + "\r", "pid=" + QByteArray::number(::getpid()) + "\r",
            "host=" + QSysInfo::machineHostName().toUtf8() + "\r",
            "study=" + Path(QStringLiteral("study.vxs")).toUtf8() + "\r", ""}));
    QVERIFY(goingOnSeen);
    QCOMPARE(AnalysisRun::MarkerKind(Path(QStringLiteral("missing.tmp"))), std::nullopt);
    // Every output left is stamped with the run's sort order (1: by drug) and its study.
    QVERIFY(!study->db()->Site().StudyID.trimmed().isEmpty());
    for (const QString& text : {kind + ".tbl", kind + ".plt"})
        if (outputs.contains(text))
            QVERIFY(TestEnvironment::readFile(Path(text)).startsWith(StampOf(1) + "\r\n"));
    if (outputs.contains(kind + ".mdb"))
        QCOMPARE(ResultTableDatabase::ReadStampText(Path(kind + ".mdb")), QString(StampOf(1)));
}

// ---- time windows and background settings ----------------------------------------

void tst_AnalysisRun::seesTheSavedTimeWindowSettings_data()
{
    QTest::addColumn<int>("backgroundWindow");
    QTest::addColumn<bool>("clip");
    QTest::addColumn<QString>("windowEnd"); // month, year and day of Aspirin's end in time3.sit
    QTest::addColumn<bool>("laterReport");  // data.in holds the report after the ignore date

    QTest::newRow("windows end at the latest report") << 0 << false << "06 2012 30" << true;
    QTest::newRow("background windows as saved") << 1 << false << "12 2011 31" << true;
    QTest::newRow("reports after the ignore date left out") << 1 << true << "12 2011 31" << false;
}

void tst_AnalysisRun::seesTheSavedTimeWindowSettings()
{
    QFETCH(int, backgroundWindow);
    QFETCH(bool, clip);
    QFETCH(QString, windowEnd);
    QFETCH(bool, laterReport);

    Selections();
    QSqlQuery named(study->db()->connection());
    QVERIFY(
        named.exec(QStringLiteral("SELECT ID FROM Drug WHERE Name = 'Aspirin'")) && named.next());
    const qint32 aspirin = named.value(0).toInt(); // the background drug
    study->addReport(1, aspirin, QDate(2012, 6, 30), 1, 100);
    study->addWindow(aspirin, true, QDate(2010, 1, 1), QDate(2011, 1, 1), QDate(2011, 12, 31));
    // Saved as the time-window editor saves them.
    TimeWindowEditor editor;
    editor.Load(*study->db());
    editor.Save(*study->db(),
        TimeWindowEditor::BackgroundSettings {qint16(backgroundWindow), clip, QDate(2011, 12, 31)});

    QByteArray time3, dataIn;
    AnalysisRun::Hooks hooks;
    hooks.callEngine = [&](const QString&, const QString&, const char*, const QString& dir) {
        if (time3.isEmpty()) {
            time3 = TestEnvironment::readFile(dir + QStringLiteral("time3.sit"));
            dataIn = TestEnvironment::readFile(dir + QStringLiteral("data.in"));
        }
    };
    AnalysisRun run(study->db(), hooks);
    (void)run.RunAnalysis(RunKind::Inter); // no engine runs: only its inputs count here

    // "00000002 01 2010 01 2011 mm yyyy 01 01 dd": the end's month, year and day.
    const QList<QByteArray> fields = time3.trimmed().simplified().split(' ');
    QCOMPARE(fields.size(), 10);
    QCOMPARE(QString::fromLatin1(fields[0]), QStringLiteral("%1").arg(aspirin, 8, 10, QChar('0')));
    QCOMPARE(QString::fromLatin1(fields[5] + ' ' + fields[6] + ' ' + fields[9]), windowEnd);
    QVERIFY(dataIn.contains("20100101"));
    QCOMPARE(dataIn.contains("20120630"), laterReport);
}

// ---- old outputs --------------------------------------------------------------

void tst_AnalysisRun::replacesOnlyItsOwnKindsOutputs_data()
{
    QTest::addColumn<bool>("inter");
    QTest::newRow("intra leaves inter alone") << false;
    QTest::newRow("inter leaves intra alone") << true;
}

void tst_AnalysisRun::replacesOnlyItsOwnKindsOutputs()
{
    QFETCH(bool, inter);

    Selections();
    const QStringList mine = inter ? QStringList {"inter.tbl", "inter.mdb", "inter.plt"}
                                   : QStringList {"intra.tbl", "intra.mdb", "intra.plt"};
    const QStringList other = inter ? QStringList {"intra.tbl", "intra.mdb", "intra.plt"}
                                    : QStringList {"inter.tbl", "inter.mdb", "inter.plt"};
    for (const QString& name : mine + other + QStringList {"dcode.in", "time2.sit", "time4.sit"})
        TestEnvironment::writeFile(Path(name), "old " + name.toLatin1());

    // The engines leave nothing: the earlier outputs stay as they were, and the other
    // kind's are not touched.
    AnalysisRun run(study->db(), Engines({}));
    QVERIFY(!run.RunAnalysis(inter ? RunKind::Inter : RunKind::Intra));
    QCOMPARE(prompts->titles(), QStringList {"Analysis Error"});
    for (const QString& name : mine + other)
        QCOMPARE(TestEnvironment::readFile(Path(name)), "old " + name.toLatin1());
    // A successful run replaces its own kind's only.
    QVERIFY(AnalysisRun(study->db(), Engines({"inter.tbl", "inter.plt", "intra.tbl", "intra.plt"}))
                .RunAnalysis(inter ? RunKind::Inter : RunKind::Intra));
    for (const QString& name : mine)
        QVERIFY(TestEnvironment::readFile(Path(name)) != "old " + name.toLatin1());
    for (const QString& name : other)
        QCOMPARE(TestEnvironment::readFile(Path(name)), "old " + name.toLatin1());
    QVERIFY(!Exists(QStringLiteral("dcode.in")));
}

void tst_AnalysisRun::asksBeforeReplacingAnotherStudysResults_data()
{
    // The stamp of the intra.plt found ("" for this study's own; "%ID" stands
    // for this study's "UniqueID").
    QTest::addColumn<QString>("stamp");
    QTest::addColumn<int>("answer"); // to the question, when asked
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("result");

    const QString other = QStringLiteral("1.0.0AS00\t{OTHER}\tother study.vxs");
    QTest::newRow("another study's: No keeps them") << other << int(Prompt::No) << true << false;
    QTest::newRow("another study's: Yes replaces them")
        << other << int(Prompt::Yes) << true << true;
    QTest::newRow("this study's own: no question") << "" << int(Prompt::No) << false << true;
    QTest::newRow("unknown study (older stamp): no question")
        << "1.0.0AS00" << int(Prompt::No) << false << true;
    // A file manager's copy of this study beside it keeps the "UniqueID".
    QTest::newRow("a copy of this study under another name: No keeps them")
        << "1.0.0AS00\t%ID\tother study.vxs" << int(Prompt::No) << true << false;
    QTest::newRow("this study's ID without a file name (older stamp): no question")
        << "1.0.0AS00\t%ID" << int(Prompt::No) << false << true;
}

void tst_AnalysisRun::asksBeforeReplacingAnotherStudysResults()
{
    QFETCH(QString, stamp);
    QFETCH(int, answer);
    QFETCH(bool, asked);
    QFETCH(bool, result);

    Selections();
    stamp.replace(QLatin1String("%ID"), study->db()->Site().StudyID.trimmed());
    const QByteArray old = (stamp.isEmpty() ? StampOf(0) : stamp.toUtf8()) + "\r\n 1\r\n";
    TestEnvironment::writeFile(Path(QStringLiteral("intra.plt")), old);
    prompts->answer(Prompt::Answer(answer));

    AnalysisRun run(study->db(), Engines({"intra.tbl", "intra.plt"}));
    QCOMPARE(run.RunAnalysis(RunKind::Intra), result);
    QCOMPARE(prompts->titles(), asked ? QStringList {"Results of Another Study"} : QStringList());
    if (asked) {
        QCOMPARE(prompts->shown[0].text,
            QStringLiteral("The working folder holds the intra-drug results of the study other "
                           "study.vxs, which this analysis will replace.\r\n\r\n"
                           "Would you like to run the analysis anyway?"));
        QCOMPARE(prompts->shown[0].buttons, Prompt::Buttons::YesNo);
        QCOMPARE(prompts->shown[0].defaultButton, 2);
    }
    if (result) {
        QVERIFY(TestEnvironment::readFile(Path(QStringLiteral("intra.plt")))
                    .startsWith(StampOf(0) + "\r\n"));
    } else {
        QVERIFY(calls.isEmpty());
        QCOMPARE(TestEnvironment::readFile(Path(QStringLiteral("intra.plt"))), old);
        QVERIFY(!Exists(QStringLiteral("running.tmp")));
    }
}

// Two studies in one folder share its result files: each study is offered only
// the results its own run stamped, and the second run asks before replacing the
// first study's.
void tst_AnalysisRun::twoStudiesInOneFolder()
{
    Selections();
    StudyFixture other(Path(QStringLiteral("other.vxs")));
    for (StudyFixture* s : {study.get(), &other}) {
        const qint32 rash = s->addAE(QStringLiteral("Rash"), true);
        const qint32 aspirin = s->addDrug(QStringLiteral("Aspirin"), true, false, true);
        s->addReport(rash, aspirin, QDate(2010, 1, 1), 1, 100);
    }
    const ResultOwner first
        = ResultOwner::Of(study->db()->Site().StudyID, study->db()->Site().filename);
    const ResultOwner second
        = ResultOwner::Of(other.db()->Site().StudyID, other.db()->Site().filename);
    QVERIFY(first.known() && second.known() && first.studyID != second.studyID);
    const QStringList outputs = {"intra.plt", "intra.mdb"};
    const auto offered = [&](const ResultOwner& open) {
        ProgramState::Current().openStudy = open;
        QStringList whole;
        for (const QString& name : outputs)
            if (ResultFiles::IsWholeResult(name))
                whole << name;
        ProgramState::Current().openStudy = {};
        return whole;
    };

    QVERIFY(
        AnalysisRun(study->db(), Engines({"intra.tbl", "intra.plt"})).RunAnalysis(RunKind::Intra));
    QCOMPARE(offered(first), outputs);
    QCOMPARE(offered(second), QStringList());

    prompts->answer(Prompt::Yes);
    QVERIFY(
        AnalysisRun(other.db(), Engines({"intra.tbl", "intra.plt"})).RunAnalysis(RunKind::Intra));
    QCOMPARE(prompts->titles(), QStringList {"Results of Another Study"});
    QVERIFY(prompts->shown[0].text.contains(QLatin1String("of the study study.vxs,")));
    QCOMPARE(offered(first), QStringList());
    QCOMPARE(offered(second), outputs);
    QCOMPARE(ResultFiles::OwnerOf(QStringLiteral("intra.mdb")).studyID, second.studyID);
}

// While a run of one kind is in progress (or after it was cut short), the
// other kind's whole results stay reachable; the running kind's do not.
void tst_AnalysisRun::runInProgressLeavesTheOtherKindReachable()
{
    Selections();
    QVERIFY(
        AnalysisRun(study->db(), Engines({"inter.tbl", "inter.plt"})).RunAnalysis(RunKind::Inter));
    QVERIFY(
        AnalysisRun(study->db(), Engines({"intra.tbl", "intra.plt"})).RunAnalysis(RunKind::Intra));
    QStringList wholeMidRun;
    AnalysisRun::Hooks hooks = Engines({"intra.tbl", "intra.plt"});
    hooks.stepDone = [&](const QString& step, const QString&) {
        if (step != QLatin1String("inputs"))
            return;
        for (const QString& name : QStringList {"inter.plt", "inter.mdb", "intra.plt", "intra.mdb"})
            if (ResultFiles::IsWholeResult(name))
                wholeMidRun << name;
    };
    // The earlier intra results, stamped and whole, are still there while the run works.
    QVERIFY(AnalysisRun(study->db(), hooks).RunAnalysis(RunKind::Intra));
    QCOMPARE(wholeMidRun, (QStringList {"inter.plt", "inter.mdb"}));
}

// A run that fails while the table file is converted waits for the
// conversion as a step, which the windows run with events going, never in the
// run's unwinding on the calling thread; and nothing of it is left.
void tst_AnalysisRun::aFailedRunWaitsForTheTablesAsAStep()
{
    Selections();
    AnalysisRun::Hooks hooks = Engines({"inter.tbl", "inter.plt"}, true);
    const auto engines = hooks.callEngine;
    hooks.callEngine = [engines](const QString& programFolder, const QString& library,
                           const char* entry, const QString& dir) {
        if (library == QLatin1String("Ostrel12"))
            throw AnalysisError(QStringLiteral("The graphs engine stopped."));
        engines(programFolder, library, entry, dir);
    };
    QStringList steps;
    hooks.runStep = [&](const QString& step, const std::function<void()>& work) {
        steps << step;
        work();
    };
    QVERIFY(!AnalysisRun(study->db(), hooks).RunAnalysis(RunKind::Inter));
    QCOMPARE(steps, (QStringList {"data.in", "conversion"}));
    QCOMPARE(prompts->titles(), QStringList {"Analysis Error"});
    QVERIFY(prompts->shown.first().text.endsWith("The graphs engine stopped."));
    QCOMPARE(Present({"inter.tbl", "inter.plt", "inter.mdb"}), QStringList());
}

void tst_AnalysisRun::stopsWhenAnOldInputCannotBeDeleted()
{
    Selections();
    TestEnvironment::writeFile(Path(QStringLiteral("intra.plt")), "last run's graphs");
    TestEnvironment::writeFile(Path(QStringLiteral("data.in")), "last run's data");
    FileUtils::SetFileLayerHook([](const QString& operation, const QString& path) {
        return operation == QLatin1String("delete") && path.endsWith(QLatin1String("data.in"))
            ? EACCES
            : 0;
    });
    prompts->answer(Prompt::Cancel); // the file layer's Retry/Cancel question

    AnalysisRun run(study->db(), Engines({"intra.tbl"}));
    QVERIFY(!run.RunAnalysis(RunKind::Intra));
    QVERIFY(calls.isEmpty());
    QCOMPARE(prompts->titles().last(), QStringLiteral("Unable to Run Analysis"));
    QVERIFY(prompts->shown.last().text.contains(QLatin1String("data.in")));
    QCOMPARE(TestEnvironment::readFile(Path(QStringLiteral("intra.plt"))),
        QByteArray("last run's graphs"));
    QCOMPARE(Stages(), QStringList());
    QVERIFY(!Exists(QStringLiteral("running.tmp")));
}

// An input or output of the run that is there but is no regular file (a FIFO, a folder) is
// neither deleted nor written over: the run does not start and says what the file is, not
// that it could not be deleted.
void tst_AnalysisRun::stopsAtWhatIsNoFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("kind");
    for (const char* name : {"data.in", "intra.tbl", "intra.plt"}) {
        QTest::addRow("%s, FIFO", name) << name << int(NotAFile::Kind::Fifo);
        QTest::addRow("%s, folder", name) << name << int(NotAFile::Kind::Folder);
    }
}

void tst_AnalysisRun::stopsAtWhatIsNoFile()
{
    QFETCH(QString, name);
    QFETCH(int, kind);
    Selections();
    // The earlier results of the kind, all but the one in the way.
    QVERIFY(
        AnalysisRun(study->db(), Engines({"intra.tbl", "intra.plt"})).RunAnalysis(RunKind::Intra));
    QVERIFY(QFile::remove(Path(name)) || !Exists(name));
    MAKE_NOT_A_FILE(NotAFile::Kind(kind), Path(name));
    const QByteArray before = NotAFile::State(Path(name));
    QList<QByteArray> earlier;
    for (const QString other : {"intra.tbl", "intra.mdb", "intra.plt", "intra.plt.idx"})
        if (other != name)
            earlier << TestEnvironment::readFile(Path(other));
    calls.clear();

    AnalysisRun run(study->db(), Engines({"intra.tbl"}));
    QVERIFY(!run.RunAnalysis(RunKind::Intra));
    QVERIFY(calls.isEmpty());
    QCOMPARE(prompts->titles(), QStringList {"Unable to Run Analysis"});
    QCOMPARE(prompts->shown.last().text,
        "The file " + name
            + " in the working folder is not a regular file, so the analysis was not run.");
    QCOMPARE(NotAFile::State(Path(name)), before);
    QVERIFY(!Exists(QStringLiteral("running.tmp")));
    QList<QByteArray> after;
    for (const QString other : {"intra.tbl", "intra.mdb", "intra.plt", "intra.plt.idx"})
        if (other != name)
            after << TestEnvironment::readFile(Path(other));
    QCOMPARE(after, earlier);
}

// A symbolic link named as a file the run deletes or puts in place, an input or a result
// (to a user's file, to nothing, or to a device), is the user's: the run does not start,
// says so, and leaves the link and what it leads to as they were, and the earlier results.
void tst_AnalysisRun::leavesALinkNamedAsAFileOfTheRun_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("inter");
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("dangling"); // the link points to nothing
    const int file = int(NotAFile::Kind::FileLink);
    QTest::newRow("data.in, to a file") << "data.in" << false << file << false;
    QTest::newRow("data.in, to nothing") << "data.in" << false << file << true;
    QTest::newRow("data.in, to a device")
        << "data.in" << false << int(NotAFile::Kind::DeviceLink) << false;
    QTest::newRow("limits.in, to a file") << "limits.in" << true << file << false;
    QTest::newRow("intra.tbl, to a file") << "intra.tbl" << false << file << false;
    QTest::newRow("intra.tbl, to nothing") << "intra.tbl" << false << file << true;
    QTest::newRow("intra.tbl, to a device")
        << "intra.tbl" << false << int(NotAFile::Kind::DeviceLink) << false;
    QTest::newRow("inter.tbl, to a file") << "inter.tbl" << true << file << false;
    QTest::newRow("intra.mdb, to a file") << "intra.mdb" << false << file << false;
    QTest::newRow("inter.plt, to a file") << "inter.plt" << true << file << false;
}

void tst_AnalysisRun::leavesALinkNamedAsAFileOfTheRun()
{
    QFETCH(QString, name);
    QFETCH(bool, inter);
    QFETCH(int, kind);
    QFETCH(bool, dangling);
    Selections();
    const RunKind run = inter ? RunKind::Inter : RunKind::Intra;
    const QString prefix = inter ? QStringLiteral("inter") : QStringLiteral("intra");
    // The earlier results of the kind, all but the one the link takes the place of.
    QVERIFY(AnalysisRun(study->db(), Engines({prefix + ".tbl", prefix + ".plt"})).RunAnalysis(run));
    QVERIFY(QFile::remove(Path(name)) || !Exists(name));
    MAKE_NOT_A_FILE(NotAFile::Kind(kind), Path(name), "the user's own lines\n");
    if (dangling)
        QVERIFY(QFile::remove(Path(name) + ".real"));
    const QByteArray before = NotAFile::State(Path(name));
    const QString target = QFileInfo(Path(name)).symLinkTarget();
    QList<QByteArray> earlier;
    const QStringList results
        = {prefix + ".tbl", prefix + ".mdb", prefix + ".plt", prefix + ".plt.idx"};
    for (const QString& other : results)
        if (other != name)
            earlier << TestEnvironment::readFile(Path(other));
    calls.clear();
    prompts->shown.clear();

    AnalysisRun again(study->db(), Engines({prefix + ".tbl", prefix + ".plt"}));
    QVERIFY(!again.RunAnalysis(run));
    QVERIFY(calls.isEmpty());
    QCOMPARE(prompts->titles(), QStringList {"Unable to Run Analysis"});
    QCOMPARE(prompts->shown.last().text,
        "The file " + name + " in the working folder is a symbolic link to " + target
            + "; a run replaces that file, so the analysis was not run and the link is left "
              "as it is. Move or rename the link, then run the analysis again.");
    QVERIFY(QFileInfo(Path(name)).isSymLink());
    QCOMPARE(NotAFile::State(Path(name)), before);
    QVERIFY(!Exists(QStringLiteral("running.tmp")));
    QList<QByteArray> after;
    for (const QString& other : results)
        if (other != name)
            after << TestEnvironment::readFile(Path(other));
    QCOMPARE(after, earlier);
}

// ---- earlier results ------------------------------------------------------------

// However a run fails, the results of its kind from the run before stay byte for byte as
// they were and are still offered whole, the windows showing them stay open, nothing of
// the run is left behind, and one message tells the failure.
void tst_AnalysisRun::aFailedRunLeavesTheEarlierResults_data()
{
    QTest::addColumn<bool>("inter");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QString>("told"); // a part of the last message's text, if any

    const QString error = QStringLiteral("Analysis Error");
    for (const bool inter : {false, true}) {
        const char* kind = inter ? "inter" : "intra";
        QTest::addRow("%s: the rewrite's work file is a FIFO", kind)
            << inter << "fifo" << QStringList {error}
            << "plot.tmp could not be written in the working folder %F/: it is not a regular file";
        QTest::addRow("%s: the rewrite's work file is a link to a device", kind)
            << inter << "device" << QStringList {error} << "plot.tmp";
        QTest::addRow("%s: the rewrite's work file is a folder", kind)
            << inter << "folder" << QStringList {error} << "it is not a regular file";
        QTest::addRow("%s: an engine stops", kind)
            << inter << "engine" << QStringList {error} << "The engine stopped.";
        QTest::addRow("%s: no output", kind) << inter << "nothing" << QStringList {error} << "";
        QTest::addRow("%s: the table is not converted", kind)
            << inter << "conversion" << QStringList {"Unable to Convert Table"} << "";
        QTest::addRow("%s: no adverse event selected", kind)
            << inter << "selection" << QStringList {"Unable to Run Analysis"}
            << "there are no adverse events selected.";
        QTest::addRow("%s: cancelled at an old input that cannot be deleted", kind)
            << inter << "cancel" << QStringList {"Cannot delete file", "Unable to Run Analysis"}
            << "data.in";
    }
}

void tst_AnalysisRun::aFailedRunLeavesTheEarlierResults()
{
    QFETCH(bool, inter);
    QFETCH(QString, failure);
    QFETCH(QStringList, titles);
    QFETCH(QString, told);

    if (failure == "device")
        if (const QString why = NotAFile::Unavailable(NotAFile::Kind::DeviceLink, Path("plot.tmp"));
            !why.isEmpty())
            QSKIP(qPrintable(why));
    Selections();
    const RunKind run = inter ? RunKind::Inter : RunKind::Intra;
    const QString kind = inter ? QStringLiteral("inter") : QStringLiteral("intra");
    QVERIFY(AnalysisRun(study->db(), Engines({kind + ".tbl", kind + ".plt"})).RunAnalysis(run));
    const QList<QByteArray> earlier = Results(kind);
    QVERIFY(!earlier.contains(QByteArray()));
    QVERIFY(Readable(kind));

    AnalysisRun::Hooks hooks = Engines({kind + ".tbl", kind + ".plt"}, failure != "conversion");
    const auto engines = hooks.callEngine;
    hooks.callEngine = [&, engines](const QString& programFolder, const QString& library,
                           const char* entry, const QString& dir) {
        if (failure == "engine")
            throw AnalysisError(QStringLiteral("The engine stopped."));
        if (failure == "nothing")
            return;
        // Put in the run's folder as the first engine starts.
        const QString work = dir + QStringLiteral("plot.tmp");
        const bool first = !QFileInfo::exists(work) && !QFileInfo(work).isSymLink();
        if (failure == "fifo" && first)
            QVERIFY(NotAFile::Make(NotAFile::Kind::Fifo, work));
        else if (failure == "device" && first)
            QVERIFY(NotAFile::Make(NotAFile::Kind::DeviceLink, work));
        else if (failure == "folder" && first)
            QVERIFY(NotAFile::Make(NotAFile::Kind::Folder, work));
        engines(programFolder, library, entry, dir);
    };
    int closed = 0;
    hooks.closeResultWindow = [&](ResultWindowKind) { ++closed; };
    if (failure == "selection")
        QSqlQuery(study->db()->connection()).exec(QStringLiteral("UPDATE AE SET Selected = 0"));
    if (failure == "cancel") {
        TestEnvironment::writeFile(Path(QStringLiteral("data.in")), "last run's data");
        FileUtils::SetFileLayerHook([](const QString& operation, const QString& path) {
            return operation == QLatin1String("delete") && path.endsWith(QLatin1String("data.in"))
                ? EACCES
                : 0;
        });
        prompts->answer(Prompt::Cancel);
    }
    prompts->shown.clear();

    QVERIFY(!AnalysisRun(study->db(), hooks).RunAnalysis(run));
    FileUtils::SetFileLayerHook({});
    QCOMPARE(prompts->titles(), titles);
    told.replace(QLatin1String("%F"), QDir::toNativeSeparators(folder->path()));
    if (!told.isEmpty())
        QVERIFY2(prompts->shown.last().text.contains(told), qPrintable(prompts->shown.last().text));
    // A failure says that the earlier results stay, and where they are shown.
    if (titles.last() == QLatin1String("Analysis Error"))
        QVERIFY2(prompts->shown.last().text.contains(
                     QStringLiteral("It made no new output. The results of the earlier run are "
                                    "kept as they were: ")
                     + (inter ? QStringLiteral("View Inter-Drug Tables and View Inter-Drug Graphs")
                              : QStringLiteral("View Intra-Drug Table and View Intra-Drug Graphs"))
                     + QStringLiteral(" still show them.")),
            qPrintable(prompts->shown.last().text));
    // The message names the working folder, never the run's own.
    QVERIFY2(!prompts->shown.last().text.contains(QLatin1String(".vigitrax-run")),
        qPrintable(prompts->shown.last().text));
    QCOMPARE(Results(kind), earlier);
    QVERIFY(Readable(kind));
    QCOMPARE(closed, 0);
    QCOMPARE(Stages(), QStringList());
    QVERIFY(!Exists(QStringLiteral("running.tmp")));
}

void tst_AnalysisRun::resultsStoppedMidwayAreToldApart_data()
{
    QTest::addColumn<bool>("inter");
    QTest::newRow("intra") << false;
    QTest::newRow("inter") << true;
}

// A graph file that cannot take the new one's place once the tables have taken theirs (a
// disk gone wrong; here a folder put in its way as the run ends) leaves the new tables
// beside the earlier graphs, and the message says which of the files are this run's.
void tst_AnalysisRun::resultsStoppedMidwayAreToldApart()
{
    QFETCH(bool, inter);
    Selections();
    const RunKind run = inter ? RunKind::Inter : RunKind::Intra;
    const QString kind = inter ? QStringLiteral("inter") : QStringLiteral("intra");
    QVERIFY(AnalysisRun(study->db(), Engines({kind + ".tbl", kind + ".plt"})).RunAnalysis(run));

    AnalysisRun::Hooks hooks = Engines({kind + ".tbl", kind + ".plt"});
    hooks.stepDone = [&](const QString& step, const QString&) {
        if (step != QLatin1String("conversion"))
            return;
        QVERIFY(QFile::remove(Path(kind + ".plt")));
        QVERIFY(NotAFile::Make(NotAFile::Kind::Folder, Path(kind + ".plt")));
    };
    prompts->shown.clear();
    QVERIFY(!AnalysisRun(study->db(), hooks).RunAnalysis(run));
    QCOMPARE(prompts->titles(), QStringList {"Analysis Error"});
    const QString told = prompts->shown.last().text;
    QVERIFY2(told.contains(QStringLiteral("The file %1.plt could not be put in place").arg(kind)),
        qPrintable(told));
    QVERIFY2(told.contains(QStringLiteral("Of the results there, %1.tbl, %1.mdb, %1.plt.idx are "
                                          "this run's and the others the earlier run's")
                               .arg(kind)),
        qPrintable(told));
    QVERIFY(QFileInfo(Path(kind + ".plt")).isDir()); // what stood in the way stays
    QVERIFY(!Exists(QStringLiteral("running.tmp")));
}

void tst_AnalysisRun::aWholeRunReplacesTheEarlierResults_data()
{
    QTest::addColumn<bool>("inter");
    QTest::addColumn<QString>("inTheWay"); // a FIFO in the working folder, if any
    for (const bool inter : {false, true}) {
        const char* kind = inter ? "inter" : "intra";
        QTest::addRow("%s", kind) << inter << "";
        // The rewrite works in the run's own folder: a thing under its work file's name
        // in the working folder is no business of the run.
        QTest::addRow("%s, plot.tmp in the working folder is a FIFO", kind) << inter << "plot.tmp";
        // The graph windows' index is the program's own: a thing in its place stays, and
        // the graphs are read without it.
        QTest::addRow("%s, the index's place holds a FIFO", kind)
            << inter << QString(QLatin1String(kind) + ".plt.idx");
    }
}

void tst_AnalysisRun::aWholeRunReplacesTheEarlierResults()
{
    QFETCH(bool, inter);
    QFETCH(QString, inTheWay);

    Selections();
    const RunKind run = inter ? RunKind::Inter : RunKind::Intra;
    const QString kind = inter ? QStringLiteral("inter") : QStringLiteral("intra");
    QVERIFY(AnalysisRun(study->db(), Engines({kind + ".tbl", kind + ".plt"})).RunAnalysis(run));
    if (!inTheWay.isEmpty()) {
        QFile::remove(Path(inTheWay));
        MAKE_NOT_A_FILE(NotAFile::Kind::Fifo, Path(inTheWay));
    }
    const QList<QByteArray> earlier = Results(kind);
    const QByteArray before = inTheWay.isEmpty() ? QByteArray() : NotAFile::State(Path(inTheWay));
    // A folder a killed run left behind goes with the next run.
    QVERIFY(QDir(folder->path()).mkpath(QStringLiteral(".vigitrax-run-killed/sub")));
    QVERIFY(TestEnvironment::writeFile(Path(QStringLiteral(".vigitrax-run-killed/data.in")), "x"));

    // The new results sort by drug: their stamps differ from the earlier ones'.
    study->db()->SaveStatisticalOptions(1, 100, 0, 99);
    AnalysisRun::Hooks hooks = Engines({kind + ".tbl", kind + ".plt"});
    QStringList closed;
    hooks.closeResultWindow = [&](ResultWindowKind window) {
        // The windows close as the new results go in place: the earlier ones are still
        // there, and the marker keeps them from passing for whole meanwhile.
        QCOMPARE(Results(kind), earlier);
        QVERIFY(Exists(QStringLiteral("running.tmp")));
        closed << window.caption();
    };
    QVERIFY2(AnalysisRun(study->db(), hooks).RunAnalysis(run),
        qPrintable(prompts->titles().join(QLatin1String(", "))));
    QCOMPARE(prompts->titles(), QStringList());
    QCOMPARE(closed.size(), 2);

    for (const QString& text : {kind + ".tbl", kind + ".plt"})
        QVERIFY(TestEnvironment::readFile(Path(text)).startsWith(StampOf(1) + "\r\n"));
    QCOMPARE(ResultTableDatabase::ReadStampText(Path(kind + ".mdb")), QString(StampOf(1)));
    QVERIFY(ResultFiles::IsWholeResult(kind + ".plt"));
    QVERIFY(ResultFiles::IsWholeResult(kind + ".mdb"));
    GraphIndex index;
    int count = 0;
    if (inTheWay.endsWith(QLatin1String(".idx"))) {
        QVERIFY(!GraphIndexFile::Read(Path(kind + ".plt"), index, count));
    } else {
        // The index the run made fits the graph file now in place.
        QVERIFY(GraphIndexFile::Read(Path(kind + ".plt"), index, count));
        QCOMPARE(count, 1);
    }
    if (!inTheWay.isEmpty())
        QCOMPARE(NotAFile::State(Path(inTheWay)), before);
    QCOMPARE(Stages(), QStringList());
    QVERIFY(!Exists(QStringLiteral("running.tmp")));
}

void tst_AnalysisRun::stopsWhenTheMarkerCannotBeWritten_data()
{
    QTest::addColumn<bool>("readOnly"); // the disk refuses every write; else it is full
    QTest::newRow("full disk") << false;
    QTest::newRow("read-only disk") << true;
}

// Without its marker a run's files would pass for results while it runs: the run
// stops before it touches anything, and says why.
void tst_AnalysisRun::stopsWhenTheMarkerCannotBeWritten()
{
    QFETCH(bool, readOnly);
    Selections();
    const QString work = Path(QStringLiteral("work"));
    SmallDisk disk;
    const QString why = disk.mount(work, 64);
    if (!why.isEmpty())
        QSKIP(qPrintable(why));
    QVERIFY(TestEnvironment::writeFile(work + QStringLiteral("/intra.plt"), "last run's graphs"));
    if (readOnly)
        QCOMPARE(disk.makeReadOnly(), QString());
    else
        QVERIFY(disk.fill());
    ProgramState::Current().userDataFolder = work;
    bool windowsClosed = false;
    AnalysisRun::Hooks hooks = Engines({"intra.tbl", "intra.plt"});
    hooks.closeResultWindow = [&](ResultWindowKind) { windowsClosed = true; };
    const bool ran = AnalysisRun(study->db(), hooks).RunAnalysis(RunKind::Intra);
    ProgramState::Current().userDataFolder = folder->path();

    QVERIFY(!ran);
    QVERIFY(calls.isEmpty());
    QVERIFY(!windowsClosed);
    QCOMPARE(prompts->titles(), QStringList {"Unable to Run Analysis"});
    const QString text = prompts->shown[0].text;
    QVERIFY2(text.contains(QLatin1String("running.tmp")), qPrintable(text));
    QVERIFY2(text.contains(FileErrors::Text(readOnly ? EROFS : ENOSPC)), qPrintable(text));
    QCOMPARE(TestEnvironment::readFile(work + QStringLiteral("/intra.plt")),
        QByteArray("last run's graphs"));
    QVERIFY(!QFileInfo::exists(work + QStringLiteral("/running.tmp")));
}

void tst_AnalysisRun::closesPreviousResultWindowsFirst()
{
    Selections();
    TestEnvironment::writeFile(Path(QStringLiteral("inter.plt")), "old");
    QStringList log;
    AnalysisRun::Hooks hooks = Engines({"inter.tbl", "inter.plt"});
    hooks.closeResultWindow = [&](ResultWindowKind kind) {
        // Windows close before the old outputs they show are deleted.
        QVERIFY(Exists(QStringLiteral("inter.plt")));
        QVERIFY(Exists(QStringLiteral("running.tmp")));
        log << kind.caption();
    };
    hooks.setBusy = [&](bool busy) { log << (busy ? "busy" : "idle"); };
    // A run that stops says why in a message: name it when this fails.
    QVERIFY2(AnalysisRun(study->db(), hooks).RunAnalysis(RunKind::Inter),
        qPrintable(prompts->shown.isEmpty() ? QString() : prompts->shown.last().text));
    QCOMPARE(log, (QStringList {"busy", "Inter-Drug Tables", "Inter-Drug Graphs", "idle"}));
}

// ---- the real engines ---------------------------------------------------------

void tst_AnalysisRun::runsTheRealEngines_data()
{
    QTest::addColumn<bool>("inter");
    // The steps that tell nothing and the engines run on a worker thread, while the
    // program state (the user-interface thread's) names other folders: the run hands
    // the worker the folders it took when it was made.
    QTest::addColumn<bool>("onWorker");

    QTest::newRow("intra-drug") << false << false;
    QTest::newRow("inter-drug") << true << false;
    QTest::newRow("intra-drug, steps on a worker") << false << true;
    QTest::newRow("inter-drug, steps on a worker") << true << true;
}

void tst_AnalysisRun::runsTheRealEngines()
{
    QFETCH(bool, inter);
    QFETCH(bool, onWorker);

    if (!RealStudy(inter))
        return;
    AnalysisRun::Hooks hooks;
    QStringList workerSteps;
    QTemporaryDir elsewhere;
    ProgramState decoy;
    decoy.userDataFolder = elsewhere.path() + QLatin1Char('/');
    decoy.appFolder = elsewhere.path();
    const auto onThread = [&](const std::function<void()>& work) {
        ProgramState::Install(&decoy);
        std::exception_ptr failure;
        std::thread worker([&] {
            try {
                work();
            } catch (...) {
                failure = std::current_exception();
            }
        });
        worker.join();
        ProgramState::Install(nullptr);
        if (failure)
            std::rethrow_exception(failure);
    };
    if (onWorker) {
        hooks.runStep = [&](const QString& step, const std::function<void()>& work) {
            workerSteps << step;
            onThread(work);
        };
        hooks.callEngine = [&](const QString& programFolder, const QString& library,
                               const char* entry, const QString& dir) {
            onThread([&] { EngineLibrary::Call(programFolder, library, entry, dir); });
        };
    }
    QByteArray dataIn; // as the engines got it, read where the run says it lies
    hooks.stepDone = [&](const QString& step, const QString& runFolder) {
        if (step == QLatin1String("data.in")) {
            QVERIFY(runFolder.endsWith(QLatin1Char('/')));
            QCOMPARE(QDir(runFolder).canonicalPath(), QDir(Staged(QString())).canonicalPath());
            dataIn = TestEnvironment::readFile(runFolder + QStringLiteral("data.in"));
        }
    };
    const bool result
        = AnalysisRun(study->db(), hooks).RunAnalysis(inter ? RunKind::Inter : RunKind::Intra);
    RestoreFolder();
    QVERIFY2(result, qPrintable(prompts->titles().join(QLatin1String(", "))));
    QCOMPARE(prompts->titles(), QStringList());
    if (onWorker)
        QCOMPARE(workerSteps, QStringList({"data.in", "rewrite", "conversion"}));
    QVERIFY(QDir(elsewhere.path()).isEmpty());

    // Wherever it was written, the data file holds the study's reports as the
    // plain ordered query hands them out, in the record layout.
    WriteDataSelection selection;
    selection.run = inter ? WriteDataSelection::Run::Inter : WriteDataSelection::Run::Intra;
    qint16 backgroundWindow = 0;
    bool clip = false;
    QString ignoreAfter;
    study->db()->GetBackgroundSettings(backgroundWindow, clip, ignoreAfter);
    if (clip)
        selection.ignoreAfter = TypeConvUtils::YYYYMMDDToDate(ignoreAfter);
    QByteArray expectedDataIn;
    // The rows make the expected file, their count nothing more.
    (void)study->db()->WriteDataByQuery(selection, [&](const WriteDataRow& row) {
        expectedDataIn += QByteArray::fromStdString(EngineInputs::formatDataRecord(row.AEID,
                              row.DrugID, row.NumAEs, row.NumRisk,
                              row.Date.year() * 10000 + row.Date.month() * 100 + row.Date.day()))
            + "\r\n";
    });
    QVERIFY(!expectedDataIn.isEmpty());
    QCOMPARE(dataIn, expectedDataIn);

    const QString kind = inter ? QStringLiteral("inter") : QStringLiteral("intra");
    QCOMPARE(Present(AllInputs + QStringList {"running.tmp"}), QStringList());
    QCOMPARE(Stages(), QStringList());
    for (const QString& text : {kind + ".tbl", kind + ".plt"})
        QVERIFY(TestEnvironment::readFile(Path(text)).startsWith(StampOf(0) + "\r\n"));
    // The graph windows' index lies beside the graph file, the same bytes as an index
    // made by walking the finished file.
    const QString graph = Path(kind + ".plt");
    const QByteArray index = TestEnvironment::readFile(GraphIndexFile::IndexPath(graph));
    QVERIFY(!index.isEmpty());
    QVERIFY(QFile::remove(GraphIndexFile::IndexPath(graph)));
    QVERIFY(GraphIndexFile::Refresh(graph));
    QCOMPARE(TestEnvironment::readFile(GraphIndexFile::IndexPath(graph)), index);

    // The table database holds a row per adverse event and drug, the names as
    // the selection files carry them.
    QSqlDatabase db
        = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("result"));
    db.setDatabaseName(Path(kind + ".mdb"));
    QVERIFY(db.open());
    const QStringList tables = ResultTableDatabase::TableList(db);
    QVERIFY(!tables.isEmpty());
    QList<QStringList> rows;
    for (const QString& table : tables) {
        QSqlQuery query(db);
        QVERIFY(
            query.exec(QStringLiteral("SELECT * FROM ") + ResultTableDatabase::QuoteName(table)));
        while (query.next()) {
            QStringList cells;
            for (int c = 1; c < query.record().count(); ++c)
                cells << query.value(c).toString().trimmed();
            rows << cells;
        }
    }
    QSqlQuery stamp(db);
    QVERIFY(stamp.exec(QStringLiteral("SELECT Stamp FROM ResultStamp")) && stamp.next());
    QCOMPARE(stamp.value(0).toString(), QString(StampOf(0)));
    stamp = QSqlQuery();
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("result"));

    // Under each table the window shows every footnote whole, one note a row:
    // a note the template breaks over two lines is joined again.
    const QList<QStringList> footnotes = inter
        ? QList<QStringList> {{"Only reports dated within a background drug's time window are "
                               "listed."},
            {"* Fewer patients at risk in the background than the option Patients at Risk "
             "(Minimum); no comparison was made.",
                "** The comparator's AEs exceed their upper prediction limit."}}
        : QList<QStringList> {{"* Fewer patients at risk in the time window than the option "
                               "Patients at Risk (Minimum); no limit or trend was computed.",
            "** The most recent report exceeds its upper prediction limit."}};
    ResultTableModel table;
    QVERIFY(table.openDatabase(Path(kind + ".mdb")));
    QCOMPARE(table.tableNames().size(), footnotes.size());
    for (int t = 0; t < footnotes.size(); ++t) {
        QVERIFY(table.setTable(table.tableNames().at(t)));
        QCOMPARE(table.footnotes(), footnotes.at(t));
    }
    table.closeDatabase();

    // Worked out from the reports ("?" for the limits, which rest on the
    // engines' distributions): total AEs and at risk in the window, their rate
    // per 1000, then (intra) the latest report's AEs, at risk and rate, or
    // (inter) the comparator's totals and rate against the background's.
    const QStringList expected = inter
        ? QStringList {"Itch|Beta|12|6000|2.000|?|?|24|6000|4.000|?",
            "Rash|Beta|120|12000|10.000|?|?|78|12000|6.500|?", "Rash|Aspirin|12/15/2010|10|1000"}
        : QStringList {"Itch|Aspirin|12|6000|2.000|?|?|1|500|2.000|?",
            "Itch|Beta|24|6000|4.000|?|?|2|500|4.000|?",
            "Rash|Aspirin|120|12000|10.000|?|?|10|1000|10.000|?",
            "Rash|Beta|78|12000|6.500|?|?|12|1000|12.000|?"};
    for (const QString& pattern : expected)
        QVERIFY2(ReportRuns::hasRow(rows, pattern), qPrintable(pattern));
}

void tst_AnalysisRun::aStampedEngineWritesWhatTheRewriteMade_data()
{
    QTest::addColumn<bool>("inter");
    QTest::newRow("intra-drug") << false;
    QTest::newRow("inter-drug") << true;
}

// The engines handed the stamp write their graph files as the windows read them, and
// the run only reads them for the index: every result file is the same bytes as the
// earlier way made them, an engine's own graph file rewritten (an engine handed no
// stamp), for whole and decimal counts alike. The index files differ in the graph
// file's times alone.
void tst_AnalysisRun::aStampedEngineWritesWhatTheRewriteMade()
{
    QFETCH(bool, inter);

    if (!RealStudy(inter))
        return;
    // Decimal counts beside whole ones.
    QSqlQuery counts(study->db()->connection());
    QVERIFY(counts.exec(QStringLiteral("UPDATE \"Report\" SET \"Count\" = \"Count\" + 0.25 "
                                       "WHERE \"ID\" % 3 = 0")));
    QVERIFY(counts.exec(QStringLiteral("UPDATE \"Report\" SET \"AtRisk\" = \"AtRisk\" + 0.5 "
                                       "WHERE \"ID\" % 4 = 1")));
    counts.finish();
    const QString kind = inter ? QStringLiteral("inter") : QStringLiteral("intra");
    const QString graph = Path(kind + ".plt");
    const auto run = [&](bool stamped) {
        AnalysisRun::Hooks hooks;
        QStringList forms; // how each graph file was left by its engine
        hooks.callEngine = [&](const QString& programFolder, const QString& library,
                               const char* entry, const QString& dir) {
            if (!stamped)
                QFile::remove(dir + QLatin1String(EngineInputs::kGraphStampFile));
            EngineLibrary::Call(programFolder, library, entry, dir);
            if (QFileInfo::exists(dir + kind + ".plt"))
                // An engine's own file begins with a record's free-format status line.
                forms << (TestEnvironment::readFile(dir + kind + ".plt").startsWith(' ')
                        ? QStringLiteral("engine's own")
                        : QStringLiteral("stamped"));
        };
        QVERIFY(
            AnalysisRun(study->db(), hooks).RunAnalysis(inter ? RunKind::Inter : RunKind::Intra));
        QCOMPARE(prompts->titles(), QStringList());
        QCOMPARE(forms, QStringList {stamped ? "stamped" : "engine's own"});
    };
    // The index file's contents but the graph file's identity (its times, its inode).
    const auto timelessIndex = [&] {
        GraphIndex index;
        int count = 0;
        if (!GraphIndexFile::Read(graph, index, count))
            return QByteArray("no index");
        QByteArray bytes = QByteArray::number(index.SortOrder) + '\n';
        for (const QString& text : index.texts())
            bytes += text.toUtf8() + '\n';
        const std::vector<GraphIndex::CompactRow>& rows = index.compactRows();
        return bytes
            + QByteArray(reinterpret_cast<const char*>(rows.data()),
                qsizetype(rows.size() * sizeof(GraphIndex::CompactRow)));
    };

    run(false);
    if (QTest::currentTestFailed())
        return;
    const QList<QByteArray> earlier = Results(kind);
    const QByteArray earlierIndex = timelessIndex();
    run(true);
    RestoreFolder();
    if (QTest::currentTestFailed())
        return;
    const QList<QByteArray> now = Results(kind);
    QVERIFY(!earlier[2].isEmpty());
    for (int file = 0; file < 3; ++file) // the table, its database and the graph file
        QCOMPARE(now[file], earlier[file]);
    QVERIFY2(earlierIndex.size() > 100, earlierIndex.constData());
    QCOMPARE(timelessIndex(), earlierIndex);
}

bool tst_AnalysisRun::RealStudy(bool inter)
{
    const QDir programFolder(QStringLiteral(VIGITRAX_PROGRAM_DIR));
    for (const QString& lib :
        inter ? QStringList {"libOstrel1.so", "libOstrel12.so"} : QStringList {"libOstrel8.so"})
        if (!programFolder.exists(lib)) {
            QTest::qSkip(qPrintable(lib + QStringLiteral(" is not built in the program folder")),
                __FILE__, __LINE__);
            return false;
        }
    ProgramState::Current().appFolder = programFolder.path();
    // The engines read their templates by bare name from the current directory.
    previousFolder = QDir::currentPath();
    QDir::setCurrent(programFolder.path());

    // The fixture file: two adverse events and two drugs over twelve months;
    // Rash with Aspirin has a steady 10 AEs among 1000 every month.
    const clsMergeFormat format = StudyFixture::csvFormat();
    clsDB32API* study32 = study->db();
    study32->MergeSampleData(
        QStringLiteral(VIGITRAX_TEST_DATA "/reports.csv"), format, QStringLiteral("Merged File"));

    // Roles and options as the dialogs store them, windows over the whole year.
    return ReportRuns::selectForRuns(*study->db(), inter);
}

void tst_AnalysisRun::RestoreFolder()
{
    if (!previousFolder.isEmpty())
        QDir::setCurrent(previousFolder);
    previousFolder.clear();
}

// Another name of the open study's file put at an engine output's name in the
// run's folder after the run looked there, just before the engine: the engine
// opens the output through the program's write guard, which refuses the
// study's file before anything of it is emptied.
void tst_AnalysisRun::anEngineNeverWritesTheOpenStudy()
{
    if (!RealStudy(false))
        return;
    const QString studyFile = study->db()->SiteAsRead().filename;
    const QByteArray before = TestEnvironment::readFile(studyFile);
    AnalysisRun::Hooks hooks;
    hooks.callEngine = [&](const QString& programFolder, const QString& library, const char* entry,
                           const QString& dir) {
        QFile::remove(dir + QStringLiteral("intra.plt"));
        QCOMPARE(::link(QFile::encodeName(studyFile).constData(),
                     QFile::encodeName(dir + QStringLiteral("intra.plt")).constData()),
            0);
        EngineLibrary::Call(programFolder, library, entry, dir);
    };
    const bool result = AnalysisRun(study->db(), hooks).RunAnalysis(RunKind::Intra);
    RestoreFolder();
    QVERIFY(!result);
    QCOMPARE(prompts->titles(), QStringList {"Analysis Error"});
    QVERIFY2(prompts->shown[0].text.contains(
                 QStringLiteral("intra.plt: it is the open study's file ") + studyFile),
        qPrintable(prompts->shown[0].text));
    QCOMPARE(TestEnvironment::readFile(studyFile), before);
    QVERIFY(study->db()->StillAtItsPath());
}

void tst_AnalysisRun::fullDiskNeverReportsSuccess_data()
{
    QTest::addColumn<QString>("full");    // the file put in place as a link to a full-disk
                                          // device node of the test's own, or "" for the
                                          // working folder on a disk that fills
    QTest::addColumn<QString>("message"); // what the message must name
    const QString noSpace = QString::fromLocal8Bit(std::strerror(ENOSPC));
    QTest::newRow("the engine's outputs on a full disk") << ""
                                                         << "intra.plt: " + noSpace;
    // The engine's outputs, the rewrite's and the stamp's work files are refused as what
    // they are, links (to a device), before a byte goes to them.
    QTest::newRow("the engine's table") << "intra.tbl"
                                        << "intra.tbl: it is a symbolic link";
    QTest::newRow("the engine's graph") << "intra.plt"
                                        << "intra.plt: it is a symbolic link";
    // An engine handed no stamp writes its own form, which the run rewrites.
    QTest::newRow("the graph rewrite of an engine's own file")
        << "plot.tmp"
        << "plot.tmp could not be written in the working folder";
    QTest::newRow("the stamp") << "intra.tmp"
                               << "intra.tbl could not be stamped: intra.tmp is a symbolic link";
}

void tst_AnalysisRun::fullDiskNeverReportsSuccess()
{
    QFETCH(QString, full);
    QFETCH(QString, message);
    QString work = folder->path();
    // The full-disk device (the numbers of /dev/full) is a node in the test's own folder, so
    // that a writer that fails the test replaces that node, never the machine's.
    const QString device = Path(QStringLiteral("full-device"));
    if (!full.isEmpty() && !QFileInfo::exists(device))
        if (const QString why = NotAFile::MakeDevice(device, 1, 7); !why.isEmpty())
            QSKIP(qPrintable(why));
    SmallDisk disk;
    if (full.isEmpty()) {
        work = Path(QStringLiteral("work"));
        const QString why = disk.mount(work, 256);
        if (!why.isEmpty())
            QSKIP(qPrintable(why));
        ProgramState::Current().userDataFolder = work;
    }
    if (!RealStudy(false))
        return;
    // An earlier run's index beside its graph file.
    QVERIFY(TestEnvironment::writeFile(work + "/intra.plt.idx", "an earlier run's index"));
    AnalysisRun::Hooks hooks;
    // The file is put in place, or the disk filled, after the run has cleared the folder and
    // written the inputs, just before the engine.
    hooks.callEngine = [&](const QString& programFolder, const QString& library, const char* entry,
                           const QString& dir) {
        if (full.isEmpty())
            QVERIFY(disk.fill());
        else
            QVERIFY(QFile::link(device, dir + full));
        if (full == QLatin1String("plot.tmp"))
            QVERIFY(QFile::remove(dir + QLatin1String(EngineInputs::kGraphStampFile)));
        EngineLibrary::Call(programFolder, library, entry, dir);
    };
    const bool result = AnalysisRun(study->db(), hooks).RunAnalysis(RunKind::Intra);
    RestoreFolder();
    QVERIFY(!result);
    QCOMPARE(prompts->titles(), QStringList {"Analysis Error"});
    QVERIFY2(prompts->shown[0].text.contains(message), qPrintable(prompts->shown[0].text));
    // Nothing of the run passes for a result, and what was there stays.
    for (const QString& name : QStringList {"intra.tbl", "intra.plt", "intra.mdb"}) {
        QVERIFY2(!QFileInfo(work + '/' + name).isFile(), qPrintable(name));
        QVERIFY(!ResultFiles::IsWholeResult(name));
    }
    QCOMPARE(TestEnvironment::readFile(work + "/intra.plt.idx"), "an earlier run's index");
    QCOMPARE(QDir(work).entryList({QStringLiteral(".vigitrax-run-*")}, QDir::Dirs | QDir::Hidden),
        QStringList());
    QVERIFY(!QFileInfo::exists(work + QStringLiteral("/running.tmp")));
    ProgramState::Current().userDataFolder = folder->path();
    if (!full.isEmpty()) {
        QFile::remove(Path(full));
        QFile::remove(device);
    }
}

QTEST_GUILESS_MAIN(tst_AnalysisRun)
#include "tst_AnalysisRun.moc"
