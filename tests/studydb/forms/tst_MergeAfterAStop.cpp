// Tests of a year of cumulative extracts after one month's merge stopped: by
// a full disk before its first record or midway, a Cancel that kept its
// records, a kill whose records the next opening kept, a second stop while
// its continuation file was merged, or a kill after its last record that the
// next opening finished. Following the program's own advice (merging the
// continuation file it names) brings every record of that month in once, and
// the next month's extract, which begins with it, is offered exactly its own
// lines; a re-sorted month after it, answered New Records, adds only its new
// records. Where the lines that follow are held in part already (a month's
// lines merged as a file of their own), the question offers New Records.
// An extract in which earlier reports were corrected and withdrawn says so
// in the question, and New Records keeps both counts of a corrected report
// where Replace takes the file's.
#include "ReadAndConfirm.h"
#include "SmallDiskVfs.h"
#include "StudyFixture.h"
#include "TestEnvironment.h"
#include "app/FileUtils.h"
#include "import/clsMergeFormat.h"
#include "platform/ScriptedPrompts.h"
#include "studydb/clsDBWrapper.h"
#include "studydb/forms/StudyMergeRunner.h"
#include "studydb/merge/InterruptedMerges.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <csignal>
#include <memory>
#include <optional>
#include <random>

namespace {

const char* const ChildStudy = "VX_STOPPED_MONTH_STUDY";   // the child's study
const char* const ChildImport = "VX_STOPPED_MONTH_FILE";   // the extract it merges
const char* const ChildOffset = "VX_STOPPED_MONTH_OFFSET"; // where the lines that follow begin
const char* const ChildDigest = "VX_STOPPED_MONTH_DIGEST"; // the digest of the lines before
const char* const ChildKillAt = "VX_STOPPED_MONTH_KILL";   // "line" or "end"

constexpr int RecordsPerCommit = 20;
constexpr int StopAtLine = 30; // of the month's own lines: 20 stored before it
constexpr int MonthLines = 60;

clsMergeFormat csvFormat()
{
    return StudyFixture::csvFormat();
}

// A month's own lines: 12 adverse events x 5 drugs, dated the 1st of the month.
QList<QByteArray> monthLines(int month)
{
    QList<QByteArray> lines;
    for (int ae = 0; ae < 12; ++ae)
        for (int drug = 0; drug < 5; ++drug)
            lines << QStringLiteral("AE%1,Drug%2,%3,%4,%5/01/2025")
                         .arg(ae)
                         .arg(drug)
                         .arg(month)
                         .arg(100 + ae)
                         .arg(month, 2, 10, QLatin1Char('0'))
                         .toLatin1();
    return lines;
}

// The year-to-date extract of a month: every month's lines up to it, in order.
QList<QByteArray> extractLines(int month)
{
    QList<QByteArray> lines;
    for (int m = 1; m <= month; ++m)
        lines << monthLines(m);
    return lines;
}

// The child's work: the merge of the lines that follow, until the process
// kills itself at the stop's line, or after its last record was stored and
// before its end is recorded.
int mergeUntilKilled()
{
    clsDB32API db;
    if (!db.LoadSite(qEnvironmentVariable(ChildStudy)))
        return 2;
    db.SetRecordsPerCommit(RecordsPerCommit);
    db.SetMergeProgressInterval(0);
    MergeStart start {qEnvironmentVariable(ChildOffset).toLongLong(),
        qEnvironmentVariable(ChildDigest).toLatin1()};
    const bool atLine = qEnvironmentVariable(ChildKillAt) == QLatin1String("line");
    bool merging = false;
    bool ended = false;
    int lines = 0;
    QObject::connect(&db, &clsDB32API::ProgressMessage, [&](const QString& text, qint16&) {
        merging = merging || text.startsWith(QLatin1String("Merging record"));
        ended = ended || text.startsWith(QLatin1String("Completed merging"));
    });
    QObject::connect(&db, &clsDB32API::PercentComplete, [&](float, qint16&) {
        if ((atLine && merging && ++lines == StopAtLine) || (!atLine && ended))
            ::raise(SIGKILL);
    });
    db.MergeSampleData(
        qEnvironmentVariable(ChildImport), csvFormat(), QStringLiteral("Merged File"), start);
    return 3; // not reached
}

} // namespace

class tst_MergeAfterAStop : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestEnvironment::init(); }
    void init();
    void cleanup();

    void theNextMonthsComeInExactly_data();
    void theNextMonthsComeInExactly();
    void linesThatFollowHeldInPartOfferTheNewRecords();
    void aFullDiskSaysWhatTheStudyHoldsAndWhatToDoFirst();
    void correctedAndWithdrawnReportsAreTold_data();
    void correctedAndWithdrawnReportsAreTold();
    void correctionsAmongTheLinesThatFollowAreTold();
    void theNextQuestionIsTheRestartsAfterAFullDisk_data();
    void theNextQuestionIsTheRestartsAfterAFullDisk();

private:
    std::unique_ptr<QTemporaryDir> dir;
    QString study;
    std::optional<SmallDiskVfs> disk;

    [[nodiscard]] QString extract(int month, bool shuffled = false) const;
    [[nodiscard]] bool open();
    void close();
    [[nodiscard]] clsDB32API& db() { return *DBWrapper().clsMyDB(); }
    // The start the question gives for the file, answered so; nullopt when
    // it merges nothing. The questions asked are added to *asked.
    std::optional<MergeStart> startOf(
        const QString& file, Prompt::Answer answer, QList<Prompt::Message>* asked = nullptr);
    // Merges the file as answered; false when nothing was merged.
    bool mergeAnswering(
        const QString& file, Prompt::Answer answer, QList<Prompt::Message>* asked = nullptr);
    // Runs act(code) at the `line`th line the merge stores (its own lines
    // counted from 1) until disconnected.
    QMetaObject::Connection atLine(int line, std::function<void(qint16&)> act);
    // The prompts asked before merging the file (a merge left unfinished
    // settled first, as the wizard's Merge does), every one answered with
    // its default.
    QList<Prompt::Message> questionsOf(const QString& file);
    // The continuation file made last in the folder.
    [[nodiscard]] QString newestContinuation() const;
    // Merges the file, the disk full from its `line`th line on, or room made
    // again as its continuation file is put in place when endRecorded: the
    // message of the failure.
    QString fullDiskMerge(const QString& file, const MergeStart& start, int line, bool endRecorded);
};

QString tst_MergeAfterAStop::extract(int month, bool shuffled) const
{
    const QString file
        = dir->filePath(QStringLiteral("ytd-%1.csv").arg(month, 2, 10, QLatin1Char('0')));
    QList<QByteArray> lines = extractLines(month);
    if (shuffled)
        std::shuffle(lines.begin(), lines.end(), std::mt19937(unsigned(month)));
    if (!TestEnvironment::writeFile(file, lines.join('\n') + '\n'))
        return QString();
    return file;
}

void tst_MergeAfterAStop::init()
{
    dir = std::make_unique<QTemporaryDir>();
    study = dir->filePath(QStringLiteral("study.vxs"));
    StudyFixture::makeStudy(study);
    QVERIFY(open());
}

void tst_MergeAfterAStop::cleanup()
{
    close();
    disk.reset();
}

bool tst_MergeAfterAStop::open()
{
    auto opened = std::make_shared<clsDB32API>();
    if (!opened->LoadSite(study))
        return false;
    opened->SetMergeProgressInterval(0);
    opened->SetRecordsPerCommit(RecordsPerCommit);
    DBWrapper().setClsDB32(opened);
    return true;
}

void tst_MergeAfterAStop::close()
{
    DBWrapper().setClsDB32(nullptr);
}

std::optional<MergeStart> tst_MergeAfterAStop::startOf(
    const QString& file, Prompt::Answer answer, QList<Prompt::Message>* asked)
{
    StudyMergeRunner runner(DBWrapper());
    ScriptedPrompts prompts;
    prompts.answer(answer);
    const std::optional<MergeStart> start = ReadAndConfirm(runner, file, csvFormat());
    if (asked)
        *asked << prompts.shown;
    return start;
}

bool tst_MergeAfterAStop::mergeAnswering(
    const QString& file, Prompt::Answer answer, QList<Prompt::Message>* asked)
{
    const std::optional<MergeStart> start = startOf(file, answer, asked);
    if (!start)
        return false;
    StudyMergeRunner runner(DBWrapper());
    ScriptedPrompts prompts;
    runner.MergeSampleData(file, csvFormat(), QStringLiteral("Merged File"), *start);
    if (asked)
        *asked << prompts.shown;
    return true;
}

QMetaObject::Connection tst_MergeAfterAStop::atLine(int line, std::function<void(qint16&)> act)
{
    auto merging = std::make_shared<bool>(false);
    auto lines = std::make_shared<int>(0);
    connect(&db(), &clsDB32API::ProgressMessage, this, [merging](const QString& text, qint16&) {
        *merging = *merging || text.startsWith(QLatin1String("Merging record"));
    });
    return connect(&db(), &clsDB32API::PercentComplete, this, [=](float, qint16& code) {
        if (*merging && ++*lines == line)
            act(code);
    });
}

QString tst_MergeAfterAStop::newestContinuation() const
{
    const QFileInfoList found
        = QDir(dir->path()).entryInfoList({QStringLiteral("*.DAT")}, QDir::Files, QDir::Time);
    return found.isEmpty() ? QString() : found.first().absoluteFilePath();
}

void tst_MergeAfterAStop::theNextMonthsComeInExactly_data()
{
    QTest::addColumn<QString>("stop");
    QTest::newRow("a full disk before the first record") << "full disk at 0";
    QTest::newRow("a full disk midway, its end recorded") << "full disk";
    QTest::newRow("a full disk midway, its end not recorded") << "full disk, no end";
    QTest::newRow("a Cancel that kept its records") << "cancel";
    QTest::newRow("a kill, its records kept at the opening") << "kill";
    QTest::newRow("a full disk again while its continuation is merged") << "twice";
    QTest::newRow("a kill after its last record, finished at the opening") << "kill at end";
}

void tst_MergeAfterAStop::theNextMonthsComeInExactly()
{
    QFETCH(QString, stop);
    // Four months, each merged for the lines that follow the month before.
    for (int month = 1; month <= 4; ++month) {
        QList<Prompt::Message> asked;
        QVERIFY(mergeAnswering(extract(month), Prompt::No, &asked));
        QCOMPARE(asked.size(), month == 1 ? 0 : 1);
    }
    QCOMPARE(StudyFixture::records(db().connection()), StudyFixture::recordsOf(extractLines(4)));

    // May stops, and the program's advice is followed.
    const QString may = extract(5);
    const std::optional<MergeStart> start = startOf(may, Prompt::No);
    QVERIFY(start);
    QCOMPARE(start->offset, qint64(extractLines(4).join('\n').size() + 1));
    if (stop.startsWith(QLatin1String("full disk")) || stop == QLatin1String("twice")) {
        close();
        disk.emplace();
        QVERIFY(open());
        const bool none = stop == QLatin1String("full disk at 0");
        const QString advice = fullDiskMerge(
            may, *start, none ? 1 : StopAtLine, stop != QLatin1String("full disk, no end"));
        QCOMPARE(StudyFixture::records(db().connection()).size(),
            4 * MonthLines + (none ? 0 : RecordsPerCommit));
        if (none) {
            // Nothing of it in the study: the file merged again, as before.
            QVERIFY2(advice.endsWith(QStringLiteral("merge the file ") + may
                         + QStringLiteral(" again, answering \"Merged Before\" as now, so that "
                                          "only the lines that follow the part merged before are "
                                          "merged.")),
                qPrintable(advice));
            QVERIFY(newestContinuation().isEmpty());
            QVERIFY(mergeAnswering(may, Prompt::No));
        } else if (stop == QLatin1String("full disk, no end")) {
            QVERIFY2(advice.contains(QStringLiteral("open the study again")), qPrintable(advice));
            QVERIFY(newestContinuation().isEmpty());
            close();
            QVERIFY(open());
            ScriptedPrompts prompts;
            prompts.answer(Prompt::Yes); // keep the records and write the rest
            InterruptedMerges::Offer(db());
        } else {
            QVERIFY2(advice.contains(QStringLiteral("merge the file ") + newestContinuation()),
                qPrintable(advice));
        }
    } else if (stop == QLatin1String("cancel")) {
        const auto cancelling = atLine(StopAtLine, [](qint16& code) { code = 1; });
        ScriptedPrompts prompts;
        StudyMergeRunner(DBWrapper())
            .MergeSampleData(may, csvFormat(), QStringLiteral("Merged File"), *start);
        disconnect(cancelling);
    } else {
        close();
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QLatin1String(ChildStudy), study);
        environment.insert(QLatin1String(ChildImport), may);
        environment.insert(QLatin1String(ChildOffset), QString::number(start->offset));
        environment.insert(QLatin1String(ChildDigest), QString::fromLatin1(start->digest));
        environment.insert(QLatin1String(ChildKillAt),
            stop == QLatin1String("kill") ? QStringLiteral("line") : QStringLiteral("end"));
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForFinished(120000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        QVERIFY(open());
        ScriptedPrompts prompts;
        prompts.answer(Prompt::Yes); // keep the records and write the rest
        InterruptedMerges::Offer(db());
        QCOMPARE(prompts.titles().value(0), QStringLiteral("Interrupted Merge"));
    }

    // Its continuation file merged, with no question, as often as the
    // program names one.
    if (stop != QLatin1String("kill at end") && stop != QLatin1String("full disk at 0")) {
        QString continuation = newestContinuation();
        QVERIFY(!continuation.isEmpty());
        if (stop == QLatin1String("twice")) {
            const QString advice = fullDiskMerge(continuation, MergeStart {}, StopAtLine, true);
            QVERIFY(newestContinuation() != continuation);
            QVERIFY2(advice.contains(QStringLiteral("merge the file ") + newestContinuation()),
                qPrintable(advice));
            continuation = newestContinuation();
        }
        QList<Prompt::Message> asked;
        QVERIFY(mergeAnswering(continuation, Prompt::Cancel, &asked));
        QVERIFY(asked.isEmpty());
    }
    QCOMPARE(StudyFixture::records(db().connection()), StudyFixture::recordsOf(extractLines(5)));

    // June begins with the whole of May: exactly its own lines are offered.
    QList<Prompt::Message> asked;
    const QString june = extract(6);
    const std::optional<MergeStart> following = startOf(june, Prompt::No, &asked);
    QCOMPARE(asked.size(), 1);
    QVERIFY2(
        asked.first().text.contains(QStringLiteral("begins with the whole of the file ") + may),
        qPrintable(asked.first().text));
    QVERIFY2(asked.first().text.contains(QStringLiteral("60 lines follow the part merged before")),
        qPrintable(asked.first().text));
    QVERIFY(following);
    QCOMPARE(following->offset, QFileInfo(may).size());
    StudyMergeRunner(DBWrapper())
        .MergeSampleData(june, csvFormat(), QStringLiteral("Merged File"), *following);
    QCOMPARE(StudyFixture::records(db().connection()), StudyFixture::recordsOf(extractLines(6)));

    // July re-sorted, New Records: its own records alone come in.
    QVERIFY(mergeAnswering(extract(7, true), Prompt::No));
    QCOMPARE(StudyFixture::records(db().connection()), StudyFixture::recordsOf(extractLines(7)));
    // August, in June's order, follows June's extract: July's lines among
    // those that follow are held, so its new records are offered.
    asked.clear();
    QVERIFY(mergeAnswering(extract(8), Prompt::Retry, &asked));
    QCOMPARE(asked.size(), 1);
    QCOMPARE(StudyFixture::records(db().connection()), StudyFixture::recordsOf(extractLines(8)));
}

QString tst_MergeAfterAStop::fullDiskMerge(
    const QString& file, const MergeStart& start, int line, bool endRecorded)
{
    const auto filling = atLine(line, [this](qint16&) { disk->quota = disk->used(); });
    // Room made as the continuation file is put in place: the study records
    // the merge's end.
    if (endRecorded)
        FileUtils::SetFileLayerHook([this](const QString& operation, const QString& path) {
            if (operation == QLatin1String("rename") && path.endsWith(QLatin1String(".DAT")))
                disk->quota = -1;
            return 0;
        });
    ScriptedPrompts prompts;
    StudyMergeRunner(DBWrapper())
        .MergeSampleData(file, csvFormat(), QStringLiteral("Merged File"), start);
    FileUtils::SetFileLayerHook({});
    disconnect(filling);
    disk->quota = -1;
    if (prompts.titles() != QStringList {"Database Error"})
        return QStringLiteral("asked: ") + prompts.titles().join(QLatin1Char(','));
    return prompts.shown.first().text;
}

// May's lines came in as a file of their own: June's lines that follow the
// part merged before (April's extract) are held in part, and the question
// offers the records the study does not hold yet, which New Records merges.
void tst_MergeAfterAStop::linesThatFollowHeldInPartOfferTheNewRecords()
{
    for (int month = 1; month <= 4; ++month)
        QVERIFY(mergeAnswering(extract(month), Prompt::No));
    const QString mayAlone = dir->filePath(QStringLiteral("may-only.csv"));
    QVERIFY(TestEnvironment::writeFile(mayAlone, monthLines(5).join('\n') + '\n'));
    QVERIFY(mergeAnswering(mayAlone, Prompt::Cancel));
    QCOMPARE(StudyFixture::records(db().connection()), StudyFixture::recordsOf(extractLines(5)));

    QList<Prompt::Message> asked;
    QVERIFY(mergeAnswering(extract(6), Prompt::Retry, &asked));
    QCOMPARE(asked.first().title, QStringLiteral("Merged Before"));
    QCOMPARE(Prompt::answersOf(asked.first()),
        (QList<Prompt::Answer> {Prompt::Yes, Prompt::No, Prompt::Retry, Prompt::Cancel}));
    QCOMPARE(asked.first().captions.value(2), QStringLiteral("&New Records"));
    QCOMPARE(Prompt::defaultAnswer(asked.first()), Prompt::Cancel);
    QVERIFY2(asked.first().text.contains(QStringLiteral(
                 "New Records merges only the records of the lines that follow that the study "
                 "does not hold yet.")),
        qPrintable(asked.first().text));
    QCOMPARE(StudyFixture::records(db().connection()), StudyFixture::recordsOf(extractLines(6)));
}

// The disk filled before the merge stored a record: the message says the
// study holds what it held before, to make room first, and to merge the file
// again then; no continuation file is made, which no log would name.
void tst_MergeAfterAStop::aFullDiskSaysWhatTheStudyHoldsAndWhatToDoFirst()
{
    QVERIFY(mergeAnswering(extract(1), Prompt::No));
    const QString file = extract(2);
    const std::optional<MergeStart> start = startOf(file, Prompt::No);
    QVERIFY(start);
    close();
    disk.emplace();
    QVERIFY(open());
    QCOMPARE(fullDiskMerge(file, *start, 1, false),
        QStringLiteral("Merge interrupted after 0 records: the study cannot be written to. Disk "
                       "full. The study holds what it held before this merge: none of its records "
                       "were stored. First make room on the disk that holds the study (the folder ")
            + dir->path() + QStringLiteral("); then merge the file ") + file
            + QStringLiteral(" again, answering \"Merged Before\" as now, so that only the lines "
                             "that follow the part merged before are merged."));
    QVERIFY(newestContinuation().isEmpty());
    QCOMPARE(StudyFixture::records(db().connection()), StudyFixture::recordsOf(extractLines(1)));
}

void tst_MergeAfterAStop::correctedAndWithdrawnReportsAreTold_data()
{
    QTest::addColumn<int>("answer");        // Prompt::Answer
    QTest::addColumn<int>("field");         // the count corrected: 2 "# of AEs", 3 "# at Risk"
    QTest::addColumn<QStringList>("asked"); // what the question says, among the rest
    QTest::addColumn<QStringList>("told");  // what the end of the merge says, among the rest
    const QStringList question {
        "\r\nOf the records the study does not hold, 5 share their adverse event, drug and day "
        "with records the study holds, but not their counts: corrections.\r\nOf the records "
        "of that merge, 3 are no longer in the file: withdrawn since.\r\n\r\n",
        "\r\nReplace removes the 60 records of that merge and merges the whole file in their "
        "place (117 records): a report withdrawn since goes, a corrected count takes its new "
        "value.\r\n",
        "\r\nNew Records merges only the 65 records the study does not hold yet: it keeps both "
        "counts of the 5 corrected reports, which every analysis adds, and the 3 withdrawn "
        "reports stay.\r\n"};
    const QString done = QStringLiteral("DONE.  Merged %1 records in ");
    const QStringList newRecords {done.arg(65), "Left out 52 records that the study holds already.",
        "Kept 5 records beside records the study holds of the same adverse event, drug and day "
        "with other counts (corrections): the study holds both counts of each, and every "
        "analysis adds both."};
    QTest::newRow("New Records, # of AEs corrected")
        << int(Prompt::No) << 2 << question << newRecords;
    QTest::newRow("New Records, # at Risk corrected")
        << int(Prompt::No) << 3 << question << newRecords;
    QTest::newRow("Replace, # of AEs corrected")
        << int(Prompt::Yes) << 2 << question
        << QStringList {done.arg(117),
               "Removed the 60 records of the earlier merge that the file replaces."};
}

// January's extract merged, February's (re-sorted) holds five of its reports
// with another count and no longer three: the question counts both, New
// Records keeps the corrected reports' earlier counts beside the new ones
// and the withdrawn reports, and says so at its end; Replace leaves the
// study holding the file's records alone.
void tst_MergeAfterAStop::correctedAndWithdrawnReportsAreTold()
{
    QFETCH(int, answer);
    QFETCH(int, field);
    QFETCH(QStringList, asked);
    QFETCH(QStringList, told);
    QVERIFY(mergeAnswering(extract(1), Prompt::No));
    QList<QByteArray> january = monthLines(1);
    const QList<QByteArray> held = january;
    for (int i = 0; i < 5; ++i) {
        QList<QByteArray> fields = january[i].split(',');
        fields[field] = QByteArray::number(fields[field].toInt() + 7);
        january[i] = fields.join(',');
    }
    january.remove(5, 3);
    QList<QByteArray> lines = january + monthLines(2);
    std::shuffle(lines.begin(), lines.end(), std::mt19937(2u));
    const QString february = dir->filePath(QStringLiteral("ytd-02-corrected.csv"));
    QVERIFY(TestEnvironment::writeFile(february, lines.join('\n') + '\n'));

    QStringList infos;
    connect(&db(), &clsDB32API::InfoMessage, this,
        [&infos](const QString& text, qint16&) { infos << text; });
    QList<Prompt::Message> shown;
    QVERIFY(mergeAnswering(february, Prompt::Answer(answer), &shown));
    QVERIFY(!shown.isEmpty());
    QCOMPARE(shown.first().title, QStringLiteral("Merged Before"));
    QVERIFY2(shown.first().text.contains(QStringLiteral("The study already holds 52 of the 117 "
                                                        "records of the file ")
                 + february + QLatin1Char('.')),
        qPrintable(shown.first().text));
    for (const QString& words : std::as_const(asked))
        QVERIFY2(shown.first().text.contains(words), qPrintable(shown.first().text));
    for (const QString& words : std::as_const(told))
        QVERIFY2(!infos.filter(words).isEmpty(), qPrintable(infos.join(QLatin1Char('\n'))));
    QVERIFY2(answer != Prompt::Yes || infos.filter(QStringLiteral("Kept ")).isEmpty(),
        qPrintable(infos.join(QLatin1Char('\n'))));
    // New Records adds the file's records to January's; Replace leaves the file's alone.
    QCOMPARE(StudyFixture::records(db().connection()),
        StudyFixture::recordsOf(
            answer == Prompt::Yes ? lines : held + january.mid(0, 5) + monthLines(2)));
}

// Ten of February's records came in as a file of their own, two of them with
// counts February's extract corrects: the question on the extract, which
// begins with January's, says so, and New Records keeps both counts.
void tst_MergeAfterAStop::correctionsAmongTheLinesThatFollowAreTold()
{
    QVERIFY(mergeAnswering(extract(1), Prompt::No));
    QList<QByteArray> early = monthLines(2).mid(0, 10);
    for (int i = 0; i < 2; ++i)
        early[i].replace(",2,", ",9,");
    const QString earlyFile = dir->filePath(QStringLiteral("feb-early.csv"));
    QVERIFY(TestEnvironment::writeFile(earlyFile, early.join('\n') + '\n'));
    QVERIFY(mergeAnswering(earlyFile, Prompt::Cancel));

    QStringList infos;
    connect(&db(), &clsDB32API::InfoMessage, this,
        [&infos](const QString& text, qint16&) { infos << text; });
    QList<Prompt::Message> asked;
    QVERIFY(mergeAnswering(extract(2), Prompt::Retry, &asked));
    QVERIFY2(
        asked.first().text.contains(QStringLiteral(
            " Of the records of the lines that follow that the study does not hold, 2 share their "
            "adverse event, drug and day with records the study holds, but not their "
            "counts: corrections, merged beside them; every analysis adds both counts.")),
        qPrintable(asked.first().text));
    QVERIFY2(
        !infos.filter(QStringLiteral("Left out 8 records that the study holds already.")).isEmpty(),
        qPrintable(infos.join(QLatin1Char('\n'))));
    QVERIFY2(!infos
                  .filter(QStringLiteral("Kept 2 records beside records the study holds of the "
                                         "same adverse event, drug and day with other counts "
                                         "(corrections)"))
                  .isEmpty(),
        qPrintable(infos.join(QLatin1Char('\n'))));
    QCOMPARE(StudyFixture::records(db().connection()),
        StudyFixture::recordsOf(extractLines(2) + early.mid(0, 2)));
}

QList<Prompt::Message> tst_MergeAfterAStop::questionsOf(const QString& file)
{
    StudyMergeRunner runner(DBWrapper());
    ScriptedPrompts prompts;
    (void)ReadAndConfirm(runner, file, csvFormat());
    return prompts.shown;
}

void tst_MergeAfterAStop::theNextQuestionIsTheRestartsAfterAFullDisk_data()
{
    QTest::addColumn<QString>("road");  // how April is merged
    QTest::addColumn<QString>("write"); // the write the full disk refuses
    for (const char* road : {"plain", "lines that follow", "New Records", "continuation"})
        for (const char* write : {"log row", "commit", "end"})
            QTest::addRow("%s, at its %s", road, write) << road << write;
}

// The disk fills at one of April's writes (its log row, a commit of its
// records, its end), on each road of a merge: the message says what the study
// holds, the folder to make room in and how to go on, the gauge shows what
// the study holds, and, room made, May's questions with the program still
// open are those a restart asks.
void tst_MergeAfterAStop::theNextQuestionIsTheRestartsAfterAFullDisk()
{
    QFETCH(QString, road);
    QFETCH(QString, write);
    for (int month = 1; month <= 3; ++month)
        QVERIFY(mergeAnswering(extract(month), Prompt::No));
    QString file;
    Prompt::Answer answer = Prompt::Cancel;
    if (road == QLatin1String("plain")) {
        file = dir->filePath(QStringLiteral("april-only.csv"));
        QVERIFY(TestEnvironment::writeFile(file, monthLines(4).join('\n') + '\n'));
    } else if (road == QLatin1String("lines that follow")) {
        file = extract(4);
        answer = Prompt::No;
    } else if (road == QLatin1String("New Records")) {
        file = extract(4, true);
        answer = Prompt::No;
    } else {
        // April's merge was cancelled and kept: its continuation file is merged.
        const QString april = extract(4);
        const std::optional<MergeStart> first = startOf(april, Prompt::No);
        QVERIFY(first);
        const auto cancelling = atLine(StopAtLine, [](qint16& code) { code = 1; });
        ScriptedPrompts prompts;
        StudyMergeRunner(DBWrapper())
            .MergeSampleData(april, csvFormat(), QStringLiteral("Merged File"), *first);
        disconnect(cancelling);
        file = newestContinuation();
        QVERIFY(!file.isEmpty());
    }
    QList<Prompt::Message> asked;
    const std::optional<MergeStart> start = startOf(file, answer, &asked);
    QVERIFY(start);
    QCOMPARE(asked.size(), answer == Prompt::Cancel ? 0 : 1);

    close();
    disk.emplace();
    QVERIFY(open());
    // The gauge's last place, and the farthest it went.
    float gauge = -1;
    float farthest = -1;
    QList<QMetaObject::Connection> watching;
    watching << connect(&db(), &clsDB32API::PercentComplete, this, [&](float share, qint16&) {
        gauge = share;
        farthest = std::max(farthest, share);
    });
    if (write == QLatin1String("log row")) {
        disk->quota = disk->used();
    } else if (write == QLatin1String("commit")) {
        // No room left for the journal of the commit to come.
        watching << atLine(
            StopAtLine - 5, [this](qint16&) { disk->quota = QFileInfo(study).size(); });
    } else {
        watching << connect(
            &db(), &clsDB32API::ProgressMessage, this, [this](const QString& text, qint16&) {
                if (text.startsWith(QLatin1String("Completed merging")))
                    disk->quota = disk->used();
            });
    }
    QString told;
    {
        ScriptedPrompts prompts;
        StudyMergeRunner(DBWrapper())
            .MergeSampleData(file, csvFormat(), QStringLiteral("Merged File"), *start);
        for (const QMetaObject::Connection& connection : std::as_const(watching))
            disconnect(connection);
        disk->quota = -1; // room made
        QCOMPARE(prompts.titles(), QStringList {"Database Error"});
        told = prompts.shown.first().text;
    }
    QVERIFY2(told.contains(QStringLiteral("First make room on the disk that holds the study (the "
                                          "folder ")
                 + dir->path() + QStringLiteral(")")),
        qPrintable(told));
    if (write == QLatin1String("log row")) {
        QVERIFY2(
            told.contains(QStringLiteral("none of its records were stored")), qPrintable(told));
        QCOMPARE(gauge, 0.0f);
    } else if (write == QLatin1String("commit")) {
        QVERIFY2(told.startsWith(QStringLiteral("Merge interrupted after ")), qPrintable(told));
        // What the study holds: no farther than the line the failure met,
        // which the study does not hold.
        QVERIFY2(gauge >= 0 && gauge <= farthest,
            qPrintable(QStringLiteral("%1 after %2").arg(gauge).arg(farthest)));
    } else {
        QVERIFY2(told.contains(QStringLiteral(": every one is stored in the study, but the study "
                                              "could not record the end of this merge")),
            qPrintable(told));
        QCOMPARE(gauge, 1.0f);
    }

    // May with the program still open, then as a restart finds the study.
    const QString may = extract(5);
    const QString copy = dir->filePath(QStringLiteral("restarted.vxs"));
    QVERIFY(QFile::copy(study, copy));
    const QStringList before = QDir(dir->path()).entryList(QDir::Files);
    const QList<Prompt::Message> stillOpen = questionsOf(may);
    for (const QString& made : QDir(dir->path()).entryList(QDir::Files))
        if (!before.contains(made))
            QVERIFY(QFile::remove(dir->filePath(made)));
    close();
    study = copy;
    QVERIFY(open());
    QList<Prompt::Message> restarted;
    {
        ScriptedPrompts prompts;
        (void)InterruptedMerges::Offer(db());
        restarted = prompts.shown;
    }
    restarted << questionsOf(may);
    QStringList openTexts, restartTexts;
    for (const Prompt::Message& message : stillOpen)
        openTexts << message.title + QStringLiteral(": ") + message.text;
    for (const Prompt::Message& message : std::as_const(restarted))
        restartTexts << message.title + QStringLiteral(": ") + message.text;
    QCOMPARE(openTexts, restartTexts);
    for (qsizetype i = 0; i < stillOpen.size(); ++i)
        QCOMPARE(Prompt::answersOf(stillOpen.at(i)), Prompt::answersOf(restarted.at(i)));
}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsSet(ChildStudy)) {
        QCoreApplication app(argc, argv);
        return mergeUntilKilled();
    }
    QApplication app(argc, argv);
    tst_MergeAfterAStop test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_MergeAfterAStop.moc"
