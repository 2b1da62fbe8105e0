// Tests of the merges a crash left unfinished: a merge killed with SIGKILL in
// a child process, in the middle of a batch, is found at the next opening; the
// user's answer keeps what it committed (the merge then ends as a kept cancel
// ends, with a continuation file) or removes it whole.
#include "StudyFixture.h"
#include "TestEnvironment.h"
#include "app/HelpTopic.h"
#include "import/ImportTextReader.h"
#include "import/clsMergeFormat.h"
#include "platform/ScriptedPrompts.h"
#include "studydb/clsDB32API.h"
#include "studydb/merge/InterruptedMerges.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QProcess>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <memory>

namespace {

const char* const ChildStudy = "VX_KILLED_MERGE_STUDY"; // the child's study, in its environment
const char* const ChildImport = "VX_KILLED_MERGE_FILE"; // the child's import file
// Set: the child removes the study's unfinished merge and dies as it tells the
// last of its progress, every report deleted but nothing committed.
const char* const ChildRemoves = "VX_KILLED_REMOVAL";
// Set: the child's merge stores only the records the study does not hold
// (New Records).
const char* const ChildNotHeld = "VX_KILLED_NOT_HELD";
constexpr int Lines = 200;
constexpr int RecordsPerCommit = 50;
constexpr int KillAtLine = 130; // the child dies as it reads this line
// Every tenth line fails, so records 1 to 100 lie on lines 1 to 111: the
// commits after records 50 and 100 took place, the records after them did not.
constexpr int Committed = 100;
constexpr int LastCommittedLine = 111;

clsMergeFormat csvFormat()
{
    clsMergeFormat format;
    format.Delimited = true;
    format.Delimiter = QStringLiteral(",");
    format.DateFormat = 5;
    for (int position = 1; position <= clsMergeFormat::FieldCount; ++position)
        format.Field(position).Entry = position;
    return format;
}

QList<QByteArray> importLines()
{
    QList<QByteArray> lines;
    for (int i = 1; i <= Lines; ++i)
        lines << (i % 10 == 0 ? "bad line " + QByteArray::number(i)
                              : QStringLiteral("Event %1,Drug %2,%1,%3,01/%4/2001")
                                    .arg(i)
                                    .arg(i % 7)
                                    .arg(i + 1)
                                    .arg(i % 28 + 1, 2, 10, QLatin1Char('0'))
                                    .toUtf8());
    return lines;
}

// The child's work: the merge, until the process kills itself.
int mergeUntilKilled(const QString& study, const QString& file)
{
    clsDB32API db;
    if (!db.LoadSite(study))
        return 2;
    db.SetRecordsPerCommit(RecordsPerCommit);
    db.SetMergeProgressInterval(0);
    // Its dates' order answered for the file, as the merge wizard hands it on.
    MergeStart start;
    start.answers.dateFormat = 5;
    start.onlyNotHeld = qEnvironmentVariableIsSet(ChildNotHeld);
    // The lines are counted once the merge reads them, after the read of the
    // study's records that New Records begins with.
    bool merging = !start.onlyNotHeld;
    QObject::connect(&db, &clsDB32API::ProgressMessage, [&](const QString& text, qint16&) {
        merging = merging || text.startsWith(QLatin1String("Merging record"));
    });
    int lines = 0;
    QObject::connect(&db, &clsDB32API::PercentComplete, [&](float, qint16&) {
        if (merging && ++lines == KillAtLine)
            ::raise(SIGKILL);
    });
    db.MergeSampleData(file, csvFormat(), QStringLiteral("Merged File"), start);
    return 3; // not reached
}

// The child's work: the removal of the unfinished merge, until the process
// kills itself.
int removeUntilKilled(const QString& study)
{
    clsDB32API db;
    if (!db.LoadSite(study))
        return 2;
    const QList<clsDB32API::UnfinishedMerge> merges = db.UnfinishedMerges();
    if (merges.size() != 1)
        return 4;
    QObject::connect(&db, &clsDB32API::PercentComplete, [](float done, qint16&) {
        if (done >= 1)
            ::raise(SIGKILL);
    });
    (void)db.EndUnfinishedMerge(merges.first(), false); // killed within
    return 3;                                           // not reached
}

// Runs the child on the study: the merge of file (or the removal) killed;
// notHeld, a merge of only the records the study does not hold.
bool runKilledChild(const QString& study, const QString& file, bool removal, bool notHeld = false)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QLatin1String(ChildStudy), study);
    environment.insert(QLatin1String(ChildImport), file);
    if (removal)
        environment.insert(QLatin1String(ChildRemoves), QStringLiteral("1"));
    if (notHeld)
        environment.insert(QLatin1String(ChildNotHeld), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {});
    return child.waitForFinished(120000) && child.exitStatus() == QProcess::CrashExit;
}

// Every row of the tables a merge writes to, as text.
QStringList snapshot(const QSqlDatabase& db)
{
    QStringList rows;
    for (const QString& table : {QStringLiteral("Report"), QStringLiteral("AE"),
             QStringLiteral("Drug"), QStringLiteral("SampleDate"), QStringLiteral("Edits")})
        rows << table
             << StudyFixture::column(db,
                    QStringLiteral("SELECT group_concat(\"ID\" || ':' || \"BatchID\") FROM \"%1\"")
                        .arg(table));
    rows << StudyFixture::column(
        db, QStringLiteral("SELECT group_concat(\"ID\" || ':' || \"DrugID\") FROM \"TimeWindow\""));
    rows << StudyFixture::column(db, QStringLiteral("SELECT \"Settings\" FROM \"Edits\""));
    return rows;
}

} // namespace

class tst_InterruptedMerges : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestEnvironment::init(); }
    void killedMergeIsFoundAndEnded_data();
    void killedMergeIsFoundAndEnded();
    void removalIsSeenAndCancelLeavesTheMerge_data();
    void removalIsSeenAndCancelLeavesTheMerge();
    void eachLongStepRunsBesideTheWindow_data();
    void eachLongStepRunsBesideTheWindow();
    void aRemovalKilledLeavesTheMerge();
    void theRemovalReadsOnlyTheMergesOwnReports();
    void theRecordsAreCountedAsTheDesktopWritesNumbers_data();
    void theRecordsAreCountedAsTheDesktopWritesNumbers();
    void aMergeThatStoredNothingIsNotAskedAbout();
    void aFileWithOtherContentIsNotContinued_data();
    void aFileWithOtherContentIsNotContinued();
    void linesALaterMergeHoldsAreNotWrittenAgain();
    void theContinuationOfNewRecordsKeptAtOpeningStoresNewRecordsOnly();

private:
    // A study in dir whose merge of reports.csv was killed after Committed
    // records; false when the child did not end so.
    bool killedMerge(const QTemporaryDir& dir, QString& study, QString& file);
};

bool tst_InterruptedMerges::killedMerge(const QTemporaryDir& dir, QString& study, QString& file)
{
    study = dir.filePath(QStringLiteral("study.vxs"));
    StudyFixture::makeStudy(study);
    file = dir.filePath(QStringLiteral("reports.csv"));
    return TestEnvironment::writeFile(file, importLines().join('\n') + '\n')
        && runKilledChild(study, file, false);
}

void tst_InterruptedMerges::killedMergeIsFoundAndEnded_data()
{
    QTest::addColumn<bool>("keep");
    QTest::newRow("keep") << true;
    QTest::newRow("discard") << false;
}

void tst_InterruptedMerges::killedMergeIsFoundAndEnded()
{
    QFETCH(bool, keep);
    QTemporaryDir dir;
    QString study, file;
    const QList<QByteArray> lines = importLines();
    QVERIFY(killedMerge(dir, study, file));
    // Killed inside a transaction: its journal is still there.
    QVERIFY(QFileInfo::exists(study + QStringLiteral("-journal")));

    clsDB32API db;
    QVERIFY(db.LoadSite(study));
    const auto column
        = [&](const QString& sql) { return StudyFixture::column(db.connection(), sql).value(0); };
    QCOMPARE(column(QStringLiteral("SELECT COUNT(*) FROM \"Report\"")), QString::number(Committed));
    QCOMPARE(column(QStringLiteral("SELECT COUNT(*) FROM \"AE\" WHERE \"BatchID\" < 0")),
        QString::number(Committed));

    ScriptedPrompts prompts;
    prompts.answer(keep ? Prompt::Yes : Prompt::No);
    {
        // Asked as the study opens, under the help of opening a study.
        const Prompt::HelpScope opening(HelpTopics::number(HelpTopic::OpenStudy));
        InterruptedMerges::Offer(db);
    }
    QCOMPARE(prompts.shown.first().title, QStringLiteral("Interrupted Merge"));
    // F1 on the question, and on where to resume, opens the merge page's
    // answer to it.
    QCOMPARE(prompts.helpTopics,
        QList<int>(prompts.shown.size(), HelpTopics::number(HelpTopic::InterruptedMerge)));
    QVERIFY(prompts.shown.first().text.startsWith(QStringLiteral("The merge of ") + file
        + QStringLiteral(" into this study was interrupted after 100 records.")));

    const QString continuation = dir.filePath(QStringLiteral("REPORTS.DAT"));
    if (keep) {
        QCOMPARE(
            column(QStringLiteral("SELECT COUNT(*) FROM \"Report\"")), QString::number(Committed));
        QCOMPARE(column(QStringLiteral("SELECT COUNT(*) FROM \"AE\" WHERE \"BatchID\" > 0")),
            QString::number(Committed));
        // Its log keeps the digest of the whole file beside the continuation
        // file: merged to its end, the two are one merge of that file.
        const qint64 whole = QFileInfo(file).size();
        QVERIFY(column(QStringLiteral("SELECT \"Settings\" FROM \"Edits\""))
                    .endsWith(QStringLiteral("\r\nStatus=Merge interrupted after 100 records"
                                             "\r\nRecordsMerged=100\r\nContinueWholeDigest=")
                        + QString::fromLatin1(ImportTextReader::Digest(file, whole))
                        + QStringLiteral("\r\nContinueWholeEnd=") + QString::number(whole)
                        + QStringLiteral("\r\nContinueFile=") + continuation));
        // The continuation file is read as the merge it continues was.
        QCOMPARE(db.MergeAnswersFor(continuation).dateFormat, 5);
        // The lines after the last committed record, to be merged later.
        QCOMPARE(TestEnvironment::readFile(continuation),
            lines.mid(LastCommittedLine).join("\r\n") + "\r\n");
        QCOMPARE(prompts.shown.last().text,
            QStringLiteral("To resume from this point, merge the file ") + continuation
                + QStringLiteral(" at a later time."));
    } else {
        for (const QString& table : {QStringLiteral("Report"), QStringLiteral("AE"),
                 QStringLiteral("Drug"), QStringLiteral("SampleDate"), QStringLiteral("TimeWindow"),
                 QStringLiteral("Edits")})
            QCOMPARE(column(QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(table)), "0");
        QVERIFY(!QFileInfo::exists(continuation));
        QCOMPARE(prompts.shown.size(), 1);
    }
    QCOMPARE(column(QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));

    // Ended once: the next opening asks nothing.
    prompts.shown.clear();
    InterruptedMerges::Offer(db);
    QVERIFY(prompts.shown.isEmpty());
}

void tst_InterruptedMerges::removalIsSeenAndCancelLeavesTheMerge_data()
{
    QTest::addColumn<bool>("bounded"); // the merge's log bounds its report IDs
    QTest::addColumn<int>("cancelAt"); // the progress signal answered with Cancel; 0 none
    QTest::newRow("removed") << true << 0;
    QTest::newRow("removed, logged by an earlier version") << false << 0;
    QTest::newRow("cancelled at the start") << true << 1;
    // Every report is deleted then: the cancel undoes the deletion whole.
    QTest::newRow("cancelled at the end") << true << -1;
}

// A No removes the merge in the progress window, seen before anything is
// deleted and going to its end; Cancel there leaves the merge as it was, to
// be asked about again.
void tst_InterruptedMerges::removalIsSeenAndCancelLeavesTheMerge()
{
    QFETCH(bool, bounded);
    QFETCH(int, cancelAt);
    QTemporaryDir dir;
    QString study, file;
    QVERIFY(killedMerge(dir, study, file));
    clsDB32API db;
    QVERIFY(db.LoadSite(study));
    const auto column
        = [&](const QString& sql) { return StudyFixture::column(db.connection(), sql).value(0); };
    if (!bounded) {
        QSqlQuery unbound(db.connection());
        QVERIFY(unbound.exec(QStringLiteral(
            "UPDATE \"Edits\" SET \"Settings\" = replace(\"Settings\", 'ReportIDsAbove=', "
            "'Other=')")));
    }
    QVERIFY(column(QStringLiteral("SELECT \"Settings\" FROM \"Edits\""))
                .contains(QStringLiteral("ReportIDsAbove=0"))
        == bounded);
    const QStringList before = snapshot(db.connection());

    QStringList seen; // the window's steps and the gauge, in order
    InterruptedMerges::setProgressWindow({[&](const QString& title) { seen << "shown " + title; },
        [&] { seen << QStringLiteral("hidden"); }});
    const auto unregister = qScopeGuard([] { InterruptedMerges::setProgressWindow({}); });
    // The records counted and the file looked at come first, each in a
    // window of its own; the gauge of each step by its message.
    QString step;
    QObject::connect(&db, &clsDB32API::ProgressMessage, [&](const QString& text, qint16&) {
        seen << text;
        step = text;
    });
    QHash<QString, QList<float>> gauges;
    QList<float> gauge; // the removal's
    QObject::connect(&db, &clsDB32API::PercentComplete, [&](float done, qint16& cancel) {
        seen << QStringLiteral("gauge");
        gauges[step] << done;
        if (!step.startsWith(QLatin1String("Removing")))
            return;
        gauge << done;
        if (cancelAt > 0 ? gauge.size() == cancelAt : cancelAt < 0 && done >= 1)
            cancel = -1;
    });
    // The window's log: how the removal ended.
    QStringList told;
    QObject::connect(&db, &clsDB32API::InfoMessage,
        [&](const QString& text, qint16&) { told << QStringLiteral("info ") + text; });
    QObject::connect(&db, &clsDB32API::AlertMessage,
        [&](const QString& text, qint16&) { told << QStringLiteral("alert ") + text; });
    ScriptedPrompts prompts;
    prompts.answer(Prompt::No);
    InterruptedMerges::Offer(db);

    // Before the question, each shown from its start, its gauge from nothing
    // done to the end, and the window gone before the next.
    const QString reading = QStringLiteral("Reading the lines of ") + file
        + QStringLiteral(" that the interrupted merge read");
    for (const QString& before :
        {QStringLiteral("Counting the records of the interrupted merge"), reading}) {
        const qsizetype at = seen.indexOf(before);
        QVERIFY2(at > 0, qPrintable(before));
        QCOMPARE(seen.at(at - 1), QStringLiteral("shown Interrupted Merge"));
        QCOMPARE(seen.at(at + 1), QStringLiteral("gauge"));
        const QList<float> moved = gauges.value(before);
        QCOMPARE(moved.first(), 0.0f);
        QCOMPARE(moved.last(), 1.0f);
        QVERIFY(std::is_sorted(moved.begin(), moved.end()));
        QCOMPARE(seen.at(at + 1 + moved.size()), QStringLiteral("hidden"));
    }
    QCOMPARE(seen.first(), QStringLiteral("shown Interrupted Merge"));
    const qsizetype removal
        = seen.indexOf(QStringLiteral("shown Interrupted Merge"), seen.indexOf(reading));
    // The removal shown first, the gauge from nothing done to the end,
    // hidden last.
    QCOMPARE(
        seen.at(removal + 1), QStringLiteral("Removing the 100 records of the interrupted merge"));
    QCOMPARE(seen.at(removal + 2), QStringLiteral("gauge"));
    QCOMPARE(seen.last(), QStringLiteral("hidden"));
    QCOMPARE(gauge.first(), 0.0f);
    QVERIFY(std::is_sorted(gauge.begin(), gauge.end()));
    QCOMPARE(column(QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
    QCOMPARE(db.TransactionDepth(), 0);
    if (cancelAt == 0) {
        QCOMPARE(gauge.last(), 1.0f);
        for (const QString& table : {QStringLiteral("Report"), QStringLiteral("AE"),
                 QStringLiteral("Drug"), QStringLiteral("SampleDate"), QStringLiteral("TimeWindow"),
                 QStringLiteral("Edits")})
            QCOMPARE(column(QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(table)), "0");
        QCOMPARE(prompts.shown.size(), 1);
        QCOMPARE(told.size(), 1);
        QVERIFY2(told.first().startsWith(
                     QStringLiteral("info Removed the 100 records of the interrupted merge in ")),
            qPrintable(told.first()));
        return;
    }
    QCOMPARE(snapshot(db.connection()), before);
    // Told in the window, which waits for the user: no message follows it.
    QCOMPARE(prompts.shown.size(), 1);
    QCOMPARE(told.size(), 1);
    QVERIFY2(told.first().startsWith(QStringLiteral("alert The removal was cancelled")),
        qPrintable(told.first()));
    // Asked about again.
    const QList<clsDB32API::UnfinishedMerge> merges = db.UnfinishedMerges();
    QCOMPARE(merges.size(), 1);
    QCOMPARE(merges.first().recordsMerged, Committed);
}

void tst_InterruptedMerges::eachLongStepRunsBesideTheWindow_data()
{
    QTest::addColumn<int>("answer");   // to the question; 0 for none asked
    QTest::addColumn<QString>("step"); // the progress message of the step held
    QTest::addColumn<QString>("told"); // how the window tells the cancel
    const QString stays = QStringLiteral(
        "alert Cancelled: the records of that merge stay in the study as they were, and you "
        "will be asked about them again when you next open it.");
    QTest::newRow("the count of its records, before the question")
        << 0 << "Counting the records of the interrupted merge" << stays;
    QTest::newRow("the look at the file, before the question")
        << 0 << "Reading the lines of " << stays;
    QTest::newRow("the copy of the lines that follow, kept")
        << int(Prompt::Yes) << "Writing the lines that follow to " << stays;
    QTest::newRow("the removal, undone")
        << int(Prompt::No) << "Removing the 100 records"
        << "alert The removal was cancelled: the records of that merge stay in the study as "
           "they were, and you will be asked about them again when you next open it.";
}

// Each step that reads the merge's file or removes its records at the opening
// (seconds for a file of millions of lines) runs on a thread of its own while
// the window's thread tells its progress: held there as a slow disk would
// hold it, the step sees the Cancel the window's progress brings back, and
// stops with the merge left as it was, asked about at the next opening. A step
// on the window's thread would see no Cancel while it is held, and go on
// after a while.
void tst_InterruptedMerges::eachLongStepRunsBesideTheWindow()
{
    QFETCH(int, answer);
    QFETCH(QString, step);
    QFETCH(QString, told);
    QTemporaryDir dir;
    QString study, file;
    QVERIFY(killedMerge(dir, study, file));
    clsDB32API db;
    QVERIFY(db.LoadSite(study));
    const QStringList before = snapshot(db.connection());

    InterruptedMerges::setProgressWindow({[](const QString&) {}, [] {}});
    const auto unregister = qScopeGuard([] { InterruptedMerges::setProgressWindow({}); });
    QThread* const window = QThread::currentThread();
    std::atomic<bool> holding {false}; // the step to hold is the one shown now
    std::atomic<bool> held {false};    // it is held on its thread
    bool stopSeen = false;
    bool besideTheWindow = true;
    clsDB32API::setUnfinishedMergeGate([&](const std::atomic<bool>& stop) {
        besideTheWindow = besideTheWindow && QThread::currentThread() != window;
        if (!holding.load())
            return;
        held.store(true);
        QElapsedTimer waited;
        waited.start();
        while (!stop.load() && waited.elapsed() < 5000)
            QThread::msleep(5);
        stopSeen = stop.load();
    });
    const auto noGate = qScopeGuard([] { clsDB32API::setUnfinishedMergeGate({}); });
    QObject::connect(&db, &clsDB32API::ProgressMessage,
        [&](const QString& text, qint16&) { holding.store(text.startsWith(step)); });
    int whileHeld = 0; // progress told on the window's thread while the step is held
    QObject::connect(&db, &clsDB32API::PercentComplete, [&](float, qint16& cancel) {
        QCOMPARE(QThread::currentThread(), window);
        if (!held.load())
            return;
        ++whileHeld;
        cancel = -1;
    });
    QStringList alerts;
    QObject::connect(&db, &clsDB32API::AlertMessage,
        [&](const QString& text, qint16&) { alerts << QStringLiteral("alert ") + text; });
    ScriptedPrompts prompts;
    if (answer != 0)
        prompts.answer(Prompt::Answer(answer));
    InterruptedMerges::Offer(db);

    QVERIFY(held.load());
    QVERIFY(stopSeen);
    QVERIFY(besideTheWindow);
    QVERIFY(whileHeld > 0);
    QCOMPARE(alerts, QStringList {told});
    // Asked only where the step comes after the question; nothing told after it.
    QCOMPARE(prompts.shown.size(), answer != 0 ? 1 : 0);
    QCOMPARE(snapshot(db.connection()), before);
    QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("*.DAT")}, QDir::Files), QStringList());
    QCOMPARE(db.TransactionDepth(), 0);
    const QList<clsDB32API::UnfinishedMerge> merges = db.UnfinishedMerges();
    QCOMPARE(merges.size(), 1);
    QCOMPARE(merges.first().recordsMerged, Committed);
}

// A removal killed with every report deleted but not yet committed leaves the
// merge as it was: the next opening finds it whole and asks again.
void tst_InterruptedMerges::aRemovalKilledLeavesTheMerge()
{
    QTemporaryDir dir;
    QString study, file;
    QVERIFY(killedMerge(dir, study, file));
    QStringList before;
    {
        clsDB32API db;
        QVERIFY(db.LoadSite(study));
        before = snapshot(db.connection());
    }
    QVERIFY(runKilledChild(study, file, true));
    QVERIFY(QFileInfo::exists(study + QStringLiteral("-journal")));
    clsDB32API db;
    QVERIFY(db.LoadSite(study));
    QCOMPARE(snapshot(db.connection()), before);
    QCOMPARE(StudyFixture::column(db.connection(), QStringLiteral("PRAGMA integrity_check")),
        QStringList {QStringLiteral("ok")});
    const QList<clsDB32API::UnfinishedMerge> merges = db.UnfinishedMerges();
    QCOMPARE(merges.size(), 1);
    QCOMPARE(merges.first().recordsMerged, Committed);
}

// The removal reads the reports above the highest ID the study held as the
// merge began, as its log says, never the study's earlier reports: in a study
// of millions that bound is what makes it quick. An earlier report given the
// merge's BatchID, which no study has, shows which IDs it read.
void tst_InterruptedMerges::theRemovalReadsOnlyTheMergesOwnReports()
{
    QTemporaryDir dir;
    const QString study = dir.filePath(QStringLiteral("study.vxs"));
    StudyFixture::makeStudy(study);
    const QString earlier = dir.filePath(QStringLiteral("earlier.csv"));
    QVERIFY(TestEnvironment::writeFile(earlier,
        "Rash,Aspirin,1,2,01/01/2000\nRash,Aspirin,3,4,01/02/2000\nFever,Aspirin,5,6,01/03/"
        "2000\n"));
    {
        clsDB32API db;
        QVERIFY(db.LoadSite(study));
        db.MergeSampleData(earlier, csvFormat(), QStringLiteral("Merged File"));
    }
    const QString file = dir.filePath(QStringLiteral("reports.csv"));
    QVERIFY(TestEnvironment::writeFile(file, importLines().join('\n') + '\n'));
    QVERIFY(runKilledChild(study, file, false));

    clsDB32API db;
    QVERIFY(db.LoadSite(study));
    const QList<clsDB32API::UnfinishedMerge> merges = db.UnfinishedMerges();
    QCOMPARE(merges.size(), 1);
    QSqlQuery forged(db.connection());
    QVERIFY(forged.exec(QStringLiteral("UPDATE \"Report\" SET \"BatchID\" = %1 WHERE \"ID\" = 2")
                            .arg(merges.first().batchID)));
    ScriptedPrompts prompts;
    prompts.answer(Prompt::No);
    InterruptedMerges::Offer(db);

    QCOMPARE(StudyFixture::column(
                 db.connection(), QStringLiteral("SELECT group_concat(\"ID\") FROM \"Report\"")),
        QStringList {QStringLiteral("1,2,3")});
    QVERIFY(db.UnfinishedMerges().isEmpty());
}

void tst_InterruptedMerges::theRecordsAreCountedAsTheDesktopWritesNumbers_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<int>("records");
    QTest::addColumn<QString>("told"); // how the question counts them
    QTest::newRow("English") << "en_US" << 1234 << "1,234 records";
    QTest::newRow("German") << "de_DE" << 1234 << "1.234 records";
    QTest::newRow("French") << "fr_FR" << 1234 << QStringLiteral("1\u202F234 records");
    QTest::newRow("one") << "de_DE" << 1 << "1 record";
}

// The question about an unfinished merge counts its records as every other
// message of the merge does: grouped as the desktop groups numbers.
void tst_InterruptedMerges::theRecordsAreCountedAsTheDesktopWritesNumbers()
{
    QFETCH(QString, locale);
    QFETCH(int, records);
    QFETCH(QString, told);
    QLocale::setDefault(QLocale(locale));
    const auto restore = qScopeGuard([] { QLocale::setDefault(QLocale::c()); });
    QTemporaryDir dir;
    const QString study = dir.filePath(QStringLiteral("study.vxs"));
    StudyFixture::makeStudy(study);
    const QString file = dir.filePath(QStringLiteral("reports.csv"));
    QByteArray lines;
    for (int i = 1; i <= records; ++i)
        lines += "Event " + QByteArray::number(i % 9) + ",Drug,1,2,01/15/2001\n";
    QVERIFY(TestEnvironment::writeFile(file, lines));
    clsDB32API db;
    QVERIFY(db.LoadSite(study));
    db.MergeSampleData(file, csvFormat(), QStringLiteral("Merged File"));
    // The merge log as a merge that never came to its end leaves it.
    QSqlQuery unfinish(db.connection());
    QVERIFY(unfinish.exec(QStringLiteral(
        "UPDATE \"Edits\" SET \"Settings\" = replace(\"Settings\", char(13, 10) || 'Status=', "
        "char(13, 10) || 'Stopped=') WHERE \"EditType\" = 3")));
    unfinish.finish();

    ScriptedPrompts prompts;
    prompts.answer(Prompt::Yes);
    InterruptedMerges::Offer(db);
    QVERIFY(!prompts.shown.isEmpty());
    const QString text = prompts.shown.first().text;
    QVERIFY2(text.contains(QStringLiteral(" was interrupted after ") + told + QStringLiteral(".")),
        qPrintable(text));
}

// A merge of only the lines after a part merged before, cut short before it
// stored a record (refused at its start by a full disk, as an earlier version
// left it), then merged again in full: the next opening asks nothing about
// it and writes no file of those lines, which the study holds already.
void tst_InterruptedMerges::aMergeThatStoredNothingIsNotAskedAbout()
{
    QTemporaryDir dir;
    const QString study = dir.filePath(QStringLiteral("study.vxs"));
    StudyFixture::makeStudy(study);
    const QString file = dir.filePath(QStringLiteral("reports.csv"));
    const QByteArray part = "A,Drug,1,2,01/15/2001\nB,Drug,1,2,01/16/2001\n";
    QVERIFY(TestEnvironment::writeFile(file, part));
    clsDB32API db;
    QVERIFY(db.LoadSite(study));
    db.MergeSampleData(file, csvFormat(), QStringLiteral("Merged File"));
    QVERIFY(
        TestEnvironment::writeFile(file, part + "C,Drug,1,2,01/17/2001\nD,Drug,1,2,01/18/2001\n"));
    const qint64 offset = part.size();
    const MergeStart following {offset, ImportTextReader::Digest(file, offset)};
    db.MergeSampleData(file, csvFormat(), QStringLiteral("Merged File"), following);
    // As a merge refused before its first commit was left: its log row alone.
    QSqlQuery unfinish(db.connection());
    QVERIFY(unfinish.exec(QStringLiteral(
        "DELETE FROM \"Report\" WHERE \"BatchID\" = (SELECT MAX(\"ID\") FROM \"Edits\")")));
    QVERIFY(unfinish.exec(QStringLiteral(
        "UPDATE \"Edits\" SET \"Settings\" = replace(\"Settings\", char(13, 10) || 'Status=', "
        "char(13, 10) || 'Stopped=') WHERE \"ID\" = (SELECT MAX(\"ID\") FROM \"Edits\")")));
    unfinish.finish();
    QCOMPARE(db.UnfinishedMerges().size(), 1);
    // The retry, once room was made.
    db.MergeSampleData(file, csvFormat(), QStringLiteral("Merged File"), following);
    QCOMPARE(
        StudyFixture::column(db.connection(), QStringLiteral("SELECT COUNT(*) FROM \"Report\"")),
        QStringList {"4"});

    ScriptedPrompts prompts;
    InterruptedMerges::Offer(db);
    QVERIFY(prompts.shown.isEmpty());
    QVERIFY(db.UnfinishedMerges().isEmpty());
    QCOMPARE(
        StudyFixture::column(db.connection(), QStringLiteral("SELECT COUNT(*) FROM \"Edits\"")),
        QStringList {"2"});
    QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("*.DAT")}, QDir::Files), QStringList());
}

void tst_InterruptedMerges::aFileWithOtherContentIsNotContinued_data()
{
    QTest::addColumn<int>("answer");
    QTest::newRow("No, the default, removes the records") << int(Prompt::No);
    QTest::newRow("Yes keeps them") << int(Prompt::Yes);
}

// A merge killed, its file then holding other content of the same size: the
// question says the file changed, its default removes the records, and no
// continuation file is written from the new content.
void tst_InterruptedMerges::aFileWithOtherContentIsNotContinued()
{
    QFETCH(int, answer);
    QTemporaryDir dir;
    QString study, file;
    QVERIFY(killedMerge(dir, study, file));
    QByteArray other = TestEnvironment::readFile(file);
    other.replace("Drug ", "Nerf ");
    QVERIFY(TestEnvironment::writeFile(file, other));

    clsDB32API db;
    QVERIFY(db.LoadSite(study));
    ScriptedPrompts prompts;
    prompts.answer(Prompt::Answer(answer));
    InterruptedMerges::Offer(db);
    QCOMPARE(prompts.shown.size(), 1);
    QCOMPARE(Prompt::defaultAnswer(prompts.shown.first()), Prompt::No);
    QVERIFY2(prompts.shown.first().text.contains(
                 QStringLiteral("was interrupted after 100 records. The file has changed since: "
                                "it no longer holds its lines 1 to %1 as that merge read them")
                     .arg(LastCommittedLine)),
        qPrintable(prompts.shown.first().text));
    const bool kept = answer == Prompt::Yes;
    QCOMPARE(
        StudyFixture::column(db.connection(), QStringLiteral("SELECT COUNT(*) FROM \"Report\"")),
        QStringList {kept ? QString::number(Committed) : QStringLiteral("0")});
    QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("*.DAT")}, QDir::Files), QStringList());
    QVERIFY(db.UnfinishedMerges().isEmpty());
}

// A merge killed, its file then merged again in full: kept, the merge writes
// no continuation file of lines the study holds already, and says so.
void tst_InterruptedMerges::linesALaterMergeHoldsAreNotWrittenAgain()
{
    QTemporaryDir dir;
    QString study, file;
    QVERIFY(killedMerge(dir, study, file));
    clsDB32API db;
    QVERIFY(db.LoadSite(study));
    db.MergeSampleData(file, csvFormat(), QStringLiteral("Merged File"));

    ScriptedPrompts prompts;
    prompts.answer(Prompt::Yes);
    InterruptedMerges::Offer(db);
    QCOMPARE(prompts.titles(), (QStringList {"Interrupted Merge", "Interrupted Merge"}));
    QVERIFY2(prompts.shown.last().text.startsWith(QStringLiteral("The lines of ") + file
                 + QStringLiteral(" after those records were merged again on ")),
        qPrintable(prompts.shown.last().text));
    QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("*.DAT")}, QDir::Files), QStringList());
    QVERIFY(db.UnfinishedMerges().isEmpty());
}

// A New Records merge killed, kept at the next opening, leaves a continuation
// file that is merged by the same road, with no question asked of it: the
// records the study held before are not stored again, and the study ends with
// each record of the file once.
void tst_InterruptedMerges::theContinuationOfNewRecordsKeptAtOpeningStoresNewRecordsOnly()
{
    QTemporaryDir dir;
    const QString study = dir.filePath(QStringLiteral("study.vxs"));
    StudyFixture::makeStudy(study);
    const QList<QByteArray> lines = importLines();
    // The study holds the file's last fifty lines' records, which the merge
    // killed at line KillAtLine has not reached.
    const QString held = dir.filePath(QStringLiteral("held.csv"));
    QVERIFY(TestEnvironment::writeFile(held, lines.mid(Lines - 50).join('\n') + '\n'));
    {
        clsDB32API db;
        QVERIFY(db.LoadSite(study));
        db.MergeSampleData(held, csvFormat(), QStringLiteral("Merged File"));
    }
    const QString file = dir.filePath(QStringLiteral("reports.csv"));
    QVERIFY(TestEnvironment::writeFile(file, lines.join('\n') + '\n'));
    QVERIFY(runKilledChild(study, file, false, true));

    clsDB32API db;
    QVERIFY(db.LoadSite(study));
    ScriptedPrompts prompts;
    prompts.answer(Prompt::Yes);
    InterruptedMerges::Offer(db);
    const QString continuation = dir.filePath(QStringLiteral("REPORTS.DAT"));
    QCOMPARE(TestEnvironment::readFile(continuation),
        lines.mid(LastCommittedLine).join("\r\n") + "\r\n");
    QVERIFY(!db.LooksForRecordsHeld(continuation)); // merged without a question
    db.MergeSampleData(continuation, csvFormat(), QStringLiteral("Merged File"));
    // Each record once (a count of its own each): the file's 180 good lines.
    QCOMPARE(StudyFixture::column(db.connection(),
                 QStringLiteral("SELECT COUNT(*) || ' ' || COUNT(DISTINCT \"Count\")"
                                " FROM \"Report\"")),
        QStringList {QStringLiteral("180 180")});
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsSet(ChildRemoves))
        return removeUntilKilled(qEnvironmentVariable(ChildStudy));
    if (qEnvironmentVariableIsSet(ChildStudy))
        return mergeUntilKilled(
            qEnvironmentVariable(ChildStudy), qEnvironmentVariable(ChildImport));
    tst_InterruptedMerges test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_InterruptedMerges.moc"
