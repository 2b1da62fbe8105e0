// Tests of the merge wizard's runner on the open study: the merge shows its
// progress in the real progress window through the program's relay, the
// user's Cancel with keep or undo reaches the merge, and a failure of the study
// is shown as a database error.
#include "Deadline.h"
#include "ReadAndConfirm.h"
#include "SmallDiskVfs.h"
#include "StudyFixture.h"
#include "TestEnvironment.h"
#include "app/TypedDate.h"
#include "app/forms/HelpService.h"
#include "app/forms/MousePointer.h"
#include "app/forms/frmStatus.h"
#include "import/ImportTextReader.h"
#include "import/MergeFileScan.h"
#include "import/RecordSample.h"
#include "import/clsMergeFormat.h"
#include "import/forms/frmMergeWizard.h"
#include "platform/ScriptedPrompts.h"
#include "studydb/clsDBWrapper.h"
#include "studydb/forms/StudyMergeRunner.h"
#include "studydb/forms/StudyWiring.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSet>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <random>

#include <cstdio>
#include <cstdlib>

namespace {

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

const QByteArray FiveLines = "A,D,1,2,01/01/2001\nB,D,1,2,01/02/2001\nC,D,1,2,01/03/2001\n"
                             "D,D,1,2,01/04/2001\nE,D,1,2,01/05/2001\n";

// Asks the runner whether to merge the file, as the wizard does.
std::optional<MergeStart> startOf(StudyMergeRunner& runner, const QString& file)
{
    return ReadAndConfirm(runner, file, csvFormat());
}

// Line i of a monthly extract: its adverse event, drug and day from i, its
// count as given.
QByteArray extractLine(int i, int count = 1)
{
    return "AE" + QByteArray::number(i) + ",Drug" + QByteArray::number(i % 7) + ','
        + QByteArray::number(count) + ",100,01/"
        + QByteArray::number(1 + i % 28).rightJustified(2, '0') + "/2019\n";
}

// The lines in a fixed shuffled order: not the order of any earlier file.
QByteArray shuffledLines(QList<QByteArray> lines, unsigned seed)
{
    std::shuffle(lines.begin(), lines.end(), std::mt19937(seed));
    return lines.join();
}

bool confirmed(StudyMergeRunner& runner, const QString& file)
{
    return startOf(runner, file).has_value();
}

// Presses the progress window's button (Cancel, or Close once it says so).
void pressStatusButton()
{
    frmStatus::instance()->findChild<QPushButton*>(QStringLiteral("cmdCancel"))->click();
}

// What a gate on a step beside the window saw: the step held, as a large
// study's would take its time, until the window's Cancel reached it.
struct CancelWait {
    std::atomic<bool> entered {false};        // the step is at the gate, waiting
    std::atomic<bool> stopSeen {false};       // the Cancel reached the step
    std::atomic<bool> onWindowThread {false}; // the step ran where no Cancel can reach it

    // The gate: it holds the step until the Cancel comes, however long the
    // window takes to press it. A step on the window's thread would hold the
    // window with it, and no Cancel could come: it goes on at once, noted.
    clsDB32API::LookGate gate()
    {
        return [this](const std::atomic<bool>& stop) {
            if (QThread::currentThread() == QCoreApplication::instance()->thread()) {
                onWindowThread = true;
                return;
            }
            entered = true;
            while (!stop.load())
                QThread::msleep(5);
            stopSeen = true;
        };
    }
};

} // namespace

class tst_StudyMergeRunner : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void cleanMergeReportsAndClosesAfterItsCountdown();
    void leftoversAreExplainedAndTheWindowWaits();
    void cancelAnswerReachesTheMerge_data();
    void cancelAnswerReachesTheMerge();
    void aCancelTakesEffectWhereItIsPressed_data();
    void aCancelTakesEffectWhereItIsPressed();
    void studyFailureIsShownAsDatabaseError();
    void aFullDiskIsToldInTheStudysWords();
    void aFailureWhileStoringLeavesTheWindowWaiting();
    void noStudyMergesNothing();
    void aFileMergedBeforeIsAskedAbout_data();
    void aFileMergedBeforeIsAskedAbout();
    void aFileThatBeginsWithAMergedOneIsAskedAtEveryPress_data();
    void aFileThatBeginsWithAMergedOneIsAskedAtEveryPress();
    void onlyTheLinesThatFollowArePartAreMerged();
    void linesThatFollowHeldAnotherWayAreNotOfferedAlone();
    void theNewLinesOfAGrownFileAreJudgedByThemselves();
    void theQuestionNamesEveryRecordOfTheFileTheStudyHolds_data();
    void theQuestionNamesEveryRecordOfTheFileTheStudyHolds();
    void theLookForRecordsHeldRunsBesideTheWindow();
    void theReadOfTheStudysRecordsRunsBesideTheWindow();
    void aFileTheStudyHoldsMostOfIsAsked_data();
    void aFileTheStudyHoldsMostOfIsAsked();
    void aFileLaidOutAgainstFixedSamplePlacesIsAsked();
    void recordsOfAnUncountedMergeAreCountedWhereCancelWorks();
    void aFileHoldingMostOfAnEarlierMergeIsAsked_data();
    void aFileHoldingMostOfAnEarlierMergeIsAsked();
    void eachAnswerMergesWhatItSays_data();
    void eachAnswerMergesWhatItSays();
    void cumulativeExtractsMergedInPlaceLeaveTheLastOne();
    void newRecordsOfAFileAllHeldMergeNothingAndSaySo();
    void theContinuationGoesOnByTheMergesRoad_data();
    void theContinuationGoesOnByTheMergesRoad();
    void aStudyReplacedWhileOpenMergesNothing();
    void aStudyThatCannotTakeAMergeIsToldBeforeAnyQuestion_data();
    void aStudyThatCannotTakeAMergeIsToldBeforeAnyQuestion();
    void cancelHeldDownHoldsTheMerge();
    void theReadBeforeTheMergeIsShownAndCancelled();
    void aCancelWhileTheIndexIsBuiltHoldsNothingAndAsksNothing();

private:
    std::unique_ptr<QTemporaryDir> dir;
    QString importFile;
    QStringList column(const QString& sql)
    {
        return StudyFixture::column(DBWrapper().clsMyDB()->connection(), sql);
    }
    // The study's records as the file's lines give them, sorted.
    QStringList records()
    {
        QStringList held = column(QStringLiteral(
            "SELECT \"AE\".\"Name\" || ',' || \"Drug\".\"Name\" || ',' || \"Report\".\"Count\""
            " || ',' || \"Report\".\"AtRisk\" || ',' || \"SampleDate\".\"Date\" FROM \"Report\""
            " JOIN \"AE\" ON \"AE\".\"ID\" = \"Report\".\"OrgAEID\""
            " JOIN \"Drug\" ON \"Drug\".\"ID\" = \"Report\".\"OrgDrugID\""
            " JOIN \"SampleDate\" ON \"SampleDate\".\"ID\" = \"Report\".\"SampleDateID\""));
        held.sort();
        return held;
    }
    // Merges the file as answered, when asked; false when nothing was merged.
    bool mergeAnswering(StudyMergeRunner& runner, const QString& file, Prompt::Answer answer,
        QList<Prompt::Message>* asked = nullptr)
    {
        ScriptedPrompts prompts;
        prompts.answer(answer);
        const std::optional<MergeStart> start = startOf(runner, file);
        if (asked)
            *asked = prompts.shown;
        if (!start)
            return false;
        runner.MergeSampleData(file, csvFormat(), QStringLiteral("Merged File"), *start);
        return true;
    }
};

void tst_StudyMergeRunner::initTestCase()
{
    TestEnvironment::init();
    StudyWiring::installWindows();
}

void tst_StudyMergeRunner::init()
{
    dir = std::make_unique<QTemporaryDir>();
    const QString study = dir->filePath(QStringLiteral("study.vxs"));
    StudyFixture::makeStudy(study);
    auto db = std::make_shared<clsDB32API>();
    QVERIFY(db->LoadSite(study));
    db->SetMergeProgressInterval(0);
    DBWrapper().setClsDB32(db);
    importFile = dir->filePath(QStringLiteral("reports.csv"));
    QVERIFY(TestEnvironment::writeFile(importFile, FiveLines));
}

void tst_StudyMergeRunner::cleanup()
{
    // A case that ends with the progress window still there (one that failed
    // before its window closed, a cancelled merge's waiting for Close) fails
    // alone: the window goes with it, so that the next case's merge starts
    // with a window of its own, not one whose Cancel was pressed.
    const bool windowLeft = frmStatus::isLoaded();
    if (windowLeft) {
        delete static_cast<QWidget*>(frmStatus::instance());
        MousePointer::setDefault();
    }
    frmStatus::setClock({});
    DBWrapper().setClsDB32(nullptr);
    QVERIFY(!windowLeft);
}

void tst_StudyMergeRunner::cleanMergeReportsAndClosesAfterItsCountdown()
{
    StudyMergeRunner runner(DBWrapper());
    runner.ShowStatus(QStringLiteral("Merging ") + importFile);
    runner.MergeSampleData(importFile, csvFormat(), QStringLiteral("Merged File"));
    QCOMPARE(column(QStringLiteral("SELECT COUNT(*) FROM \"Report\"")), QStringList {"5"});
    QVERIFY(frmStatus::isLoaded());
    QCOMPARE(frmStatus::instance()->gaugeValue(), 100.0);
    const QString info = frmStatus::instance()
                             ->findChild<QPlainTextEdit*>(QStringLiteral("txtInfo"))
                             ->toPlainText();
    QVERIFY2(info.contains(QStringLiteral("DONE.  Merged 5 records in ")), qPrintable(info));
    QCOMPARE(HelpService::contextOf(frmStatus::instance()), HelpTopic::MergeProgress);
    // No alert: the window closes by itself once its countdown has run.
    double now = 1000;
    frmStatus::setClock([&now] { return now += 1; });
    runner.HideStatus();
    QVERIFY(!frmStatus::isLoaded());
}

// A German export that groups thousands: the window names the reason and
// where to read about numbers, and stays until the user closes it, however
// long the countdown of a clean merge would have run.
void tst_StudyMergeRunner::leftoversAreExplainedAndTheWindowWaits()
{
    QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
    const auto cLocale = qScopeGuard([] { QLocale::setDefault(QLocale::c()); });
    QVERIFY(TestEnvironment::writeFile(
        importFile, "A,D,1,2,01/01/2001\nB,D,6.978,2,01/02/2001\nC,D,1.234,2,01/03/2001\n"));
    StudyMergeRunner runner(DBWrapper());
    runner.ShowStatus(QStringLiteral("Merging ") + importFile);
    runner.MergeSampleData(importFile, csvFormat(), QStringLiteral("Merged File"));
    QCOMPARE(column(QStringLiteral("SELECT COUNT(*) FROM \"Report\"")), QStringList {"1"});
    QVERIFY(frmStatus::isLoaded());
    const QString info = frmStatus::instance()
                             ->findChild<QPlainTextEdit*>(QStringLiteral("txtInfo"))
                             ->toPlainText();
    QVERIFY2(info.endsWith(QStringLiteral(
                 " merged with 2 leftovers\nWhy the lines were left over:\n2 lines (first at "
                 "line 2): Invalid or missing value for Number of Adverse Events. \"6.978\" "
                 "could be read as 6978 or as 6.978.\nHow to write numbers in the file: see "
                 "Numbers in the file on the merge's help page (F1).\n")),
        qPrintable(info));
    // F1 there opens the section the words name.
    QCOMPARE(HelpService::contextOf(frmStatus::instance()), HelpTopic::MergeNumbers);
    double now = 1000;
    frmStatus::setClock([&now] { return now += 1; });
    bool waited = false;
    QTimer::singleShot(0, this, [&] {
        waited = frmStatus::isLoaded() && frmStatus::instance()->isVisible();
        pressStatusButton();
    });
    runner.HideStatus();
    QVERIFY(waited);
    QVERIFY(!frmStatus::isLoaded());
}

void tst_StudyMergeRunner::cancelAnswerReachesTheMerge_data()
{
    QTest::addColumn<bool>("closing"); // the window is closed (Alt+F4) instead
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("reports");
    QTest::addColumn<QByteArray>("continuation");
    QTest::addColumn<QString>("told"); // the window's last message
    // Cancel is pressed while line 2 is handled; the window hands the code
    // back with line 3's progress, so line 4 is the first not read.
    const QByteArray rest("D,D,1,2,01/04/2001\r\nE,D,1,2,01/05/2001\r\n");
    const QString resume = QStringLiteral("To resume from this point, merge the file ");
    const QString removed = QStringLiteral("Merged items removed.");
    QTest::newRow("keep") << false << int(Prompt::Yes) << "3" << rest << resume;
    QTest::newRow("undo") << false << int(Prompt::No) << "0" << QByteArray() << removed;
    // Closing the window while it merges asks as Cancel does, and the window
    // stays to tell the outcome.
    QTest::newRow("closed, keep") << true << int(Prompt::Yes) << "3" << rest << resume;
    QTest::newRow("closed, undo") << true << int(Prompt::No) << "0" << QByteArray() << removed;
}

void tst_StudyMergeRunner::cancelAnswerReachesTheMerge()
{
    QFETCH(bool, closing);
    QFETCH(int, answer);
    QFETCH(QString, reports);
    QFETCH(QByteArray, continuation);
    QFETCH(QString, told);
    ScriptedPrompts prompts;
    prompts.answer(Prompt::Answer(answer));
    int lines = 0;
    connect(
        DBWrapper().clsMyDB(), &clsDB32API::PercentComplete, this, [&](float fraction, qint16&) {
            if (fraction < 1 && ++lines == 2) {
                if (!closing) {
                    pressStatusButton();
                    return;
                }
                QVERIFY(!frmStatus::instance()->close());
                // A second close, once cancelled, is refused without a question.
                QVERIFY(!frmStatus::instance()->close());
            }
        });
    StudyMergeRunner runner(DBWrapper());
    runner.ShowStatus(QStringLiteral("Merging ") + importFile);
    runner.MergeSampleData(importFile, csvFormat(), QStringLiteral("Merged File"));

    QCOMPARE(prompts.shown.size(), 1);
    QVERIFY(prompts.shown.first().text.startsWith(
        QStringLiteral("Would you like to keep the results")));
    QCOMPARE(column(QStringLiteral("SELECT COUNT(*) FROM \"Report\"")), QStringList {reports});
    QCOMPARE(TestEnvironment::readFile(dir->filePath(QStringLiteral("REPORTS.DAT"))), continuation);
    QVERIFY(frmStatus::isLoaded());
    const QString info = frmStatus::instance()
                             ->findChild<QPlainTextEdit*>(QStringLiteral("txtInfo"))
                             ->toPlainText();
    QVERIFY2(info.contains(told), qPrintable(info));
    // A kept cancel never shows the merge as done; after an undo the gauge
    // shows what the study holds of the file once the removal is over: nothing.
    if (answer == Prompt::Yes)
        QVERIFY(frmStatus::instance()->gaugeValue() < 100);
    else
        QCOMPARE(frmStatus::instance()->gaugeValue(), 0.0);
    // A cancelled merge leaves the window waiting for Close.
    QTimer::singleShot(0, this, &pressStatusButton);
    runner.HideStatus();
    QVERIFY(!frmStatus::isLoaded());
}

void tst_StudyMergeRunner::aCancelTakesEffectWhereItIsPressed_data()
{
    QTest::addColumn<QString>("step");    // the window's line at which Cancel is pressed
    QTest::addColumn<QString>("road");    // "", "after part" or "New Records"
    QTest::addColumn<QString>("reports"); // the study's reports afterwards
    QTest::addColumn<QString>("told");    // the window's log says
    QTest::addColumn<double>("gauge");
    const QString nothing
        = QStringLiteral("Merge cancelled before any record was stored: nothing was merged.");
    // Nothing is stored yet: Cancel asks nothing, stores nothing, and the
    // gauge shows it and moves no more.
    QTest::newRow("the part merged before, read again") << "Reading the part of"
                                                        << "after part"
                                                        << "5"
                                                        << "nothing was merged." << 0.0;
    QTest::newRow("the study's records, read for New Records")
        << "Reading the records the study holds"
        << "New Records"
        << "5"
        << "Merge cancelled while the study's records were read: nothing was merged." << 0.0;
    QTest::newRow("the first line") << "Merging record 0"
                                    << ""
                                    << "0" << nothing << 0.0;
    // Past the last line: too late, and said so; the whole file is stored.
    QTest::newRow("the records stored after the last line")
        << "Storing the records merged"
        << ""
        << "5"
        << "Cancel came too late: the merge had already read its last line, so nothing was "
           "cancelled; it finishes storing what it read."
        << 100.0;
}

// A Cancel is told as it took effect: before the first record it stores
// nothing and asks nothing; once the last line is read it says it came too
// late, and never asks whether to keep what it then does not stop.
void tst_StudyMergeRunner::aCancelTakesEffectWhereItIsPressed()
{
    QFETCH(QString, step);
    QFETCH(QString, road);
    QFETCH(QString, reports);
    QFETCH(QString, told);
    QFETCH(double, gauge);
    StudyMergeRunner runner(DBWrapper());
    QString file = importFile;
    MergeStart start;
    if (!road.isEmpty()) {
        runner.MergeSampleData(importFile, csvFormat(), QStringLiteral("Merged File"));
        file = dir->filePath(QStringLiteral("grown.csv"));
        QVERIFY(TestEnvironment::writeFile(file, FiveLines + "F,D,1,2,01/06/2001\n"));
        if (road == QLatin1String("after part"))
            start = MergeStart {FiveLines.size(), ImportTextReader::Digest(file, FiveLines.size())};
        else
            start.onlyNotHeld = true;
    }
    // The gauge once the window said that nothing was merged.
    QList<float> afterNothing;
    bool nothingTold = false;
    QObject listening;
    connect(DBWrapper().clsMyDB(), &clsDB32API::AlertMessage, &listening,
        [&nothingTold](const QString& text, qint16&) {
            nothingTold = nothingTold || text.endsWith(QLatin1String("nothing was merged."));
        });
    connect(
        DBWrapper().clsMyDB(), &clsDB32API::PercentComplete, &listening, [&](float share, qint16&) {
            if (nothingTold)
                afterNothing << share;
        });
    ScriptedPrompts prompts;
    prompts.answer(Prompt::Yes); // keep, were it asked
    const auto pressing = connect(DBWrapper().clsMyDB(), &clsDB32API::ProgressMessage, this,
        [&step](const QString& text, qint16&) {
            if (text.startsWith(step))
                pressStatusButton();
        });
    runner.ShowStatus(QStringLiteral("Merging ") + file);
    runner.MergeSampleData(file, csvFormat(), QStringLiteral("Merged File"), start);
    disconnect(pressing);

    QVERIFY2(prompts.shown.isEmpty(), qPrintable(prompts.titles().join(QLatin1Char(','))));
    QCOMPARE(column(QStringLiteral("SELECT COUNT(*) FROM \"Report\"")), QStringList {reports});
    const QString info = frmStatus::instance()
                             ->findChild<QPlainTextEdit*>(QStringLiteral("txtInfo"))
                             ->toPlainText();
    QVERIFY2(info.contains(told), qPrintable(info));
    QCOMPARE(frmStatus::instance()->gaugeValue(), gauge);
    for (const float share : std::as_const(afterNothing))
        QCOMPARE(share, 0.0f);
    QVERIFY(!QFileInfo::exists(dir->filePath(QStringLiteral("GROWN.DAT"))));
    QVERIFY(!QFileInfo::exists(dir->filePath(QStringLiteral("REPORTS.DAT"))));
    frmStatus::setClock([] { return 1000.0; }); // no countdown to wait for
    QTimer::singleShot(0, this, &pressStatusButton);
    runner.HideStatus();
    QVERIFY(!frmStatus::isLoaded());
}

void tst_StudyMergeRunner::studyFailureIsShownAsDatabaseError()
{
    QSqlQuery drop(DBWrapper().clsMyDB()->connection());
    QVERIFY(drop.exec(QStringLiteral("DROP VIEW \"Lab\"")));
    QVERIFY(drop.exec(QStringLiteral("DROP TABLE \"Report\"")));
    ScriptedPrompts prompts;
    StudyMergeRunner runner(DBWrapper());
    runner.MergeSampleData(importFile, csvFormat(), QStringLiteral("Merged File"));
    QCOMPARE(prompts.shown.size(), 1);
    QCOMPARE(prompts.shown.first().title, QStringLiteral("Database Error"));
    QVERIFY(prompts.shown.first().text.contains(QStringLiteral("Report")));
    QCOMPARE(DBWrapper().clsMyDB()->TransactionDepth(), 0);
}

// A merge onto a disk already full says so in the file layer's words, not
// SQLite's, with what the study holds and how to go on.
void tst_StudyMergeRunner::aFullDiskIsToldInTheStudysWords()
{
    const QString study = DBWrapper().clsMyDB()->Site().filename;
    DBWrapper().setClsDB32(nullptr);
    SmallDiskVfs disk;
    const auto closeFirst = qScopeGuard([] { DBWrapper().setClsDB32(nullptr); });
    auto db = std::make_shared<clsDB32API>();
    QVERIFY(db->LoadSite(study));
    DBWrapper().setClsDB32(db);
    disk.quota = disk.used();
    ScriptedPrompts prompts;
    StudyMergeRunner runner(DBWrapper());
    runner.ShowStatus(QStringLiteral("Merging ") + importFile);
    // As the read before the merge leaves it.
    int ignored = 0;
    frmStatus::instance()->PercentComplete(1.0, ignored);
    runner.MergeSampleData(importFile, csvFormat(), QStringLiteral("Merged File"));
    QCOMPARE(prompts.shown.size(), 1);
    QCOMPARE(prompts.shown.first().title, QStringLiteral("Database Error"));
    // What the study holds, the folder to make room in and how to go on.
    const QString wayOn
        = QStringLiteral("Merge interrupted after 0 records: the study cannot be written to. Disk "
                         "full. The study holds what it held before this merge: none of its "
                         "records were stored. First make room on the disk that holds the study "
                         "(the folder %1); then merge the file %2 again.")
              .arg(QFileInfo(study).absolutePath(), importFile);
    QCOMPARE(prompts.shown.first().text, wayOn);
    // The window does not look like a success: its gauge starts again for
    // the merge, its log says the same, and it waits for Close.
    QVERIFY(frmStatus::isLoaded());
    QCOMPARE(frmStatus::instance()->gaugeValue(), 0.0);
    QCOMPARE(
        frmStatus::instance()->findChild<QPlainTextEdit*>(QStringLiteral("txtInfo"))->toPlainText(),
        wayOn + QStringLiteral("\n"));
    bool waited = false;
    QTimer::singleShot(0, [&waited] {
        auto* close = frmStatus::instance()->findChild<QPushButton*>(QStringLiteral("cmdCancel"));
        waited = close->text() == QLatin1String("&Close");
        close->click();
    });
    frmStatus::setClock([] { return 1000.0; }); // a countdown would wait for Close too
    runner.HideStatus();
    QVERIFY(waited);
    QVERIFY(!frmStatus::isLoaded());
    disk.quota = -1;
    QCOMPARE(column(QStringLiteral("SELECT COUNT(*) FROM \"Edits\"")), QStringList {"0"});
}

// A full disk met once the merge is under way (here as it removes the
// records of the earlier merge the file replaces, its own stored) comes as a
// Database Error; the progress window tells it too, and waits for Close with
// no "DONE.", never counting down as after a success.
void tst_StudyMergeRunner::aFailureWhileStoringLeavesTheWindowWaiting()
{
    const QString study = DBWrapper().clsMyDB()->Site().filename;
    StudyMergeRunner runner(DBWrapper());
    runner.MergeSampleData(importFile, csvFormat(), QStringLiteral("Merged File"));
    const qint32 earlier
        = column(QStringLiteral("SELECT MAX(\"ID\") FROM \"Edits\" WHERE \"EditType\" = 3"))
              .value(0)
              .toInt();
    QVERIFY(earlier > 0);
    const QString later = dir->filePath(QStringLiteral("later.csv"));
    QVERIFY(TestEnvironment::writeFile(
        later, "A,D,1,2,01/01/2001\nB,D,1,2,01/02/2001\nF,D,1,2,01/06/2001\n"));
    DBWrapper().setClsDB32(nullptr);
    SmallDiskVfs disk;
    const auto closeFirst = qScopeGuard([] { DBWrapper().setClsDB32(nullptr); });
    auto db = std::make_shared<clsDB32API>();
    QVERIFY(db->LoadSite(study));
    db->SetMergeProgressInterval(0);
    DBWrapper().setClsDB32(db);
    QObject::connect(db.get(), &clsDB32API::ProgressMessage, [&disk](const QString& text, qint16&) {
        if (text.startsWith(QLatin1String("Removing the records of the merges the file replaces")))
            disk.quota = disk.used();
    });
    ScriptedPrompts prompts;
    runner.ShowStatus(QStringLiteral("Merging ") + later);
    MergeStart start;
    start.replace = {earlier};
    runner.MergeSampleData(later, csvFormat(), QStringLiteral("Merged File"), start);
    QCOMPARE(prompts.titles(), QStringList {QStringLiteral("Database Error")});
    const QString failure = prompts.shown.first().text;
    QVERIFY2(failure.startsWith(QStringLiteral("Merged 3 records, but the records of the earlier "
                                               "merge that the file replaces could not be "
                                               "removed: ")),
        qPrintable(failure));
    QVERIFY(frmStatus::isLoaded());
    const QString info = frmStatus::instance()
                             ->findChild<QPlainTextEdit*>(QStringLiteral("txtInfo"))
                             ->toPlainText();
    QVERIFY2(info.endsWith(failure + QLatin1Char('\n')), qPrintable(info));
    QVERIFY2(!info.contains(QStringLiteral("DONE.")), qPrintable(info));
    bool waited = false;
    QString step;
    QTimer::singleShot(0, [&waited, &step] {
        step = frmStatus::instance()->findChild<QLineEdit*>(QStringLiteral("txtShowMe"))->text();
        auto* close = frmStatus::instance()->findChild<QPushButton*>(QStringLiteral("cmdCancel"));
        waited = close->text() == QLatin1String("&Close");
        close->click();
    });
    frmStatus::setClock([] { return 1000.0; }); // a countdown would wait for Close too
    runner.HideStatus();
    QVERIFY(waited);
    QCOMPARE(step, QStringLiteral("Awaiting user response"));
    QVERIFY(!frmStatus::isLoaded());
}

void tst_StudyMergeRunner::noStudyMergesNothing()
{
    DBWrapper().setClsDB32(nullptr);
    ScriptedPrompts prompts;
    StudyMergeRunner runner(DBWrapper());
    runner.MergeSampleData(importFile, csvFormat(), QStringLiteral("Merged File"));
    QVERIFY(prompts.shown.isEmpty());
    QVERIFY(!QFileInfo::exists(dir->filePath(QStringLiteral("REPORTS.REC"))));
}

// A file whose lines the study holds the records of already (a second press
// of Merge) is merged again only when the user says so; No is the default.
// A file not merged before asks nothing.
void tst_StudyMergeRunner::aFileMergedBeforeIsAskedAbout_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("merged");
    QTest::newRow("No merges nothing") << int(Prompt::No) << false;
    QTest::newRow("Yes merges it again") << int(Prompt::Yes) << true;
}

void tst_StudyMergeRunner::aFileMergedBeforeIsAskedAbout()
{
    QFETCH(int, answer);
    QFETCH(bool, merged);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const auto cLocale = qScopeGuard([] { QLocale::setDefault(QLocale::c()); });
    ScriptedPrompts prompts;
    StudyMergeRunner runner(DBWrapper());
    QVERIFY(runner.EarlierParts(importFile).isEmpty());
    QVERIFY(confirmed(runner, importFile));
    QCOMPARE(prompts.shown.size(), 0);
    runner.MergeSampleData(importFile, csvFormat(), QStringLiteral("Merged File"));

    prompts.answer(Prompt::Answer(answer));
    QCOMPARE(runner.EarlierParts(importFile).keys(), QList<qint64> {QFileInfo(importFile).size()});
    QCOMPARE(confirmed(runner, importFile), merged);
    QCOMPARE(prompts.shown.size(), 1);
    const Prompt::Message& asked = prompts.shown.first();
    QCOMPARE(asked.buttons, Prompt::Buttons::YesNo);
    QCOMPARE(Prompt::defaultAnswer(asked), Prompt::No);
    QVERIFY2(asked.text.startsWith(QStringLiteral("The file ") + importFile
                 + QStringLiteral(" was merged into this study before, on ")
                 + TypedDate::ShortText(QDate::currentDate()) + QLatin1Char(':')),
        qPrintable(asked.text));
    QVERIFY2(asked.text.contains(QStringLiteral("the study holds the 5 records it gave.")),
        qPrintable(asked.text));
    QCOMPARE(column(QStringLiteral("SELECT COUNT(*) FROM \"Report\"")), QStringList {"5"});
}

// A file that begins with what an earlier merge read is asked about before
// anything is stored, at every press of Merge, however many lines follow and
// whatever its name; the question names the file merged, its day and the
// lines that follow. Each row presses twice, answering No, the file growing
// in between as `added` says.
void tst_StudyMergeRunner::aFileThatBeginsWithAMergedOneIsAskedAtEveryPress_data()
{
    QTest::addColumn<QByteArray>("merged"); // reports.csv as it was merged
    QTest::addColumn<QString>("asked");     // the file merged next
    QTest::addColumn<QByteArray>("added");  // to the file asked about, after the first press
    QTest::addColumn<QString>("question");  // the last; {merged}, {asked}, {date}
    // A monthly extract: last month's lines and this month's, under a new name.
    QTest::newRow("a report file that grew, saved under another name")
        << FiveLines << "grown.csv" << QByteArray("G,D,1,2,01/07/2001\n")
        << "The file {asked} begins with the whole of the file {merged}, which was merged into "
           "this study on {date}: the study holds the 5 records it gave. 2 lines follow the part "
           "merged before.\r\nMerging it adds the records of that part a second time.\r\n\r\n"
           "Yes merges the whole file.\r\nNo merges only the 2 lines that follow that part, from "
           "line 6 on.\r\nCancel merges nothing.";
    // Merged while a program was writing it, before its last line had its
    // end; the file goes on after the first question.
    QTest::newRow("its last line got its end after the first press")
        << FiveLines.chopped(1) << "reports.csv" << QByteArray("\nF,D,1,2,01/06/2001\n")
        << "The first part of the file {merged} was merged into this study before, on {date}: "
           "the study holds the 5 records it gave. 1 line follows the part merged "
           "before.\r\nMerging it again adds the records of that part a second "
           "time.\r\n\r\nYes merges the whole file again.\r\nNo merges only the line that "
           "follows that part, line 6.\r\nCancel merges nothing.";
}

void tst_StudyMergeRunner::aFileThatBeginsWithAMergedOneIsAskedAtEveryPress()
{
    QFETCH(QByteArray, merged);
    QFETCH(QString, asked);
    QFETCH(QByteArray, added);
    QFETCH(QString, question);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const auto cLocale = qScopeGuard([] { QLocale::setDefault(QLocale::c()); });
    QVERIFY(TestEnvironment::writeFile(importFile, merged));
    StudyMergeRunner runner(DBWrapper());
    runner.MergeSampleData(importFile, csvFormat(), QStringLiteral("Merged File"));
    QCOMPARE(column(QStringLiteral("SELECT COUNT(*) FROM \"Report\"")), QStringList {"5"});
    const QString file = dir->filePath(asked);
    if (file != importFile)
        QVERIFY(TestEnvironment::writeFile(file, merged + "F,D,1,2,01/06/2001\n"));

    ScriptedPrompts prompts;
    QVERIFY(!confirmed(runner, file)); // Cancel, the default
    QFile growing(file);
    QVERIFY(growing.open(QIODevice::Append));
    QCOMPARE(growing.write(added), added.size());
    growing.close();
    QVERIFY(!confirmed(runner, file));
    QCOMPARE(prompts.titles(), (QStringList {"Merged Before", "Merged Before"}));
    QCOMPARE(Prompt::defaultAnswer(prompts.shown.last()), Prompt::Cancel);
    QCOMPARE(prompts.shown.last().text,
        question.replace(QStringLiteral("{merged}"), importFile)
            .replace(QStringLiteral("{asked}"), file)
            .replace(QStringLiteral("{date}"), TypedDate::ShortText(QDate::currentDate())));
    QCOMPARE(column(QStringLiteral("SELECT COUNT(*) FROM \"Report\"")), QStringList {"5"});
}

// A grown file merged as "only the lines that follow the part merged before":
// those lines are merged once, at the places they have in the whole file, and
// the lines the merge tells are counted from the file's first; the file
// merged so is then known as merged before, whole.
void tst_StudyMergeRunner::onlyTheLinesThatFollowArePartAreMerged()
{
    StudyMergeRunner runner(DBWrapper());
    runner.MergeSampleData(importFile, csvFormat(), QStringLiteral("Merged File"));
    const QString grown = dir->filePath(QStringLiteral("november.csv"));
    QVERIFY(TestEnvironment::writeFile(
        grown, FiveLines + "F,D,1,2,01/06/2001\nnot a record\nG,D,1,2,01/07/2001\n"));

    ScriptedPrompts prompts;
    prompts.answer(Prompt::No);
    const std::optional<MergeStart> start = startOf(runner, grown);
    QVERIFY(start.has_value());
    QCOMPARE(start->offset, qint64(FiveLines.size()));
    runner.ShowStatus(QStringLiteral("Merging ") + grown);
    runner.MergeSampleData(grown, csvFormat(), QStringLiteral("Merged File"), *start);
    // Each record at its line's place in the file.
    QCOMPARE(column(QStringLiteral("SELECT \"AE\".\"Name\" || ' ' || \"Report\".\"FilePosition\" "
                                   "FROM \"Report\" JOIN \"AE\" ON \"AE\".\"ID\" = "
                                   "\"Report\".\"AEID\" ORDER BY \"Report\".\"ID\"")),
        (QStringList {"A 1", "B 20", "C 39", "D 58", "E 77", "F 96", "G 128"}));
    const QString info = frmStatus::instance()
                             ->findChild<QPlainTextEdit*>(QStringLiteral("txtInfo"))
                             ->toPlainText();
    QVERIFY2(info.contains(QStringLiteral("(first at line 7)")), qPrintable(info));
    QVERIFY2(info.contains(
                 QStringLiteral(", from the lines after the part merged before (lines 6 to 8)")),
        qPrintable(info));
    QTimer::singleShot(0, this, [] { pressStatusButton(); }); // the window waits: a leftover
    runner.HideStatus();

    // Merged whole now, in two parts: asked as the file merged before.
    prompts.answer(Prompt::No);
    QVERIFY(!confirmed(runner, grown));
    QVERIFY2(prompts.shown.last().text.startsWith(QStringLiteral("The file ") + grown
                 + QStringLiteral(" was merged into this study before, on ")),
        qPrintable(prompts.shown.last().text));
    QCOMPARE(column(QStringLiteral("SELECT COUNT(*) FROM \"Report\"")), QStringList {"7"});
}

// The lines after the part merged before came in another way already (the
// continuation file of a kept Cancel, merged): merging only them is not
// offered, and the question says the study holds them too; No merges nothing.
void tst_StudyMergeRunner::linesThatFollowHeldAnotherWayAreNotOfferedAlone()
{
    StudyMergeRunner runner(DBWrapper());
    runner.MergeSampleData(importFile, csvFormat(), QStringLiteral("Merged File"));
    const QByteArray rest = "F,D,1,2,01/06/2001\nG,D,1,2,01/07/2001\n";
    const QString continuation = dir->filePath(QStringLiteral("REPORTS.DAT"));
    QVERIFY(TestEnvironment::writeFile(continuation, rest));
    runner.MergeSampleData(continuation, csvFormat(), QStringLiteral("Merged File"));
    const QString grown = dir->filePath(QStringLiteral("november.csv"));
    QVERIFY(TestEnvironment::writeFile(grown, FiveLines + rest));

    ScriptedPrompts prompts;
    QVERIFY(!startOf(runner, grown).has_value()); // No, the default
    QCOMPARE(prompts.titles(), QStringList {"Merged Before"});
    const Prompt::Message& asked = prompts.shown.first();
    QCOMPARE(asked.buttons, Prompt::Buttons::YesNo);
    QCOMPARE(Prompt::defaultAnswer(asked), Prompt::No);
    // Both came by the continuation file's merge: all of them, not most.
    QVERIFY2(asked.text.contains(
                 QStringLiteral("The study holds 2 records of the lines that follow as well, all "
                                "of them from the file ")
                 + continuation + QStringLiteral(", merged on ")),
        qPrintable(asked.text));
    QCOMPARE(column(QStringLiteral("SELECT COUNT(*) FROM \"Report\"")), QStringList {"7"});
}

// The new lines of a report file that grew are offered alone whatever the
// sample of the whole file says: they are looked up by themselves, all of
// them when they are few. A study of more lines than the sample holds.
void tst_StudyMergeRunner::theNewLinesOfAGrownFileAreJudgedByThemselves()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const auto cLocale = qScopeGuard([] { QLocale::setDefault(QLocale::c()); });
    QByteArray merged;
    for (int i = 0; i < 20000; ++i)
        merged += "AE" + QByteArray::number(i) + ",Drug" + QByteArray::number(i % 7) + ",1,100,01/"
            + QByteArray::number(1 + i % 28).rightJustified(2, '0') + "/2019\n";
    QVERIFY(TestEnvironment::writeFile(importFile, merged));
    StudyMergeRunner runner(DBWrapper());
    runner.MergeSampleData(importFile, csvFormat(), QStringLiteral("Merged File"));
    QByteArray added;
    for (int i = 0; i < 5; ++i)
        added += "Nov" + QByteArray::number(i) + ",Drug1,1,100,01/02/2020\n";
    const QString grown = dir->filePath(QStringLiteral("grown.csv"));
    QVERIFY(TestEnvironment::writeFile(grown, merged + added));

    ScriptedPrompts prompts;
    prompts.answer(Prompt::No);
    const std::optional<MergeStart> start = startOf(runner, grown);
    QCOMPARE(prompts.titles(), QStringList {"Merged Before"});
    const Prompt::Message& asked = prompts.shown.first();
    QCOMPARE(asked.buttons, Prompt::Buttons::YesNoCancel);
    QVERIFY2(!asked.text.contains(QStringLiteral("The study holds")), qPrintable(asked.text));
    QVERIFY2(asked.text.contains(QStringLiteral("No merges only the 5 lines that follow that "
                                                "part, from line 20,001 on.")),
        qPrintable(asked.text));
    QVERIFY(start.has_value());
    QCOMPARE(start->offset, qint64(merged.size()));
}

// The question on a file merged before names every record of it the study
// holds, by whichever of its merges they came (this file's own, an earlier
// file's it begins with, a continuation file's), says "merged N times" only of
// the same lines merged N times, and Yes adds what it says: the whole file.
void tst_StudyMergeRunner::theQuestionNamesEveryRecordOfTheFileTheStudyHolds_data()
{
    // "merge F" merges F, "rest F" merges only the lines of F that follow
    // the part merged before, "keep F" merges F with a kept Cancel as line 4
    // is read, "continue" merges the continuation file that leaves.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("asked");
    QTest::addColumn<int>("yesAdds");
    QTest::addColumn<QString>("question"); // {a}, {grown}, {dir}, {date}
    QTest::newRow("merged twice")
        << QStringList {"merge a", "merge a"} << "a" << 5
        << "The file {a} was merged into this study before, on {date}: the study holds the 10 "
           "records its 2 merges gave. It was merged 2 times in all.\r\nMerging it again adds "
           "these records a third time.\r\n\r\nMerge the file again?";
    QTest::newRow("its lines that follow merged alone")
        << QStringList {"merge a", "rest grown"} << "grown" << 7
        << "The file {grown} was merged into this study before, on {date}: the study holds 7 "
           "records of its lines: 5 from the file {a}, merged on {date}; 2 from its lines from "
           "line 6 on, merged on {date}.\r\nMerging it again adds these records a second "
           "time.\r\n\r\nMerge the file again?";
    QTest::newRow("merged whole, and the file it begins with before")
        << QStringList {"merge a", "merge grown"} << "grown" << 7
        << "The file {grown} was merged into this study before, on {date}: the study holds 12 "
           "records of its lines: 5 from the file {a}, merged on {date}; 7 from its merge on "
           "{date}.\r\nMerging it again adds these records once more.\r\n\r\nMerge the file "
           "again?";
    // Merged to its end through its continuation file: the file merged whole.
    QTest::newRow("a kept Cancel and its continuation")
        << QStringList {"keep a", "continue"} << "a" << 5
        << "The file {a} was merged into this study before, on {date}: the study holds the 5 "
           "records it gave.\r\nMerging it again adds these records a second time.\r\n\r\nMerge "
           "the file again?";
}

void tst_StudyMergeRunner::theQuestionNamesEveryRecordOfTheFileTheStudyHolds()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, asked);
    QFETCH(int, yesAdds);
    QFETCH(QString, question);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const auto cLocale = qScopeGuard([] { QLocale::setDefault(QLocale::c()); });
    const QString grown = dir->filePath(QStringLiteral("grown.csv"));
    QVERIFY(
        TestEnvironment::writeFile(grown, FiveLines + "F,D,1,2,01/06/2001\nG,D,1,2,01/07/2001\n"));
    const auto fileOf
        = [&](const QString& name) { return name == QLatin1String("a") ? importFile : grown; };
    StudyMergeRunner runner(DBWrapper());
    clsDB32API* db = DBWrapper().clsMyDB();
    for (const QString& step : steps) {
        const QString file = fileOf(step.section(QLatin1Char(' '), 1));
        if (step.startsWith(QLatin1String("merge "))) {
            runner.MergeSampleData(file, csvFormat(), QStringLiteral("Merged File"));
        } else if (step.startsWith(QLatin1String("rest "))) {
            ScriptedPrompts answers;
            answers.answer(Prompt::No);
            const std::optional<MergeStart> start = startOf(runner, file);
            QVERIFY(start.has_value() && start->offset > 0);
            runner.MergeSampleData(file, csvFormat(), QStringLiteral("Merged File"), *start);
        } else if (step.startsWith(QLatin1String("keep "))) {
            int lines = 0;
            const QMetaObject::Connection cancel = connect(
                db, &clsDB32API::PercentComplete, this, [&](float fraction, qint16& code) {
                    if (fraction < 1 && ++lines == 3)
                        code = 1; // keep what is merged
                });
            runner.MergeSampleData(file, csvFormat(), QStringLiteral("Merged File"));
            disconnect(cancel);
        } else if (step == QLatin1String("continue")) {
            runner.MergeSampleData(dir->filePath(QStringLiteral("REPORTS.DAT")), csvFormat(),
                QStringLiteral("Merged File"));
        }
    }
    const int before = column(QStringLiteral("SELECT COUNT(*) FROM \"Report\"")).value(0).toInt();

    ScriptedPrompts prompts;
    QVERIFY(!confirmed(runner, fileOf(asked))); // the default merges nothing
    QCOMPARE(prompts.titles(), QStringList {"Merged Before"});
    const QString date = TypedDate::ShortText(QDate::currentDate());
    QCOMPARE(prompts.shown.first().text,
        question.replace(QStringLiteral("{a}"), importFile)
            .replace(QStringLiteral("{grown}"), grown)
            .replace(QStringLiteral("{dir}"), dir->path())
            .replace(QStringLiteral("{date}"), date));

    prompts.answer(Prompt::Yes);
    const std::optional<MergeStart> start = startOf(runner, fileOf(asked));
    QVERIFY(start.has_value());
    runner.MergeSampleData(fileOf(asked), csvFormat(), QStringLiteral("Merged File"), *start);
    QCOMPARE(column(QStringLiteral("SELECT COUNT(*) FROM \"Report\"")),
        QStringList {QString::number(before + yesAdds)});
}

// A merge of only the records the study does not hold begins by reading the
// study's every report, seconds in a large study: the read runs beside the
// window, which shows it and answers its Cancel, and nothing is stored.
void tst_StudyMergeRunner::theReadOfTheStudysRecordsRunsBesideTheWindow()
{
    QByteArray first, grown;
    for (int i = 0; i < 40; ++i)
        first += "AE" + QByteArray::number(i) + ",D,1,100,01/01/2019\n";
    grown = first;
    for (int i = 40; i < 50; ++i)
        grown += "AE" + QByteArray::number(i) + ",D,1,100,01/01/2019\n";
    QVERIFY(TestEnvironment::writeFile(importFile, first));
    StudyMergeRunner runner(DBWrapper());
    runner.MergeSampleData(importFile, csvFormat(), QStringLiteral("Merged File"));
    const QStringList merges = column(QStringLiteral("SELECT COUNT(*) FROM \"Edits\""));
    const QString file = dir->filePath(QStringLiteral("grown.csv"));
    QVERIFY(TestEnvironment::writeFile(file, grown));

    // The read waits for the Cancel, as a large study's would take its time.
    CancelWait read;
    clsDB32API::setRecordsNotHeldGate(read.gate());
    const auto noGate = qScopeGuard([] { clsDB32API::setRecordsNotHeldGate({}); });
    // Nothing is stored yet: the Cancel asks nothing, and the window says
    // that nothing was merged.
    ScriptedPrompts prompts;
    runner.ShowStatus(QStringLiteral("Merging ") + file);
    auto* shown = frmStatus::instance()->findChild<QLineEdit*>(QStringLiteral("txtShowMe"));
    QTimer watch; // the window's events while the read runs
    connect(&watch, &QTimer::timeout, this, [&] {
        // Cancel once the read waits at the gate: pressed before, the read
        // would stop on its own before it reached the gate.
        if (!shown->text().startsWith(QStringLiteral("Reading the records the study holds"))
            || !read.entered.load())
            return;
        watch.stop();
        pressStatusButton();
    });
    watch.start(10);
    MergeStart start;
    start.onlyNotHeld = true;
    {
        // Against a window that never shows the read, which would hold the
        // gate for ever.
        const Deadline seen(QStringLiteral("the read of the study's records to be cancelled"),
            std::chrono::minutes(5));
        runner.MergeSampleData(file, csvFormat(), QStringLiteral("Merged File"), start);
    }
    QVERIFY(!read.onWindowThread);
    QVERIFY(read.stopSeen);
    QVERIFY2(prompts.shown.isEmpty(), qPrintable(prompts.titles().join(QLatin1Char(','))));
    const QString info = frmStatus::instance()
                             ->findChild<QPlainTextEdit*>(QStringLiteral("txtInfo"))
                             ->toPlainText();
    QVERIFY2(info.contains(QStringLiteral(
                 "Merge cancelled while the study's records were read: nothing was merged.")),
        qPrintable(info));
    QVERIFY2(!info.contains(QStringLiteral("Merged items removed")), qPrintable(info));
    QTimer::singleShot(0, this, &pressStatusButton); // the window waits for Close
    runner.HideStatus();
    QCOMPARE(column(QStringLiteral("SELECT COUNT(*) FROM \"Report\"")), QStringList {"40"});
    QCOMPARE(column(QStringLiteral("SELECT COUNT(*) FROM \"Edits\"")), merges);
}

// The look for the file's records in a study without its report index reads
// every report: it runs beside the window, which shows it and keeps drawing
// and answering, and its Cancel stops it with no question, merging nothing.
void tst_StudyMergeRunner::theLookForRecordsHeldRunsBesideTheWindow()
{
    QByteArray first, reversed;
    for (int i = 0; i < 40; ++i)
        first += "AE" + QByteArray::number(i) + ",D,1,100,01/01/2019\n";
    for (int i = 39; i >= 0; --i)
        reversed += "AE" + QByteArray::number(i) + ",D,1,100,01/01/2019\n";
    QVERIFY(TestEnvironment::writeFile(importFile, first));
    StudyMergeRunner runner(DBWrapper());
    runner.MergeSampleData(importFile, csvFormat(), QStringLiteral("Merged File"));
    QVERIFY(
        QSqlQuery(DBWrapper().clsMyDB()->connection()).exec(QStringLiteral("DROP INDEX \"Key\"")));
    const QString file = dir->filePath(QStringLiteral("reversed.csv"));
    QVERIFY(TestEnvironment::writeFile(file, reversed));

    // The look waits for the Cancel, as a large study's read would take its
    // time.
    CancelWait look;
    clsDB32API::setRecordsHeldGate(look.gate());
    const auto noGate = qScopeGuard([] { clsDB32API::setRecordsHeldGate({}); });
    ScriptedPrompts prompts;
    runner.ShowStatus(QStringLiteral("Merging ") + file);
    auto* shown = frmStatus::instance()->findChild<QLineEdit*>(QStringLiteral("txtShowMe"));
    QString told;
    QTimer watch; // the window's events while the look runs
    connect(&watch, &QTimer::timeout, this, [&] {
        if (!shown->text().startsWith(QStringLiteral("Looking for")) || !look.entered.load())
            return;
        told = shown->text();
        watch.stop();
        pressStatusButton();
    });
    watch.start(10);
    {
        const Deadline seen(QStringLiteral("the look for the file's records to be cancelled"),
            std::chrono::minutes(5));
        QVERIFY(!startOf(runner, file).has_value());
    }
    QVERIFY(!look.onWindowThread);
    QVERIFY(look.stopSeen);
    QCOMPARE(told,
        QStringLiteral("Looking for the records of ") + file + QStringLiteral(" in the study"));
    QCOMPARE(prompts.shown.size(), 0);
    QVERIFY(frmStatus::instance()->AskKeepOnCancel);
    runner.TellNothingMerged(QStringLiteral("Nothing was merged."));
    double now = 1000;
    frmStatus::setClock([&now] { return now += 1; });
    runner.HideStatus();
    QCOMPARE(column(QStringLiteral("SELECT COUNT(*) FROM \"Report\"")), QStringList {"40"});
}

// Records the study holds already, most of a file's, come back by many roads:
// each is asked about before anything is stored, saying how many the study
// holds and what each answer adds, Cancel (the default) merging nothing; a file that
// shares a few records by chance merges without a question.
void tst_StudyMergeRunner::aFileTheStudyHoldsMostOfIsAsked_data()
{
    QTest::addColumn<int>("merged");       // lines of the file merged first
    QTest::addColumn<QByteArray>("asked"); // the file merged next
    QTest::addColumn<QString>("question"); // "" for none; {merged}, {asked}, {date}
    // The question on a file that holds most of the merge of {merged}: the
    // records held of the records of the file, "about" and the sample when
    // counted in one. The file's lines are all records: their number is
    // counted, what the study holds of them estimated.
    // A file changed a little also counts its corrections and, looked up
    // whole, the records withdrawn since, which New Records keeps.
    const auto question = [](const QString& held, const QString& records, const QString& added,
                              const QString& merged, const QString& sample,
                              const QString& corrected = {}, const QString& withdrawn = {}) {
        const QString about = sample.isEmpty() ? QString() : QStringLiteral("about ");
        return "The file {asked} holds most of the records of the file {merged}, merged into this "
               "study on {date} ("
            + merged + " records).\r\nThe study already holds " + about + held + " of the "
            + records + " records of the file {asked}." + sample
            + (corrected.isEmpty() ? QString()
                                   : "\r\nOf the records the study does not hold, " + corrected
                        + " share their adverse event, drug and day with records the study "
                          "holds, but not their counts: corrections.\r\nOf the records of that "
                          "merge, "
                        + withdrawn + " are no longer in the file: withdrawn since.")
            + "\r\n\r\nReplace removes the " + merged
            + " records of that merge and merges the whole file in their place (" + records
            + " records): a report withdrawn since goes, a corrected count takes its new "
              "value.\r\nNew Records merges only the "
            + (sample.isEmpty() ? added + " records the study does not hold yet"
                                : "records the study does not hold yet, about " + added)
            + (corrected.isEmpty() ? QString()
                                   : ": it keeps both counts of the " + corrected
                        + " corrected reports, which every analysis adds, and the " + withdrawn
                        + " withdrawn reports stay")
            + "." + "\r\nWhole File merges all " + records
            + " records, adding those it holds a second time: the same records twice are "
              "counted twice in every analysis.\r\nCancel merges nothing.";
    };
    // Line i of a monthly extract, its count as given.
    const auto line = [](int i, int count = 1) { return extractLine(i, count); };
    QByteArray extract; // November's: three lines gone, two counts corrected, five lines new
    for (int i = 0; i < 45; ++i)
        if (i < 5 || i > 7)
            extract += line(i, i == 10 || i == 11 ? 2 : 1);
    QTest::newRow("a cumulative extract, changed a little and grown")
        << 40 << extract << question("35", "42", "7", "40", "", "2", "3");
    QByteArray reversed;
    for (int i = 39; i >= 0; --i)
        reversed += line(i);
    QTest::newRow("the same lines in another order")
        << 40 << reversed << question("40", "40", "0", "40", "");
    // A study left without its report index (a build that failed) is read
    // through once instead of looked up in.
    QTest::newRow("the same lines in another order, the study without its index")
        << -40 << reversed << question("40", "40", "0", "40", "");
    // More lines than the sample holds: counted in the sample.
    QByteArray shuffled;
    for (int i = 0; i < 6000; ++i)
        shuffled += line(int((qint64(i) * 7919) % 6000));
    QTest::newRow("more lines than the sample, shuffled")
        << 6000 << shuffled
        << question(
               "6,000", "6,000", "0", "6,000", " (Counted in a sample of 4,096 of its lines.)");
    QByteArray otherSource; // a tenth of its lines equal to lines merged before
    for (int i = 0; i < 40; ++i)
        otherSource += i % 10 == 0 ? line(i) : line(1000 + i);
    QTest::newRow("another source, a tenth of its lines equal") << 40 << otherSource << "";
}

void tst_StudyMergeRunner::aFileTheStudyHoldsMostOfIsAsked()
{
    QFETCH(int, merged);
    QFETCH(QByteArray, asked);
    QFETCH(QString, question);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const auto cLocale = qScopeGuard([] { QLocale::setDefault(QLocale::c()); });
    const bool dropIndex = merged < 0;
    merged = std::abs(merged);
    QByteArray first;
    for (int i = 0; i < merged; ++i)
        first += "AE" + QByteArray::number(i) + ",Drug" + QByteArray::number(i % 7) + ",1,100,01/"
            + QByteArray::number(1 + i % 28).rightJustified(2, '0') + "/2019\n";
    QVERIFY(TestEnvironment::writeFile(importFile, first));
    StudyMergeRunner runner(DBWrapper());
    runner.MergeSampleData(importFile, csvFormat(), QStringLiteral("Merged File"));
    const QStringList held = column(QStringLiteral("SELECT COUNT(*) FROM \"Report\""));
    QCOMPARE(held, QStringList {QString::number(merged)});
    if (dropIndex)
        QVERIFY(QSqlQuery(DBWrapper().clsMyDB()->connection())
                    .exec(QStringLiteral("DROP INDEX \"Key\"")));
    const QString file = dir->filePath(QStringLiteral("november.csv"));
    QVERIFY(TestEnvironment::writeFile(file, asked));

    ScriptedPrompts prompts;
    const std::optional<MergeStart> start = startOf(runner, file);
    if (question.isEmpty()) {
        QVERIFY(prompts.shown.isEmpty());
        QVERIFY(start.has_value());
        QCOMPARE(start->offset, qint64(0));
        return;
    }
    QVERIFY(!start.has_value()); // Cancel, the default
    QCOMPARE(prompts.titles(), QStringList {"Merged Before"});
    QCOMPARE(Prompt::defaultAnswer(prompts.shown.first()), Prompt::Cancel);
    QCOMPARE(prompts.shown.first().text,
        question.replace(QStringLiteral("{merged}"), importFile)
            .replace(QStringLiteral("{asked}"), file)
            .replace(QStringLiteral("{date}"), TypedDate::ShortText(QDate::currentDate())));
    QCOMPARE(column(QStringLiteral("SELECT COUNT(*) FROM \"Report\"")), held);
}

// The sample of a file's lines takes other places at every read: a file two
// thirds of whose records the study holds (a third of an earlier merge's, so
// that no merge is one it holds most of), its new records on every place a
// sample of fixed places takes (as an unseeded one would), is asked about as
// any other.
void tst_StudyMergeRunner::aFileLaidOutAgainstFixedSamplePlacesIsAsked()
{
    constexpr int Lines = 3 * RecordSample::Size;
    // The places (from 1) an unseeded sample takes of a file of Lines records.
    RecordSample fixed;
    for (int place = 1; place <= Lines; ++place)
        fixed.add(QByteArray::number(place));
    QSet<int> places;
    for (const RecordSample::Line& line : fixed.sample())
        places.insert(line.bytes.toInt());
    QCOMPARE(places.size(), RecordSample::Size);
    QByteArray laidOut;
    int held = 0;
    for (int place = 1; place <= Lines; ++place)
        laidOut += places.contains(place) ? extractLine(3 * Lines + place) : extractLine(held++);
    QByteArray merged;
    for (int i = 0; i < 3 * held; ++i)
        merged += extractLine(i);
    QVERIFY(TestEnvironment::writeFile(importFile, merged));
    StudyMergeRunner runner(DBWrapper());
    runner.MergeSampleData(importFile, csvFormat(), QStringLiteral("Merged File"));
    const QStringList before = column(QStringLiteral("SELECT COUNT(*) FROM \"Report\""));
    QCOMPARE(before, QStringList {QString::number(3 * held)});
    const QString file = dir->filePath(QStringLiteral("laid out.csv"));
    QVERIFY(TestEnvironment::writeFile(file, laidOut));

    ScriptedPrompts prompts;
    QVERIFY(!startOf(runner, file).has_value()); // Cancel, the default
    QCOMPARE(prompts.titles(), QStringList {"Merged Before"});
    QVERIFY2(prompts.shown.first().text.contains(QStringLiteral("The study already holds about ")),
        qPrintable(prompts.shown.first().text));
    QCOMPARE(Prompt::defaultAnswer(prompts.shown.first()), Prompt::Cancel);
    QCOMPARE(column(QStringLiteral("SELECT COUNT(*) FROM \"Report\"")), before);
}

void tst_StudyMergeRunner::aFileHoldingMostOfAnEarlierMergeIsAsked_data()
{
    QTest::addColumn<int>("earlier");   // lines of the earlier merge, AE0..
    QTest::addColumn<int>("kept");      // of them, every kept-th in the file asked about
    QTest::addColumn<int>("added");     // new lines of that file
    QTest::addColumn<bool>("sketched"); // the earlier merge kept the sketch of its lines
    QTest::addColumn<bool>("asked");
    // The first quarter's lines, one count corrected, beside half as many
    // again new ones: 40 % held.
    QTest::newRow("a cumulative extract, 40 % held") << 300 << 1 << 450 << true << true;
    // A merge of an earlier version, without a sketch: known by its records.
    QTest::newRow("a cumulative extract, 40 % held, the earlier merge without a sketch")
        << 300 << 1 << 450 << false << true;
    // A year's extract: the first month is a small share of it, and beyond
    // what a sample of its lines could find.
    QTest::newRow("a cumulative extract, 3 % held") << 300 << 1 << 10000 << true << true;
    QTest::newRow("a cumulative extract, 9 % held, more lines merged than the sketch holds")
        << 3000 << 1 << 30000 << true << true;
    QTest::newRow("another source sharing a tenth") << 300 << 10 << 270 << true << false;
    QTest::newRow("another source sharing a tenth of a large merge")
        << 3000 << 10 << 2700 << true << false;
}

// A file that holds most of an earlier merge's records is asked about,
// whatever share of the file they are, with Replace among the answers; a
// file that shares a tenth of them by chance is not.
void tst_StudyMergeRunner::aFileHoldingMostOfAnEarlierMergeIsAsked()
{
    QFETCH(int, earlier);
    QFETCH(int, kept);
    QFETCH(int, added);
    QFETCH(bool, sketched);
    QFETCH(bool, asked);
    QList<QByteArray> first;
    for (int i = 0; i < earlier; ++i)
        first << extractLine(i);
    QVERIFY(TestEnvironment::writeFile(importFile, first.join()));
    StudyMergeRunner runner(DBWrapper());
    runner.MergeSampleData(importFile, csvFormat(), QStringLiteral("Merged File"));
    if (!sketched)
        QVERIFY(QSqlQuery(DBWrapper().clsMyDB()->connection())
                    .exec(QStringLiteral("UPDATE \"Edits\" SET \"LineSketch\" = NULL")));

    QList<QByteArray> next;
    for (int i = 0; i < earlier; i += kept)
        next << extractLine(i, i == 5 ? 2 : 1);
    for (int i = 0; i < added; ++i)
        next << extractLine(100000 + i);
    const QString file = dir->filePath(QStringLiteral("extract.csv"));
    QVERIFY(TestEnvironment::writeFile(file, shuffledLines(next, 5)));
    ScriptedPrompts prompts;
    const std::optional<MergeStart> start = startOf(runner, file);
    QCOMPARE(prompts.shown.size(), asked ? 1 : 0);
    QCOMPARE(start.has_value(), !asked); // Cancel, the default, merges nothing
    if (!asked)
        return;
    const Prompt::Message& question = prompts.shown.first();
    QCOMPARE(question.title, QStringLiteral("Merged Before"));
    QCOMPARE(question.choices,
        (QList<Prompt::Answer> {Prompt::Yes, Prompt::No, Prompt::Ignore, Prompt::Cancel}));
    QCOMPARE(Prompt::defaultAnswer(question), Prompt::Cancel);
    QVERIFY2(question.text.startsWith(QStringLiteral("The file ") + file
                 + QStringLiteral(" holds most of the records of the file ") + importFile),
        qPrintable(question.text));
}

void tst_StudyMergeRunner::eachAnswerMergesWhatItSays_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("says"); // what the question says the answer does
    QTest::addColumn<QString>("held");     // the records the study holds after, by kind
    // January: AE0..AE29, AE3 twice. February's extract, re-sorted: AE4
    // withdrawn, AE5's count corrected, AE3 three times, AE30..AE39 new.
    QTest::newRow("Replace")
        << int(Prompt::Yes)
        << QStringList {"Replace removes the 31 records of that merge and merges the whole file "
                        "in their place (41 records)"}
        << "the new file";
    QTest::newRow("New Records")
        << int(Prompt::No)
        << QStringList {"New Records merges only the 12 records the study does not hold yet: "
                        "it keeps both counts of the corrected report, which every analysis "
                        "adds, and the withdrawn report stays."}
        << "January and what is new";
    QTest::newRow("Whole File")
        << int(Prompt::Ignore)
        << QStringList {"Whole File merges all 41 records, adding those it holds a second time"}
        << "both";
    QTest::newRow("Cancel") << int(Prompt::Cancel) << QStringList {"Cancel merges nothing."}
                            << "January";
}

// Each answer adds or removes what the question says it does: Replace leaves
// the study holding the new file's records (a withdrawn report gone, a
// corrected count taking its new value), New Records adds what the study does
// not hold (a record the file holds more often than the study, the
// difference), Whole File adds all, Cancel nothing.
void tst_StudyMergeRunner::eachAnswerMergesWhatItSays()
{
    QFETCH(int, answer);
    QFETCH(QStringList, says);
    QFETCH(QString, held);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const auto cLocale = qScopeGuard([] { QLocale::setDefault(QLocale::c()); });
    QList<QByteArray> january, february;
    for (int i = 0; i < 30; ++i)
        january << extractLine(i);
    january << extractLine(3);
    for (int i = 0; i < 40; ++i) {
        if (i != 4)
            february << extractLine(i, i == 5 ? 7 : 1);
    }
    february << extractLine(3) << extractLine(3);
    QVERIFY(TestEnvironment::writeFile(importFile, january.join()));
    StudyMergeRunner runner(DBWrapper());
    runner.MergeSampleData(importFile, csvFormat(), QStringLiteral("Merged File"));
    const QStringList januaryHeld = records();
    QCOMPARE(januaryHeld.size(), 31);

    const QString file = dir->filePath(QStringLiteral("february.csv"));
    QVERIFY(TestEnvironment::writeFile(file, shuffledLines(february, 11)));
    QList<Prompt::Message> asked;
    mergeAnswering(runner, file, Prompt::Answer(answer), &asked);
    QCOMPARE(asked.size(), 1);
    for (const QString& part : says)
        QVERIFY2(asked.first().text.contains(part), qPrintable(asked.first().text));

    // The study's records, told apart by their adverse event and count.
    QMap<QString, int> kinds; // "AE3,1" -> reports
    for (const QString& record : records()) {
        const QStringList f = record.split(QLatin1Char(','));
        ++kinds[f[0] + QLatin1Char(',') + QString::number(f[2].toDouble())];
    }
    QMap<QString, int> expected;
    const auto add = [&](const QList<QByteArray>& lines) {
        for (const QByteArray& line : lines) {
            const QList<QByteArray> f = line.split(',');
            ++expected[QString::fromLatin1(f[0] + ',' + f[2])];
        }
    };
    if (held == "the new file") {
        add(february);
    } else if (held == "January and what is new") {
        add(january);
        // AE3 once more (three in the file, two held), AE5 corrected, AE30..39.
        add({extractLine(3), extractLine(5, 7)});
        for (int i = 30; i < 40; ++i)
            add({extractLine(i)});
    } else if (held == "both") {
        add(january);
        add(february);
    } else {
        add(january);
    }
    QCOMPARE(kinds, expected);
}

// A year of cumulative extracts, each re-sorted with a report withdrawn and a
// count corrected, merged month after month in place of what came before:
// the study holds the last extract's records, once each; and each month's
// question names every merge the extract holds most of.
void tst_StudyMergeRunner::cumulativeExtractsMergedInPlaceLeaveTheLastOne()
{
    StudyMergeRunner runner(DBWrapper());
    QList<QByteArray> extract;
    QMap<QString, int> last;
    for (int month = 1; month <= 4; ++month) {
        // Every earlier month's lines, one of them withdrawn and one
        // corrected, and forty new.
        QList<QByteArray> next;
        for (int i = 0; i < (month - 1) * 40; ++i)
            if (i != month * 3)
                next << extractLine(i, i == month * 3 + 1 ? month + 1 : 1);
        for (int i = (month - 1) * 40; i < month * 40; ++i)
            next << extractLine(i);
        extract = next;
        const QString file = dir->filePath(QStringLiteral("extract%1.csv").arg(month));
        QVERIFY(TestEnvironment::writeFile(file, shuffledLines(extract, unsigned(month))));
        QList<Prompt::Message> asked;
        // The second month is merged for its new records only: its merge
        // then holds those alone, and March replaces both.
        QVERIFY(mergeAnswering(runner, file, month == 2 ? Prompt::No : Prompt::Yes, &asked));
        QCOMPARE(asked.size(), month == 1 ? 0 : 1);
        if (month == 4)
            QVERIFY2(asked.first().text.contains(QStringLiteral("extract3.csv")),
                qPrintable(asked.first().text));
    }
    for (const QByteArray& line : std::as_const(extract)) {
        const QList<QByteArray> f = line.split(',');
        ++last[QString::fromLatin1(f[0] + ',' + f[2])];
    }
    QMap<QString, int> kinds;
    for (const QString& record : records()) {
        const QStringList f = record.split(QLatin1Char(','));
        ++kinds[f[0] + QLatin1Char(',') + QString::number(f[2].toDouble())];
    }
    QCOMPARE(kinds, last);
}

// New Records on a file whose records the study all holds (the same lines in
// another order) stores nothing, and says why: not as a file with no line to
// merge.
void tst_StudyMergeRunner::newRecordsOfAFileAllHeldMergeNothingAndSaySo()
{
    StudyMergeRunner runner(DBWrapper());
    runner.MergeSampleData(importFile, csvFormat(), QStringLiteral("Merged File"));
    QList<QByteArray> lines = FiveLines.split('\n');
    lines.removeLast();
    std::reverse(lines.begin(), lines.end());
    const QString file = dir->filePath(QStringLiteral("reversed.csv"));
    QVERIFY(TestEnvironment::writeFile(file, lines.join('\n') + '\n'));
    runner.ShowStatus(QStringLiteral("Merging ") + file);
    QVERIFY(mergeAnswering(runner, file, Prompt::No));
    QCOMPARE(column(QStringLiteral("SELECT COUNT(*) FROM \"Report\"")), QStringList {"5"});
    const QString info = frmStatus::instance()
                             ->findChild<QPlainTextEdit*>(QStringLiteral("txtInfo"))
                             ->toPlainText();
    QVERIFY2(info.contains(QStringLiteral("Nothing was merged: the study holds every record of ")
                 + file + QStringLiteral(" already.")),
        qPrintable(info));
    double now = 1000;
    frmStatus::setClock([&now] { return now += 1; });
    QTimer::singleShot(0, this, [] { pressStatusButton(); }); // the window waits for the user
    runner.HideStatus();
}

// New Records cancelled midway and kept leaves a continuation file, merged
// later with no question by the same road, so that the study ends with each
// record of the two files once. Replace is one change: its Cancel asks
// nothing and undoes it whole, the study holding the earlier merge's records
// alone, as before it.
void tst_StudyMergeRunner::theContinuationGoesOnByTheMergesRoad_data()
{
    QTest::addColumn<int>("answer");
    QTest::newRow("New Records") << int(Prompt::No);
    QTest::newRow("Replace") << int(Prompt::Yes);
}

void tst_StudyMergeRunner::theContinuationGoesOnByTheMergesRoad()
{
    QFETCH(int, answer);
    const bool replacing = answer == Prompt::Yes;
    StudyMergeRunner runner(DBWrapper());
    QList<QByteArray> january, february;
    for (int i = 0; i < 30; ++i)
        january << extractLine(i);
    for (int i = 0; i < 40; ++i)
        february << extractLine(i);
    QVERIFY(TestEnvironment::writeFile(importFile, january.join()));
    runner.MergeSampleData(importFile, csvFormat(), QStringLiteral("Merged File"));
    const QString file = dir->filePath(QStringLiteral("february.csv"));
    QVERIFY(TestEnvironment::writeFile(file, shuffledLines(february, 3)));

    ScriptedPrompts prompts;
    prompts.answer(Prompt::Answer(answer)); // New Records or Replace
    prompts.answer(Prompt::Yes);            // keep what was merged, at the Cancel
    const std::optional<MergeStart> start = startOf(runner, file);
    QVERIFY(start);
    QVERIFY(answer == Prompt::No ? start->onlyNotHeld : !start->replace.isEmpty());
    // Cancel as the twentieth line is merged, once the study's records are read.
    bool merging = false;
    int lines = 0;
    connect(DBWrapper().clsMyDB(), &clsDB32API::ProgressMessage, this,
        [&merging](const QString& text, qint16&) {
            merging = merging || text.startsWith(QLatin1String("Merging record"));
        });
    connect(
        DBWrapper().clsMyDB(), &clsDB32API::PercentComplete, this, [&](float fraction, qint16&) {
            if (merging && fraction < 1 && ++lines == 20)
                pressStatusButton();
        });
    const QStringList before = records();
    runner.ShowStatus(QStringLiteral("Merging ") + file);
    runner.MergeSampleData(file, csvFormat(), QStringLiteral("Merged File"), *start);
    QCOMPARE(prompts.titles().size(), replacing ? 1 : 2);
    const QString continuation = dir->filePath(QStringLiteral("FEBRUARY.DAT"));
    QCOMPARE(QFile::exists(continuation), !replacing);
    QTimer::singleShot(0, this, &pressStatusButton); // the window waits for Close
    runner.HideStatus();
    disconnect(DBWrapper().clsMyDB(), nullptr, this, nullptr);
    if (replacing) {
        QCOMPARE(records(), before);
        return;
    }

    // The continuation file is merged as the program named it: no question.
    const std::optional<MergeStart> rest = startOf(runner, continuation);
    QCOMPARE(prompts.titles().size(), 2);
    QVERIFY(rest);
    runner.MergeSampleData(continuation, csvFormat(), QStringLiteral("Merged File"), *rest);
    // Each record by its names and counts.
    const auto record = [](const QStringList& f) {
        return f[0] + QLatin1Char(',') + f[1] + QLatin1Char(',') + QString::number(f[2].toDouble())
            + QLatin1Char(',') + QString::number(f[3].toDouble());
    };
    QStringList once;
    for (const QByteArray& line : std::as_const(february))
        once << record(QString::fromLatin1(line.trimmed()).split(QLatin1Char(',')));
    once.sort();
    QStringList held;
    for (const QString& line : records())
        held << record(line.split(QLatin1Char(',')));
    held.sort();
    QCOMPARE(held, once);
}

// A merge logged without its count of records (by an earlier version) has
// them counted in the reports before the question: the progress window says
// so, and its Cancel stops the count with no question, merging nothing.
void tst_StudyMergeRunner::recordsOfAnUncountedMergeAreCountedWhereCancelWorks()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const auto cLocale = qScopeGuard([] { QLocale::setDefault(QLocale::c()); });
    ScriptedPrompts prompts;
    StudyMergeRunner runner(DBWrapper());
    runner.MergeSampleData(importFile, csvFormat(), QStringLiteral("Merged File"));
    QSqlQuery uncount(DBWrapper().clsMyDB()->connection());
    QVERIFY(uncount.exec(QStringLiteral("UPDATE \"Edits\" SET \"RecordsHeld\" = NULL")));
    uncount.finish();

    runner.ShowStatus(QStringLiteral("Merging ") + importFile);
    auto* shown = frmStatus::instance()->findChild<QLineEdit*>(QStringLiteral("txtShowMe"));
    QString counting;
    QTimer watch;
    connect(&watch, &QTimer::timeout, this, [&] {
        if (!counting.isEmpty() || !shown->text().startsWith(QLatin1String("Counting")))
            return;
        counting = shown->text();
        pressStatusButton();
    });
    watch.start(0);
    QVERIFY(!confirmed(runner, importFile));
    watch.stop();
    QCOMPARE(counting, QStringLiteral("Counting the records merged before from ") + importFile);
    QCOMPARE(prompts.shown.size(), 0);
    runner.TellNothingMerged(QStringLiteral("Nothing was merged."));
    double now = 1000;
    frmStatus::setClock([&now] { return now += 1; });
    runner.HideStatus();

    prompts.answer(Prompt::No);
    runner.ShowStatus(QStringLiteral("Merging ") + importFile);
    QVERIFY(!confirmed(runner, importFile));
    QCOMPARE(prompts.titles(), QStringList {QStringLiteral("Merged Before")});
    QVERIFY2(prompts.shown.first().text.contains(
                 QStringLiteral("the study holds the 5 records it gave.")),
        qPrintable(prompts.shown.first().text));
    QVERIFY(frmStatus::instance()->AskKeepOnCancel);
    runner.HideStatus();
    QCOMPARE(column(QStringLiteral("SELECT COUNT(*) FROM \"Report\"")), QStringList {"5"});
}

// A study whose file was replaced (a shell's mv) while it was open: the merge
// names that cause, not a read-only study, and the progress window says that
// nothing was merged and waits for Close.
void tst_StudyMergeRunner::aStudyReplacedWhileOpenMergesNothing()
{
    const QString study = DBWrapper().clsMyDB()->SiteAsRead().filename;
    const QString other = dir->filePath(QStringLiteral("other.vxs"));
    StudyFixture::makeStudy(other);
    QVERIFY(
        ::rename(QFile::encodeName(other).constData(), QFile::encodeName(study).constData()) == 0);
    ScriptedPrompts prompts;
    StudyMergeRunner runner(DBWrapper());
    runner.ShowStatus(QStringLiteral("Merging ") + importFile);
    runner.MergeSampleData(importFile, csvFormat(), QStringLiteral("Merged File"));
    QCOMPARE(prompts.shown.size(), 1);
    QCOMPARE(prompts.shown.first().title, QStringLiteral("Database Error"));
    QCOMPARE(prompts.shown.first().text,
        QStringLiteral("Couldn't merge into the study ") + study
            + QStringLiteral(": the study's file was replaced or moved while the study was open; "
                             "the file now at that name is another one. Nothing was merged. "
                             "Close the study: as it closes, Vigitrax tells what it kept of it "
                             "and where."));
    // Its Help button and F1 open what happened to the study's file, not the
    // merge's page of a data file written over.
    QCOMPARE(prompts.shown.first().helpTopic, HelpTopics::number(HelpTopic::StudyFileChanged));
    QVERIFY(frmStatus::isLoaded());
    const QString info = frmStatus::instance()
                             ->findChild<QPlainTextEdit*>(QStringLiteral("txtInfo"))
                             ->toPlainText();
    QVERIFY2(info.startsWith(QStringLiteral("Nothing was merged: the study's file was replaced")),
        qPrintable(info));
    // The window waits for Close, however long the countdown would run.
    double now = 1000;
    frmStatus::setClock([&now] { return now += 1; });
    bool waited = false;
    QTimer::singleShot(0, this, [&] {
        waited = frmStatus::isLoaded() && frmStatus::instance()->isVisible();
        pressStatusButton();
    });
    runner.HideStatus();
    QVERIFY(waited);
    // Neither study got a record.
    QCOMPARE(column(QStringLiteral("SELECT COUNT(*) FROM \"Report\"")), QStringList {"0"});
    QCOMPARE(StudyFixture::column(study, QStringLiteral("SELECT COUNT(*) FROM \"Edits\"")),
        QStringList {"0"});
}

void tst_StudyMergeRunner::aStudyThatCannotTakeAMergeIsToldBeforeAnyQuestion_data()
{
    QTest::addColumn<QString>("change"); // what happens to the study's file while it is open
    QTest::addColumn<QString>("cause");  // the refusal's words after the study's name
    QTest::addColumn<bool>("error");     // the refusal is shown as "Database Error" too
    QTest::newRow("replaced") << "replaced"
                              << "the study's file was replaced or moved while the study was "
                                 "open; the file now at that name is another one"
                              << true;
    // Named where it went, as every refusal and the closing name it.
    QTest::newRow("moved away") << "moved away"
                                << "the study's file was moved to {other} while the study was open"
                                << true;
    QTest::newRow("made read-only") << "made read-only"
                                    << "the study cannot be written to. Permission denied" << false;
}

// Merge Data into a study that holds the file's records already, once the
// study's file was replaced, moved away or made read-only while it was open:
// the refusal names the cause at once, before the file is read or the user is
// asked whether to merge it again (the open study would still answer as it
// was), and the progress window says that nothing was merged and waits.
void tst_StudyMergeRunner::aStudyThatCannotTakeAMergeIsToldBeforeAnyQuestion()
{
    QFETCH(QString, change);
    QFETCH(QString, cause);
    QFETCH(bool, error);
    ScriptedPrompts prompts;
    StudyMergeRunner runner(DBWrapper());
    runner.MergeSampleData(importFile, csvFormat(), QStringLiteral("Merged File"));
    QCOMPARE(column(QStringLiteral("SELECT COUNT(*) FROM \"Report\"")), QStringList {"5"});

    const QString study = DBWrapper().clsMyDB()->SiteAsRead().filename;
    const QString other = dir->filePath(QStringLiteral("other.vxs"));
    if (change == QLatin1String("replaced")) {
        StudyFixture::makeStudy(other);
        QCOMPARE(
            ::rename(QFile::encodeName(other).constData(), QFile::encodeName(study).constData()),
            0);
    } else if (change == QLatin1String("moved away")) {
        QCOMPARE(
            ::rename(QFile::encodeName(study).constData(), QFile::encodeName(other).constData()),
            0);
    } else {
        QVERIFY(QFile::setPermissions(study, QFile::ReadOwner));
    }

    auto* wizard = new frmMergeWizard;
    wizard->setMyDB(&runner);
    wizard->show();
    prompts.chooseFile(importFile);
    wizard->findChild<QPushButton*>(QStringLiteral("cmdSelect"))->click();
    auto* merge = wizard->findChild<QPushButton*>(QStringLiteral("cmdMerge"));
    QTRY_VERIFY(merge->isEnabled());

    // The progress window's messages when it waits for Close, then Close.
    QString shown;
    QTimer closer;
    closer.setInterval(10);
    connect(&closer, &QTimer::timeout, this, [&] {
        if (!frmStatus::isLoaded() || !frmStatus::instance()->isVisible())
            return;
        auto* close = frmStatus::instance()->findChild<QPushButton*>(QStringLiteral("cmdCancel"));
        if (QString(close->text()).remove(QLatin1Char('&')) != QLatin1String("Close"))
            return;
        closer.stop();
        shown = frmStatus::instance()
                    ->findChild<QPlainTextEdit*>(QStringLiteral("txtInfo"))
                    ->toPlainText();
        close->click();
    });
    closer.start();
    merge->click();

    cause.replace(QStringLiteral("{other}"), QFileInfo(other).canonicalFilePath());
    const QString refusal
        = QStringLiteral("Couldn't merge into the study ") + study + QStringLiteral(": ") + cause;
    if (error) {
        QCOMPARE(prompts.titles(), QStringList {QStringLiteral("Database Error")});
        QCOMPARE(prompts.shown.first().text,
            refusal + QStringLiteral(". Nothing was merged.")
                + (change == QLatin1String("moved away")
                        ? QStringLiteral(
                            " Close the study, then open it from where its file is now.")
                        : QStringLiteral(" Close the study: as it closes, Vigitrax tells what it "
                                         "kept of it and where.")));
        QVERIFY2(
            shown.startsWith(QStringLiteral("Nothing was merged: ") + cause), qPrintable(shown));
    } else {
        QCOMPARE(prompts.titles(), QStringList {});
        QVERIFY2(shown.startsWith(refusal), qPrintable(shown));
    }
    QVERIFY(!shown.contains(QStringLiteral("Reading")));
    QVERIFY(!frmStatus::isLoaded());
    QCOMPARE(column(QStringLiteral("SELECT COUNT(*) FROM \"Report\"")), QStringList {"5"});
    QFile::setPermissions(study, QFile::ReadOwner | QFile::WriteOwner);
    wizard->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Cancel pressed at a line stops the merge at that line: the merge waits while
// the button is held down and while its question is open, and Yes keeps the
// records merged when it was pressed, not those a fast merge added while the
// click came through.
void tst_StudyMergeRunner::cancelHeldDownHoldsTheMerge()
{
    QByteArray lines;
    for (int line = 1; line <= 20000; ++line)
        lines += "AE" + QByteArray::number(line % 50) + ",D,1,2,01/01/2001\n";
    QVERIFY(TestEnvironment::writeFile(importFile, lines));
    // The question, as a user answers it: after a while, during which the
    // program handles its events as under an open box.
    struct ThinkingUser : Prompt::PromptBackend {
        int& seen;
        int seenAtQuestion = -1;
        int seenAtAnswer = -1;
        explicit ThinkingUser(int& seen) : seen(seen) { Prompt::setBackend(this); }
        ~ThinkingUser() override { Prompt::setBackend(nullptr); }
        Prompt::Answer message(const Prompt::Message&) override
        {
            seenAtQuestion = seen;
            QElapsedTimer thinking;
            thinking.start();
            while (thinking.elapsed() < 30)
                QCoreApplication::processEvents();
            seenAtAnswer = seen;
            return Prompt::Yes;
        }
        Prompt::FileChoice file(const Prompt::FileRequest&) override { return {}; }
        Prompt::ColourChoice colour(const QString&, const QColor&) override { return {}; }
        Prompt::FontChoice font(const QString&, const QFont&) override { return {}; }
    };
    int seen = 0; // lines read so far, by their progress
    ThinkingUser user(seen);
    QPushButton* cancel = nullptr;
    int seenAtPress = -1;
    struct PressWatch : QObject {
        std::function<void()> pressed;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::MouseButtonPress)
                pressed();
            return false;
        }
    } watch;
    connect(
        DBWrapper().clsMyDB(), &clsDB32API::PercentComplete, this, [&](float fraction, qint16&) {
            if (fraction >= 1 || ++seen != 100)
                return;
            // Pressed as a hand does, the button let go a little later; both
            // come through the event queue.
            const QPointF inside = QPointF(cancel->rect().center());
            QCoreApplication::postEvent(cancel,
                new QMouseEvent(QEvent::MouseButtonPress, inside, cancel->mapToGlobal(inside),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
            watch.pressed = [&, inside] {
                seenAtPress = seen;
                QTimer::singleShot(20, cancel, [cancel, inside] {
                    QCoreApplication::postEvent(cancel,
                        new QMouseEvent(QEvent::MouseButtonRelease, inside,
                            cancel->mapToGlobal(inside), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier));
                });
            };
        });
    StudyMergeRunner runner(DBWrapper());
    runner.ShowStatus(QStringLiteral("Merging ") + importFile);
    cancel = frmStatus::instance()->findChild<QPushButton*>(QStringLiteral("cmdCancel"));
    cancel->installEventFilter(&watch);
    runner.MergeSampleData(importFile, csvFormat(), QStringLiteral("Merged File"));

    QVERIFY(seenAtPress >= 100);
    QCOMPARE(user.seenAtQuestion, seenAtPress);
    QCOMPARE(user.seenAtAnswer, seenAtPress); // held while the question is open
    // The line whose progress brought the press is merged, none after it.
    QCOMPARE(column(QStringLiteral("SELECT COUNT(*) FROM \"Report\"")),
        QStringList {QString::number(seenAtPress)});
    QTimer::singleShot(0, this, &pressStatusButton);
    runner.HideStatus();
    QVERIFY(!frmStatus::isLoaded());
}

// The read before the merge shows in the progress window, from its first
// beat; a Cancel there stops it with no question (nothing is stored yet), and
// a read that ends gives the merge its window back with the keep question.
void tst_StudyMergeRunner::theReadBeforeTheMergeIsShownAndCancelled()
{
    ScriptedPrompts prompts;
    StudyMergeRunner runner(DBWrapper());
    const MergeFileScan::Request request = MergeFileScan::ForMerge(importFile, csvFormat(), {});
    runner.ShowStatus(QStringLiteral("Merging ") + importFile);
    auto* shown = frmStatus::instance()->findChild<QLineEdit*>(QStringLiteral("txtShowMe"));
    QString told;
    QTimer::singleShot(0, this, [&] {
        told = shown->text();
        pressStatusButton();
    });
    MergeFileScan::Result read;
    QVERIFY(!runner.ReadBeforeMerge(request, read));
    QCOMPARE(told, QStringLiteral("Reading ") + importFile + QStringLiteral(" before merging"));
    QCOMPARE(prompts.shown.size(), 0);
    runner.TellNothingMerged(QStringLiteral("Nothing was merged."));
    double now = 1000;
    frmStatus::setClock([&now] { return now += 1; });
    runner.HideStatus();
    QVERIFY(!frmStatus::isLoaded());
    QCOMPARE(column(QStringLiteral("SELECT COUNT(*) FROM \"Report\"")), QStringList {"0"});

    runner.ShowStatus(QStringLiteral("Merging ") + importFile);
    QVERIFY(runner.ReadBeforeMerge(request, read));
    QCOMPARE(frmStatus::instance()->gaugeValue(), 100.0);
    QVERIFY(frmStatus::instance()->AskKeepOnCancel);
    runner.HideStatus();
}

// Once every line is stored, the merge only builds its index and commits: a
// Cancel held down then holds nothing, and a Cancel clicked asks nothing,
// says plainly that it came too late and goes. The progress line says what
// the merge does meanwhile. The merge ends whole.
void tst_StudyMergeRunner::aCancelWhileTheIndexIsBuiltHoldsNothingAndAsksNothing()
{
    QByteArray lines;
    for (int line = 1; line <= 5000; ++line)
        lines += "AE" + QByteArray::number(line % 50) + ",D,1,2,01/01/2001\n";
    QVERIFY(TestEnvironment::writeFile(importFile, lines));
    clsDB32API* db = DBWrapper().clsMyDB();
    db->SetMergeIndexThreshold(0);
    ScriptedPrompts prompts;
    StudyMergeRunner runner(DBWrapper());
    runner.ShowStatus(QStringLiteral("Merging ") + importFile);
    QPushButton* cancel
        = frmStatus::instance()->findChild<QPushButton*>(QStringLiteral("cmdCancel"));
    const QPointF inside = QPointF(cancel->rect().center());
    const auto mouse = [&](QEvent::Type type, Qt::MouseButtons buttons) {
        QCoreApplication::postEvent(cancel,
            new QMouseEvent(type, inside, cancel->mapToGlobal(inside), Qt::LeftButton, buttons,
                Qt::NoModifier));
    };
    bool late = false, pressed = false, released = false;
    QString lineWhileLate;
    QTimer letGo; // a wait for the release would end only when this lets it go, long after
    letGo.setSingleShot(true);
    connect(&letGo, &QTimer::timeout, this, [&] {
        released = true;
        mouse(QEvent::MouseButtonRelease, Qt::NoButton);
    });
    connect(db, &clsDB32API::CancelTooLate, this, [&](const QString&, qint16&) { late = true; });
    connect(db, &clsDB32API::PercentComplete, this, [&](float fraction, qint16&) {
        if (!late || fraction >= 1)
            return;
        lineWhileLate
            = frmStatus::instance()->findChild<QLineEdit*>(QStringLiteral("txtShowMe"))->text();
        if (pressed)
            return;
        // Pressed as the index is built, and held down.
        pressed = true;
        mouse(QEvent::MouseButtonPress, Qt::LeftButton);
        letGo.start(10000);
    });
    runner.MergeSampleData(importFile, csvFormat(), QStringLiteral("Merged File"));
    QVERIFY(pressed);
    QVERIFY2(!released, "the merge waited for the held Cancel inside the index's building");
    QCOMPARE(column(QStringLiteral("SELECT COUNT(*) FROM \"Report\"")), QStringList {"5000"});

    // Let go: a click that came too late, answered with no question.
    letGo.stop();
    released = true;
    mouse(QEvent::MouseButtonRelease, Qt::NoButton);
    QCoreApplication::processEvents();
    QCOMPARE(prompts.shown.size(), 0);
    const QString info = frmStatus::instance()
                             ->findChild<QPlainTextEdit*>(QStringLiteral("txtInfo"))
                             ->toPlainText();
    QVERIFY2(info.contains(QStringLiteral("Cancel came too late: the merge had already read its "
                                          "last line, so nothing was cancelled")),
        qPrintable(info));
    QVERIFY2(info.contains(QStringLiteral("DONE.  Merged ") + QLocale().toString(5000)),
        qPrintable(info));
    QVERIFY(
        !frmStatus::instance()->findChild<QLabel*>(QStringLiteral("lblCancelled"))->isVisible());
    QVERIFY(!cancel->isVisible());
    QCOMPARE(lineWhileLate, QStringLiteral("Storing the records merged"));
    double now = 1000;
    frmStatus::setClock([&now] { return now += 1; });
    runner.HideStatus();
    QVERIFY(!frmStatus::isLoaded());
}

QTEST_MAIN(tst_StudyMergeRunner)
#include "tst_StudyMergeRunner.moc"
