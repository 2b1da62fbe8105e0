// Tests of a merge as one change, on each of its roads (the whole file, only
// the records the study does not hold, in place of an earlier merge): killed
// with SIGKILL in a child process at each of its steps (while the study's
// records are read, while its lines are stored, as the earlier records are
// removed, after its last commit before its end is recorded) or stopped by a
// full disk, the next opening leaves the study holding what it held before
// the merge or what the merge was to make, by each answer, never both files'
// records by default and never neither; and what its question says is what
// the study holds.
#include "SmallDiskVfs.h"
#include "StudyFixture.h"
#include "TestEnvironment.h"
#include "import/clsMergeFormat.h"
#include "platform/ScriptedPrompts.h"
#include "studydb/clsDB32API.h"
#include "studydb/merge/InterruptedMerges.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <csignal>

namespace {

const char* const ChildStudy = "VX_KILLED_AT_STEP_STUDY";      // the child's study
const char* const ChildImport = "VX_KILLED_AT_STEP_FILE";      // the file it merges
const char* const ChildReplaces = "VX_KILLED_AT_STEP_MERGE";   // the merge it replaces
const char* const ChildKillAfter = "VX_KILLED_AT_STEP_KILL";   // the step it dies in
const char* const ChildNotHeld = "VX_KILLED_AT_STEP_NOT_HELD"; // set: New Records
constexpr int RecordsPerCommit = 40;

clsMergeFormat csvFormat()
{
    return StudyFixture::csvFormat();
}

QByteArray line(int i, int count)
{
    return QStringLiteral("Event %1,Drug %2,%3,%4,01/%5/2001")
        .arg(i % 13)
        .arg(i % 7)
        .arg(count)
        .arg(count + 100)
        .arg(i % 28 + 1, 2, 10, QLatin1Char('0'))
        .toUtf8();
}

// The earlier month: 200 records.
QList<QByteArray> earlierLines()
{
    QList<QByteArray> lines;
    for (int i = 1; i <= 200; ++i)
        lines << line(i, i);
    return lines;
}

// The later month, re-sorted: the earlier records with every tenth count
// corrected and two withdrawn, then 60 new ones.
QList<QByteArray> laterLines()
{
    QList<QByteArray> lines;
    for (int i = 1; i <= 200; ++i)
        if (i != 17 && i != 91)
            lines << line(i, i % 10 == 0 ? i + 5000 : i);
    for (int i = 201; i <= 260; ++i)
        lines << line(i, i);
    std::reverse(lines.begin(), lines.end());
    return lines;
}

// The records of the earlier file and, of the later one, those the earlier
// does not hold (as often as the later holds them more often).
QStringList withRecordsNotHeld()
{
    QStringList held = StudyFixture::recordsOf(earlierLines());
    QStringList all = held;
    for (const QString& record : StudyFixture::recordsOf(laterLines()))
        if (!held.removeOne(record))
            all << record;
    all.sort();
    return all;
}

// The child's work: the merge in place of the earlier one, until the process
// kills itself at the first signal after the message that begins with the
// step's text (for "Merging record", at the 120th line).
int mergeUntilKilled()
{
    clsDB32API db;
    if (!db.LoadSite(qEnvironmentVariable(ChildStudy)))
        return 2;
    db.SetRecordsPerCommit(RecordsPerCommit);
    db.SetMergeProgressInterval(0);
    MergeStart start;
    start.answers.dateFormat = 5;
    if (const qint32 replaced = qEnvironmentVariable(ChildReplaces).toInt(); replaced > 0)
        start.replace = {replaced};
    start.onlyNotHeld = qEnvironmentVariableIsSet(ChildNotHeld);
    const QString step = qEnvironmentVariable(ChildKillAfter);
    const bool atLine = step == QLatin1String("Merging record");
    int lines = 0;
    bool armed = false;
    bool merging = false; // the lines are counted once they are read
    const auto onMessage = [&](const QString& text, qint16&) {
        if (armed)
            ::raise(SIGKILL);
        armed = !atLine && text.startsWith(step);
        merging = merging || text.startsWith(QLatin1String("Merging record"));
    };
    QObject::connect(&db, &clsDB32API::ProgressMessage, onMessage);
    QObject::connect(&db, &clsDB32API::InfoMessage, onMessage);
    QObject::connect(&db, &clsDB32API::AlertMessage, onMessage);
    QObject::connect(&db, &clsDB32API::PercentComplete, [&](float, qint16&) {
        if (armed || (atLine && merging && ++lines == 120))
            ::raise(SIGKILL);
    });
    db.MergeSampleData(
        qEnvironmentVariable(ChildImport), csvFormat(), QStringLiteral("Merged File"), start);
    return 3; // not reached
}

bool runKilledChild(
    const QString& study, const QString& file, qint32 replaces, bool notHeld, const QString& step)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QLatin1String(ChildStudy), study);
    environment.insert(QLatin1String(ChildImport), file);
    environment.insert(QLatin1String(ChildReplaces), QString::number(replaces));
    environment.insert(QLatin1String(ChildKillAfter), step);
    if (notHeld)
        environment.insert(QLatin1String(ChildNotHeld), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {});
    return child.waitForFinished(120000) && child.exitStatus() == QProcess::CrashExit;
}

} // namespace

class tst_MergeKilledAtEachStep : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestEnvironment::init(); }
    void eachAnswerLeadsToOneOfTheTwoStudies_data();
    void eachAnswerLeadsToOneOfTheTwoStudies();
    void aFullDiskLeavesTheMergeForTheOpening_data();
    void aFullDiskLeavesTheMergeForTheOpening();

private:
    // A study in dir holding the earlier file's records; its merge's log row.
    qint32 earlierStudy(const QTemporaryDir& dir, QString& study, QString& earlier, QString& file);
};

qint32 tst_MergeKilledAtEachStep::earlierStudy(
    const QTemporaryDir& dir, QString& study, QString& earlier, QString& file)
{
    study = dir.filePath(QStringLiteral("study.vxs"));
    StudyFixture::makeStudy(study);
    earlier = dir.filePath(QStringLiteral("m1.csv"));
    file = dir.filePath(QStringLiteral("m2.csv"));
    if (!TestEnvironment::writeFile(earlier, earlierLines().join('\n') + '\n')
        || !TestEnvironment::writeFile(file, laterLines().join('\n') + '\n'))
        return 0;
    clsDB32API db;
    if (!db.LoadSite(study))
        return 0;
    MergeStart start;
    start.answers.dateFormat = 5;
    db.MergeSampleData(earlier, csvFormat(), QStringLiteral("Merged File"), start);
    return StudyFixture::column(
        db.connection(), QStringLiteral("SELECT MAX(\"ID\") FROM \"Edits\" WHERE \"EditType\" = 3"))
        .value(0)
        .toInt();
}

void tst_MergeKilledAtEachStep::eachAnswerLeadsToOneOfTheTwoStudies_data()
{
    QTest::addColumn<QString>("road"); // "whole", "replace" or "new records"
    QTest::addColumn<QString>("step"); // the step the merge is killed in
    QTest::addColumn<int>("answer");   // the answer at the opening; 0 the default
    // The caption of the button that answers ("Yes", "No" for the standard
    // ones); "" for a notice alone, "-" for nothing shown.
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("after");     // the study ends as the merge was to make it
    QTest::addColumn<bool>("continued"); // after the merge of a continuation file

    const int byDefault = Prompt::NoAnswer;
    const int yes = Prompt::Yes;
    const int no = Prompt::No;
    const QString lines = QStringLiteral("Merging record");
    const QString removing = QStringLiteral("Removing the records of the merges the file replaces");
    const QString done = QStringLiteral("DONE.");
    QTest::newRow("replace, lines, default")
        << "replace" << lines << byDefault << "&Undo the Merge" << false << false;
    QTest::newRow("replace, lines, undo")
        << "replace" << lines << no << "&Undo the Merge" << false << false;
    QTest::newRow("replace, lines, keep")
        << "replace" << lines << yes << "&Keep and Write the Rest" << true << true;
    QTest::newRow("replace, removal, default")
        << "replace" << removing << byDefault << "&Finish the Merge" << true << false;
    QTest::newRow("replace, removal, undo")
        << "replace" << removing << no << "&Undo the Merge" << false << false;
    QTest::newRow("replace, removal, finish")
        << "replace" << removing << yes << "&Finish the Merge" << true << false;
    // Its last records committed, the earlier ones not removed yet.
    const QString storing = QStringLiteral("Storing the records merged");
    QTest::newRow("replace, stored, default")
        << "replace" << storing << byDefault << "&Finish the Merge" << true << false;
    // Stored whole and the earlier records removed: its end alone is recorded.
    QTest::newRow("replace, done") << "replace" << done << byDefault << "" << true << false;
    // Its last records committed, the report index being built.
    QTest::newRow("whole, index") << "whole" << storing << byDefault << "" << true << false;
    QTest::newRow("whole, lines, default")
        << "whole" << lines << byDefault << "Yes" << true << true;
    QTest::newRow("whole, lines, remove") << "whole" << lines << no << "No" << false << false;
    QTest::newRow("whole, done") << "whole" << done << byDefault << "" << true << false;
    // Killed while the study's records are read: nothing is stored yet.
    QTest::newRow("new records, reading")
        << "new records"
        << "Reading the records the study holds" << byDefault << "-" << false << false;
    QTest::newRow("new records, lines, default")
        << "new records" << lines << byDefault << "Yes" << true << true;
    QTest::newRow("new records, done") << "new records" << done << byDefault << "" << true << false;
}

void tst_MergeKilledAtEachStep::eachAnswerLeadsToOneOfTheTwoStudies()
{
    QFETCH(QString, road);
    QFETCH(QString, step);
    QFETCH(int, answer);
    QFETCH(QString, button);
    QFETCH(bool, after);
    QFETCH(bool, continued);
    const bool replacing = road == QLatin1String("replace");
    const bool notHeld = road == QLatin1String("new records");

    QTemporaryDir dir;
    QString study, earlier, file;
    const qint32 replaced = earlierStudy(dir, study, earlier, file);
    QVERIFY(replaced > 0);
    QVERIFY(runKilledChild(study, file, replacing ? replaced : 0, notHeld, step));

    clsDB32API db;
    QVERIFY(db.LoadSite(study));
    if (step.startsWith(QLatin1String("Storing")) && !replacing)
        QVERIFY(db.ReportIndexMissing()); // killed as the index was built
    const QStringList before = StudyFixture::records(db.connection());
    const qint64 earlierHeld = StudyFixture::column(db.connection(),
        QStringLiteral("SELECT COUNT(*) FROM \"Report\" WHERE \"BatchID\" = %1").arg(replaced))
                                   .value(0)
                                   .toLongLong();
    const qint64 laterHeld = before.size() - earlierHeld;
    ScriptedPrompts prompts;
    if (answer != Prompt::NoAnswer)
        prompts.answer(Prompt::Answer(answer));
    InterruptedMerges::Offer(db);
    if (button == QLatin1String("-")) {
        QVERIFY(prompts.shown.isEmpty());
    } else if (button.isEmpty()) {
        // Nothing to ask: the study holds what the merge was to make.
        QCOMPARE(prompts.shown.size(), 1);
        QVERIFY2(
            prompts.shown.first().text.contains(QStringLiteral("it is now recorded as completed")),
            qPrintable(prompts.shown.first().text));
    } else {
        QVERIFY(!prompts.shown.isEmpty());
        const Prompt::Message& asked = prompts.shown.first();
        if (replacing) {
            // The question says what the study holds: both files' records.
            QVERIFY2(asked.text.contains(
                         QStringLiteral("The study now holds both: the %1 records this merge "
                                        "stored and the %2 records of that merge.")
                             .arg(QLocale().toString(laterHeld), QLocale().toString(earlierHeld))),
                qPrintable(asked.text));
            QVERIFY2(
                asked.text.contains(QStringLiteral("in place of the earlier merge of ") + earlier),
                qPrintable(asked.text));
        }
        const QList<Prompt::Answer> answers = Prompt::answersOf(asked);
        const int chosen = answer == Prompt::NoAnswer
            ? asked.defaultButton - 1
            : int(answers.indexOf(Prompt::Answer(answer)));
        const QString caption = asked.captions.value(chosen);
        QCOMPARE(caption.isEmpty() ? (answers.value(chosen) == Prompt::Yes ? QStringLiteral("Yes")
                                                                           : QStringLiteral("No"))
                                   : caption,
            button);
    }
    QVERIFY(db.UnfinishedMerges().isEmpty());
    if (continued) {
        const QString continuation = dir.filePath(QStringLiteral("M2.DAT"));
        QVERIFY(QFileInfo::exists(continuation));
        // Until the rest is merged the study holds what the question said.
        QCOMPARE(StudyFixture::records(db.connection()), before);
        QVERIFY(!db.LooksForRecordsHeld(continuation)); // merged without a question
        db.MergeSampleData(continuation, csvFormat(), QStringLiteral("Merged File"));
    }
    const QStringList made = replacing ? StudyFixture::recordsOf(laterLines())
        : notHeld                      ? withRecordsNotHeld()
                                       : [] {
                        QStringList both = StudyFixture::recordsOf(earlierLines())
                            + StudyFixture::recordsOf(laterLines());
                        both.sort();
                        return both;
                    }();
    QCOMPARE(StudyFixture::records(db.connection()),
        after ? made : StudyFixture::recordsOf(earlierLines()));
    QCOMPARE(StudyFixture::column(db.connection(), QStringLiteral("PRAGMA integrity_check")),
        QStringList {QStringLiteral("ok")});
    // Ended once: the next opening asks nothing.
    prompts.shown.clear();
    InterruptedMerges::Offer(db);
    QVERIFY(prompts.shown.isEmpty());
}

void tst_MergeKilledAtEachStep::aFullDiskLeavesTheMergeForTheOpening_data()
{
    QTest::addColumn<QString>("step"); // the step the disk fills up in
    QTest::addColumn<QString>("told"); // what the merge's failure says
    QTest::addColumn<bool>("later");   // the opening's default ends with the later file
    QTest::newRow("lines") << "Merging record"
                           << "The study holds them beside the records of the earlier merge that "
                              "the file was to replace until you next press Merge or open the "
                              "study, which asks whether to undo this merge or to keep it and "
                              "write the lines not merged to a new file."
                           << false;
    QTest::newRow("removal") << "Removing the records of the merges the file replaces"
                             << "The study holds the records of both until you next press "
                                "Merge or open the study, which finishes this merge (removes "
                                "them) or undoes it, as you choose."
                             << true;
}

// A full disk stops the merge at a step where the study holds both files'
// records: its end is not recorded, no continuation file is made, and the
// next opening, with room again, leads to one file's records by its default.
void tst_MergeKilledAtEachStep::aFullDiskLeavesTheMergeForTheOpening()
{
    QFETCH(QString, step);
    QFETCH(QString, told);
    QFETCH(bool, later);
    QTemporaryDir dir;
    QString study, earlier, file;
    const qint32 replaced = earlierStudy(dir, study, earlier, file);
    QVERIFY(replaced > 0);

    SmallDiskVfs disk;
    {
        clsDB32API db;
        QVERIFY(db.LoadSite(study));
        db.SetRecordsPerCommit(RecordsPerCommit);
        db.SetMergeProgressInterval(0);
        int lines = 0;
        const auto fill = [&] { disk.quota = disk.used(); };
        QObject::connect(&db, &clsDB32API::PercentComplete, [&](float, qint16&) {
            if (step == QLatin1String("Merging record") && ++lines == 120)
                fill();
        });
        QObject::connect(&db, &clsDB32API::ProgressMessage, [&](const QString& text, qint16&) {
            if (text.startsWith(step) && step != QLatin1String("Merging record"))
                fill();
        });
        MergeStart start;
        start.answers.dateFormat = 5;
        start.replace = {replaced};
        QString failure;
        try {
            db.MergeSampleData(file, csvFormat(), QStringLiteral("Merged File"), start);
        } catch (const DatabaseError& e) {
            failure = e.description();
        }
        QVERIFY2(failure.contains(QStringLiteral("Disk full.")) && failure.contains(told),
            qPrintable(failure));
        QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("*.DAT")}, QDir::Files), QStringList());
    }
    disk.quota = -1;
    clsDB32API db;
    QVERIFY(db.LoadSite(study));
    const QList<clsDB32API::UnfinishedMerge> unfinished = db.UnfinishedMerges();
    QCOMPARE(unfinished.size(), 1);
    QCOMPARE(unfinished.first().replaces, QList<qint32> {replaced});
    // The progress window the opening's answer runs in shows the step's end
    // as it closes: the gauge full, and a line that says what was done.
    QStringList window;
    float gauge = -1;
    InterruptedMerges::setProgressWindow(
        {[&](const QString&) { window << QStringLiteral("shown"); },
            [&] { window << QStringLiteral("hidden"); }});
    const auto unregister = qScopeGuard([] { InterruptedMerges::setProgressWindow({}); });
    QObject::connect(&db, &clsDB32API::PercentComplete, [&](float done, qint16&) { gauge = done; });
    QObject::connect(
        &db, &clsDB32API::InfoMessage, [&](const QString& text, qint16&) { window << text; });
    ScriptedPrompts prompts;
    InterruptedMerges::Offer(db);
    QCOMPARE(prompts.shown.size(), 1);
    QCOMPARE(StudyFixture::records(db.connection()),
        StudyFixture::recordsOf(later ? laterLines() : earlierLines()));
    QVERIFY(db.UnfinishedMerges().isEmpty());
    QCOMPARE(gauge, 1.0f);
    QCOMPARE(window.first(), QStringLiteral("shown"));
    QCOMPARE(window.last(), QStringLiteral("hidden"));
    // The steps before the question (the count of its records, the look at
    // its file) have windows of their own; the answer's is the last.
    if (later)
        QCOMPARE(window.mid(window.size() - 3),
            (QStringList {QStringLiteral("shown"),
                QStringLiteral("The merge is finished: removed the 200 records of the earlier "
                               "merge that the file replaces."),
                QStringLiteral("hidden")}));
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsSet(ChildStudy))
        return mergeUntilKilled();
    tst_MergeKilledAtEachStep test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_MergeKilledAtEachStep.moc"
