// tst_RecordExport: the export files, byte for byte, and the export run's
// messages, cancelling, failures and file replacement.
#include "NotAFile.h"
#include "SqliteSteps.h"
#include "StudyFixture.h"
#include "TestEnvironment.h"
#include "app/FileUtils.h"
#include "app/TypedDate.h"
#include "maintenance/RecordExport.h"
#include "studydb/SqliteStatement.h"
#include "studydb/StudySql.h"
#include "studydb/clsDB32API.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace {

// Records the progress calls; cancels at the given heartbeat or gauge move.
// Given a count of SQLite's steps, it keeps the most steps taken between two
// of its calls.
struct Recorder final : RecordExportProgress {
    QStringList info, progress, alerts;
    QList<double> percents;
    int heartbeats = 0;
    std::atomic<int> beatsSeen = 0; // heartbeats, as another thread sees them
    int cancelAtHeartbeat = -1;
    int cancelAtPercent = -1;
    const qint64* steps = nullptr; // SQLite's steps so far, when counted
    qint64 stepsAtLastCall = 0;
    qint64 mostStepsBetweenCalls = 0;

    void InfoMessage(const QString& text, int&) override
    {
        called();
        info << text;
    }
    void ProgressMessage(const QString& text, int&) override
    {
        called();
        progress << text;
    }
    void AlertMessage(const QString& text, int&) override
    {
        called();
        alerts << text;
    }
    void PercentComplete(double fraction, int& cancelled) override
    {
        called();
        percents << fraction;
        if (percents.size() == cancelAtPercent)
            cancelled = -1;
    }
    void HeartBeat(int& cancelled) override
    {
        ++beatsSeen;
        called();
        if (++heartbeats == cancelAtHeartbeat)
            cancelled = -1;
    }
    void called()
    {
        if (!steps)
            return;
        mostStepsBetweenCalls = std::max(mostStepsBetweenCalls, *steps - stepsAtLastCall);
        stepsAtLastCall = *steps;
    }
};

} // namespace

class tst_RecordExport : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void columnsAndLines_data();
    void columnsAndLines();
    void writesWholeFiles_data();
    void writesWholeFiles();
    void killedExportsAreCleanedUp();
    void linesMatchTheWholeLineFormat_data();
    void linesMatchTheWholeLineFormat();
    void filterTakesTheRecords_data();
    void filterTakesTheRecords();
    void reportsProgressAndStopsOnCancel_data();
    void reportsProgressAndStopsOnCancel();
    void theWindowIsToldAllAlong();
    void theFileIsSyncedBesideTheWindow();
    void aWriteTheSystemHoldsLeavesTheWindowFree();
    void countsAreGroupedAsTheDesktopGroups_data();
    void countsAreGroupedAsTheDesktopGroups();
    void unwritableFolderIsReported();
    void fullDiskKeepsTheEarlierFile_data();
    void fullDiskKeepsTheEarlierFile();
    void aFailedRecordKeepsTheEarlierFile();
    void exportToWhatIsNoFile_data();
    void exportToWhatIsNoFile();

private:
    // The alert of an export that failed and was not put in place.
    static QString notWritten(const QString& path, int number, const QString& reason)
    {
        return QStringLiteral("While writing to the file %1 error number %2 '%3' was "
                              "encountered.  The file has not been written but the program will "
                              "continue to operate normally.")
            .arg(path)
            .arg(number)
            .arg(reason);
    }
    RecordExportJob job(bool csv) const
    {
        RecordExportJob j;
        j.path = study->file(csv ? QStringLiteral("out.csv") : QStringLiteral("out.txt"));
        j.csv = csv;
        j.studyName = QStringLiteral("Fixture");
        j.consideredAEs = {QStringLiteral("Headache"), QStringLiteral("Rash \"very severe\"")};
        j.consideredDrugs = {QStringLiteral("Aspirin"), QStringLiteral("Beta")};
        return j;
    }

    std::unique_ptr<StudyFixture> study;
    qint32 headache = 0, rash = 0, aspirin = 0, beta = 0;
};

void tst_RecordExport::initTestCase()
{
    TestEnvironment::init();
    // Dates in the files are in the user's short date form.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void tst_RecordExport::init()
{
    study = std::make_unique<StudyFixture>();
    headache = study->addAE(QStringLiteral("Headache"), false);
    rash = study->addAE(QStringLiteral("Rash \"very severe\""), false);
    aspirin = study->addDrug(QStringLiteral("Aspirin"), false, false, false);
    beta = study->addDrug(QStringLiteral("Beta"), false, false, false);
    study->addReport(rash, beta, QDate(2002, 3, 4), 2.5, 12345678);
    study->addReport(headache, aspirin, QDate(2001, 1, 5), 3, 120);
}

void tst_RecordExport::cleanup()
{
    study.reset();
}

void tst_RecordExport::columnsAndLines_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("expected");
    using namespace RecordExportFormat;
    const Widths none = CalcExportColumnWidths({}, {});
    QTest::newRow("header without longer names: 48 characters")
        << TextHeader(none) << "Adverse Event Drug       Date # of AEs # at Risk";
    QTest::newRow("a 30-character drug widens its column to 31")
        << TextHeader(CalcExportColumnWidths({}, {QString(30, QLatin1Char('d'))}))
        << "Adverse Event Drug" + QString(27, QLatin1Char(' ')) + "      Date # of AEs # at Risk";
    QTest::newRow("title without a study name") << TitleLine(QString()) << "Database Records";
    QTest::newRow("csv header") << CsvHeader()
                                << R"("Adverse Event","Drug","Date","# of AEs","# at Risk")";
    QTest::newRow("csv: quotes doubled, counts without blanks, point as decimal mark") << CsvRecord(
        QStringLiteral("A \"b\""), QStringLiteral("D,1"), QDate(2003, 1, 5), 2.5,
        -12345678.0) << R"("A ""b""","D,1",2003-01-05,2.5,-12345678)";
    QTest::newRow("csv: counts beyond single precision as they are") << CsvRecord(
        QStringLiteral("A"), QStringLiteral("D"), QDate(2003, 1, 5), 20000001.0,
        12345678.9) << R"("A","D",2003-01-05,20000001,12345678.9)";
    QTest::newRow("formatted: counts rounded half away from zero") << TextRecord(none,
        QStringLiteral("Nausea"), QStringLiteral("X"), QDate(2003, 12, 25), 2.5,
        -0.5) << "Nausea        X    12/25/2003        3        -1";
    QTest::newRow("formatted: a long value is written whole, after a blank") << TextRecord(none,
        QStringLiteral("Nausea"), QStringLiteral("X"), QDate(2003, 1, 5), 1234567890.0,
        1) << "Nausea        X    01/05/2003 1234567890         1";
    QTest::newRow("formatted: a value that fills its column, after a blank") << TextRecord(none,
        QStringLiteral("Nausea"), QStringLiteral("X"), QDate(2003, 1, 5), 123456789.0,
        123456789.0) << "Nausea        X    01/05/2003 123456789 123456789";
    QTest::newRow("formatted: long values of both counts") << TextRecord(none,
        QStringLiteral("Nausea"), QStringLiteral("X"), QDate(2003, 1, 5), 1e20,
        -1234567890.0) << "Nausea        X    01/05/2003 100000000000000000000 -1234567890";
    // A count's text merges back only in 15 characters: beyond, its digits
    // and a power of ten.
    QTest::newRow("csv: fifteen characters in fixed point") << CsvRecord(QStringLiteral("A"),
        QStringLiteral("D"), QDate(2003, 1, 5), 123456789012345.0,
        0.0000000000015) << R"("A","D",2003-01-05,123456789012345,0.0000000000015)";
    QTest::newRow("csv: 21 and 17 digits with a power of ten") << CsvRecord(QStringLiteral("A"),
        QStringLiteral("D"), QDate(2003, 1, 5), 1e20, 1.5e16) << R"("A","D",2003-01-05,1e20,15e15)";
    QTest::newRow("csv: 16 digits, and small decimals") << CsvRecord(QStringLiteral("A"),
        QStringLiteral("D"), QDate(2003, 1, 5), 1234567890100000.0,
        -1.2345678901e-5) << R"("A","D",2003-01-05,12345678901e5,-12345678901e-15)";
    QTest::newRow("csv: no shorter with a power of ten") << CsvRecord(QStringLiteral("A"),
        QStringLiteral("D"), QDate(2003, 1, 5), 9007199254740992.0,
        1.2345e20) << R"("A","D",2003-01-05,9007199254740992,12345e16)";
}

void tst_RecordExport::columnsAndLines()
{
    QFETCH(QString, line);
    QFETCH(QString, expected);
    QCOMPARE(line, expected);
}

void tst_RecordExport::writesWholeFiles_data()
{
    QTest::addColumn<bool>("csv");
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("csv") << true
                         << QByteArray("\"Adverse Event\",\"Drug\",\"Date\",\"# of AEs\",\"# at "
                                       "Risk\"\r\n"
                                       "\"Headache\",\"Aspirin\",2001-01-05,3,120\r\n"
                                       "\"Rash \"\"very severe\"\"\",\"Beta\",2002-03-04,2.5,"
                                       "12345678\r\n");
    QTest::newRow("formatted")
        << false
        << QByteArray("Database Records for Fixture\r\n"
                      "Adverse Event      Drug          Date # of AEs # at Risk\r\n"
                      "Headache           Aspirin 01/05/2001        3       120\r\n"
                      "Rash \"very severe\" Beta    03/04/2002        3  12345678\r\n");
}

void tst_RecordExport::writesWholeFiles()
{
    QFETCH(bool, csv);
    QFETCH(QByteArray, content);
    const RecordExportJob j = job(csv);
    // An older file of that name is replaced by the whole new one, and no
    // temporary file is left beside it.
    QVERIFY(TestEnvironment::writeFile(j.path, QByteArray(5000, 'x')));
    Recorder progress;
    const RecordExportOutcome outcome = RecordExport::Run(*study->db(), j, progress);
    QCOMPARE(outcome.result, RecordExportOutcome::Result::Written);
    QCOMPARE(outcome.written, 2);
    QCOMPARE(TestEnvironment::readFile(j.path), content);
    QCOMPARE(QDir(study->folder()).entryList({QStringLiteral("out*")}, QDir::Files).size(), 1);
    QCOMPARE(progress.info,
        QStringList({"Assembling records for export...", "2 records found.",
            "Exporting to " + j.path, "2 records output."}));
    QCOMPARE(progress.progress, QStringList {"2 records output."});
    QVERIFY(progress.alerts.isEmpty());
}

// Exports that were killed left their hidden partial files in the folder; the
// next export there removes those of the program's own name that no export
// is still writing, and none of the user's files.
void tst_RecordExport::killedExportsAreCleanedUp()
{
    const RecordExportJob j = job(true);
    const QDir folder(study->folder());
    const QStringList killed {".out.csv.vigitrax-part-a1b2c3", ".all.txt.vigitrax-part-0z9y8x"};
    const QString live = QStringLiteral(".other.csv.vigitrax-part-000000");
    const QStringList users {".out.csv.part-a1b2c3", ".notes.csv.bak", ".out.csv.old"};
    for (const QString& name : killed + users + QStringList {live})
        QVERIFY(TestEnvironment::writeFile(folder.filePath(name), "\"Adverse Event\",\"Dr"));
    const int held = ::open(QFile::encodeName(folder.filePath(live)).constData(), O_RDONLY);
    QVERIFY(held >= 0);
    const auto letGo = qScopeGuard([held] { ::close(held); });
    QVERIFY(::flock(held, LOCK_EX) == 0);
    Recorder progress;
    QCOMPARE(
        RecordExport::Run(*study->db(), j, progress).result, RecordExportOutcome::Result::Written);
    for (const QString& name : killed)
        QVERIFY2(!folder.exists(name), qPrintable(name));
    for (const QString& name : users + QStringList {live})
        QVERIFY2(folder.exists(name), qPrintable(name));
}

void tst_RecordExport::linesMatchTheWholeLineFormat_data()
{
    QTest::addColumn<bool>("csv");
    QTest::newRow("csv") << true;
    QTest::newRow("formatted") << false;
}

void tst_RecordExport::linesMatchTheWholeLineFormat()
{
    // The export builds its lines from pieces formatted once per name and
    // date; they must equal the whole-line format of each record read through
    // the study's plain listing. Names with blanks, tabs and a no-break space
    // about them, quotes, commas, accents and a character outside the Basic
    // Multilingual Plane (two UTF-16 units of width); counts of every kind.
    const QStringList aeNames = {QStringLiteral("  Vertigo\t"), QStringLiteral("Ménière's"),
        QStringLiteral("Pain, \"sharp\"\u00A0"), QStringLiteral("Smile \U0001F600"),
        QStringLiteral("x")};
    const QStringList drugNames = {QStringLiteral(" Zeta "), QStringLiteral("Ä-drug"),
        QStringLiteral("d,\"q\""), QStringLiteral("Long drug name with 30 letters")};
    const QList<double> counts = {0, 2.5, -0.5, 1.5, 0.1, 12345678, 1e7, -3.25, 1234567.9, 7};
    QList<qint32> aes, drugs;
    for (const QString& n : aeNames)
        aes << study->addAE(n, false);
    for (const QString& n : drugNames)
        drugs << study->addDrug(n, false, false, false);
    int i = 0;
    for (qint32 ae : aes)
        for (qint32 drug : drugs)
            for (int d = 0; d < 3; ++d, ++i)
                study->addReport(ae, drug, QDate(1999 + d, 1 + i % 12, 1 + i % 28),
                    counts[i % counts.size()], counts[(i * 7 + 3) % counts.size()]);

    QFETCH(bool, csv);
    RecordExportJob j = job(csv);
    j.consideredAEs = aeNames;
    j.consideredDrugs = drugNames;
    const RecordExportFormat::Widths widths
        = RecordExportFormat::CalcExportColumnWidths(j.consideredAEs, j.consideredDrugs);
    QByteArray expected = csv ? RecordExportFormat::CsvHeader().toUtf8() + "\r\n"
                              : RecordExportFormat::TitleLine(j.studyName).toUtf8() + "\r\n"
            + RecordExportFormat::TextHeader(widths).toUtf8() + "\r\n";
    std::optional<QSqlQuery> listed = study->db()->PrintExport(RecordFilter());
    QVERIFY(listed);
    int lines = 0;
    while (listed->next()) {
        const QString ae = listed->value(2).toString().trimmed();
        const QString drug = listed->value(3).toString().trimmed();
        const QDate date = StudySql::DateOf(listed->value(4));
        const double numAEs = listed->value(5).toDouble();
        const double numAtRisk = listed->value(6).toDouble();
        expected
            += (csv ? RecordExportFormat::CsvRecord(ae, drug, date, numAEs, numAtRisk)
                    : RecordExportFormat::TextRecord(widths, ae, drug, date, numAEs, numAtRisk))
                   .toUtf8()
            + "\r\n";
        ++lines;
    }
    QCOMPARE(lines, 2 + aeNames.size() * drugNames.size() * 3);

    Recorder progress;
    const RecordExportOutcome outcome = RecordExport::Run(*study->db(), j, progress);
    QCOMPARE(outcome.result, RecordExportOutcome::Result::Written);
    QCOMPARE(TestEnvironment::readFile(j.path), expected);
}

void tst_RecordExport::filterTakesTheRecords_data()
{
    QTest::addColumn<int>("which");
    QTest::addColumn<int>("lines"); // record lines in the CSV file
    QTest::newRow("everything") << 0 << 2;
    QTest::newRow("no adverse event selected") << 1 << 0;
    QTest::newRow("one drug by its ID") << 2 << 1;
    QTest::newRow("end date only") << 3 << 1;
}

void tst_RecordExport::filterTakesTheRecords()
{
    QFETCH(int, which);
    QFETCH(int, lines);
    RecordExportJob j = job(true);
    if (which == 1)
        j.filter.adverseEventIDs = QList<qint32> {};
    if (which == 2)
        j.filter.drugIDs = QList<qint32> {beta};
    if (which == 3)
        j.filter.endDate = QDate(2001, 12, 31);
    // An earlier export at the path, which an export of nothing leaves as it is.
    const QByteArray earlier = "earlier export\r\n";
    QVERIFY(TestEnvironment::writeFile(j.path, earlier));
    Recorder progress;
    const RecordExportOutcome outcome = RecordExport::Run(*study->db(), j, progress);
    QCOMPARE(outcome.written, lines);
    if (lines == 0) {
        // Told as news that waits to be read, and no file of the heading alone.
        QCOMPARE(outcome.result, RecordExportOutcome::Result::NoRecords);
        QCOMPARE(progress.alerts,
            QStringList {"No records match the filter criteria.  No file has been written."});
        QCOMPARE(TestEnvironment::readFile(j.path), earlier);
        return;
    }
    QVERIFY(progress.alerts.isEmpty());
    const QList<QByteArray> written = TestEnvironment::readFile(j.path).split('\n');
    QCOMPARE(written.size() - 2, lines); // the header and the empty piece after the last CR LF
}

void tst_RecordExport::reportsProgressAndStopsOnCancel_data()
{
    QTest::addColumn<int>("cancelAtHeartbeat");
    QTest::addColumn<int>("written");
    QTest::addColumn<QStringList>("progressLines");
    QTest::addColumn<QList<double>>("percents");
    QTest::newRow("250 records") << -1 << 250
                                 << QStringList {"100 records output.", "200 records output.",
                                        "250 records output."}
                                 << QList<double> {0.4, 0.8, 1.0};
    // Cancel is pressed while the window handles the heartbeat of record 100.
    QTest::newRow("cancel after 100")
        << 10 << 100 << QStringList {"100 records output.", "100 records output."}
        << QList<double> {0.4, 0.4};
}

void tst_RecordExport::reportsProgressAndStopsOnCancel()
{
    QFETCH(int, cancelAtHeartbeat);
    QFETCH(int, written);
    QFETCH(QStringList, progressLines);
    QFETCH(QList<double>, percents);
    for (int i = 2; i < 250; ++i)
        study->addReport(headache, beta, QDate(2005, 1, 1).addDays(i), i, i);
    Recorder progress;
    progress.cancelAtHeartbeat = cancelAtHeartbeat;
    const RecordExportJob j = job(true);
    auto syncs = std::make_shared<std::atomic<int>>(0);
    FileUtils::SetFileLayerHook([=](const QString& operation, const QString& path) {
        if (path == j.path && operation == QLatin1String("sync"))
            ++*syncs;
        return 0;
    });
    const auto unhook = qScopeGuard([] { FileUtils::SetFileLayerHook({}); });
    const RecordExportOutcome outcome = RecordExport::Run(*study->db(), j, progress);
    QCOMPARE(outcome.written, written);
    // A whole export waits until the disk has it; a cancelled one is put in
    // place at once, the system writing it to the disk in its own time.
    QCOMPARE(syncs->load(), cancelAtHeartbeat < 0 ? 1 : 0);
    QCOMPARE(progress.progress, progressLines);
    QCOMPARE(progress.percents, percents);
    // What was written before the stop is in the file.
    QCOMPARE(TestEnvironment::readFile(j.path).count("\r\n"), written + 1);
    QCOMPARE(outcome.result,
        cancelAtHeartbeat < 0 ? RecordExportOutcome::Result::Written
                              : RecordExportOutcome::Result::Cancelled);
    // The log ends with the count, which stays in view as the window counts
    // down to its closing (the progress line is taken by the countdown).
    QCOMPARE(progress.info.last(),
        cancelAtHeartbeat < 0 ? QStringLiteral("250 records output.")
                              : QStringLiteral("Export cancelled: ") + j.path
                + QStringLiteral(" holds the 100 records output before Cancel."));
}

// However large the study, the progress window is told something every few
// milliseconds: between any two calls SQLite takes a small share of the steps
// of the whole export (one ordered query would read every record before its
// first row, and a count of them all is as long), and a Cancel while the
// records are counted ends the export there, the file of the heading alone
// put in place.
void tst_RecordExport::theWindowIsToldAllAlong()
{
    QList<qint32> aes, drugs;
    for (int i = 0; i < 40; ++i)
        aes << study->addAE(QStringLiteral("Event %1").arg(39 - i), false);
    for (int i = 0; i < 50; ++i)
        drugs << study->addDrug(QStringLiteral("Drug %1").arg(i * 7 % 50), false, false, false);
    for (qint32 drug : drugs)
        for (qint32 ae : aes)
            for (int d = 0; d < 20; ++d)
                study->addReport(ae, drug, QDate(2001, 1, 1).addDays(d * 3), d, 100);
    const RecordExportJob j = job(true);
    SqliteSteps steps(SqliteStatement::handleOf(study->db()->connection()));
    Recorder progress;
    progress.steps = steps.counter();
    const RecordExportOutcome outcome = RecordExport::Run(*study->db(), j, progress);
    QCOMPARE(outcome.result, RecordExportOutcome::Result::Written);
    QCOMPARE(outcome.written, 2 + 40 * 50 * 20);
    QVERIFY2(progress.mostStepsBetweenCalls * 5 < steps.count(),
        qPrintable(QStringLiteral("%1 of %2 steps without a call")
                       .arg(progress.mostStepsBetweenCalls)
                       .arg(steps.count())));
    // In the order of the listing: by adverse event, drug and date.
    const QByteArray written = TestEnvironment::readFile(j.path);
    const QList<QByteArray> lines = written.split('\n');
    QCOMPARE(lines.at(1), QByteArray("\"Event 0\",\"Drug 0\",2001-01-01,0,100\r"));
    QCOMPARE(lines.at(20), QByteArray("\"Event 0\",\"Drug 0\",2001-02-27,19,100\r"));
    QCOMPARE(lines.at(21), QByteArray("\"Event 0\",\"Drug 1\",2001-01-01,0,100\r"));

    // Cancel at the gauge's first move, while the records are counted.
    const qint64 wholeExport = steps.restart();
    Recorder cancelling;
    cancelling.cancelAtPercent = 1;
    const RecordExportOutcome cancelled = RecordExport::Run(*study->db(), j, cancelling);
    QCOMPARE(cancelled.result, RecordExportOutcome::Result::Cancelled);
    QCOMPARE(cancelled.written, 0);
    QCOMPARE(cancelling.info.last(),
        QStringLiteral("Export cancelled before any record was output: ") + j.path
            + QStringLiteral(" holds the heading alone."));
    QCOMPARE(TestEnvironment::readFile(j.path), lines.at(0) + '\n');
    // The gauge, which followed the count, ends at what the file holds: nothing.
    QCOMPARE(cancelling.percents.last(), 0.0);
    QVERIFY2(steps.count() * 5 < wholeExport,
        qPrintable(QStringLiteral("%1 of %2 steps").arg(steps.count()).arg(wholeExport)));
}

// Syncing the file to the disk, the longest step of a large export, runs beside
// the window's thread, whose events go on meanwhile.
void tst_RecordExport::theFileIsSyncedBesideTheWindow()
{
    const RecordExportJob j = job(true);
    auto syncs = std::make_shared<std::atomic<int>>(0);
    auto onTheWindowsThread = std::make_shared<std::atomic<int>>(0);
    FileUtils::SetFileLayerHook([=](const QString& operation, const QString& path) {
        if (path == j.path && operation == QLatin1String("sync")) {
            ++*syncs;
            if (QThread::currentThread() == QCoreApplication::instance()->thread())
                ++*onTheWindowsThread;
        }
        return 0;
    });
    const auto unhook = qScopeGuard([] { FileUtils::SetFileLayerHook({}); });
    Recorder progress;
    QCOMPARE(
        RecordExport::Run(*study->db(), j, progress).result, RecordExportOutcome::Result::Written);
    QCOMPARE(syncs->load(), 1);
    QCOMPARE(onTheWindowsThread->load(), 0);
    QCOMPARE(TestEnvironment::readFile(j.path).count("\r\n"), 3);
}

// A write of the file that the system holds (the disk behind with other
// programs' writes) never holds the window's thread: its events go on, and a
// Cancel pressed meanwhile is taken. The first block's write here waits until
// the window has had three more heartbeats, for a few seconds at most.
void tst_RecordExport::aWriteTheSystemHoldsLeavesTheWindowFree()
{
    for (int i = 0; i < 3000; ++i)
        study->addReport(headache, beta, QDate(2005, 1, 1).addDays(i % 500), i, 100);
    const RecordExportJob j = job(true);
    Recorder progress;
    auto held = std::make_shared<std::atomic<bool>>(false);
    auto writes = std::make_shared<std::atomic<int>>(0);
    FileUtils::SetFileLayerHook([=, &progress](const QString& operation, const QString& path) {
        if (path != j.path || operation != QLatin1String("write") || ++*writes > 1)
            return 0;
        const int beats = progress.beatsSeen;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (progress.beatsSeen < beats + 3) {
            if (std::chrono::steady_clock::now() > until) {
                *held = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return 0;
    });
    const auto unhook = qScopeGuard([] { FileUtils::SetFileLayerHook({}); });
    const RecordExportOutcome outcome = RecordExport::Run(*study->db(), j, progress);
    QVERIFY2(!held->load(), "the window's thread waited for the write");
    QCOMPARE(outcome.result, RecordExportOutcome::Result::Written);
    QCOMPARE(TestEnvironment::readFile(j.path).count("\r\n"), 3003);
}

// The counts the export tells are grouped as the desktop groups numbers, as
// the merge tells its counts.
void tst_RecordExport::countsAreGroupedAsTheDesktopGroups_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("found");
    QTest::addColumn<QString>("output"); // the last progress line
    QTest::newRow("English") << "en_US"
                             << "1,234 records found."
                             << "1,234 records output.";
    QTest::newRow("German") << "de_DE"
                            << "1.234 records found."
                            << "1.234 records output.";
    QTest::newRow("French") << "fr_FR" << QStringLiteral("1\u202F234 records found.")
                            << QStringLiteral("1\u202F234 records output.");
}

void tst_RecordExport::countsAreGroupedAsTheDesktopGroups()
{
    QFETCH(QString, locale);
    QFETCH(QString, found);
    QFETCH(QString, output);
    for (int i = 2; i < 1234; ++i)
        study->addReport(headache, beta, QDate(2005, 1, 1).addDays(i), i, i);
    const QLocale before;
    QLocale::setDefault(QLocale(locale));
    const auto restore = qScopeGuard([&] { QLocale::setDefault(before); });
    Recorder progress;
    const RecordExportOutcome outcome = RecordExport::Run(*study->db(), job(true), progress);
    QCOMPARE(outcome.written, 1234);
    QVERIFY2(progress.info.contains(found), qPrintable(progress.info.join(" | ")));
    QCOMPARE(progress.progress.last(), output);
    // The count the log keeps once the file is in place, and after a Cancel.
    QCOMPARE(progress.info.last(), output);
    Recorder cancelling;
    cancelling.cancelAtHeartbeat = 110; // at the 1100th record
    const RecordExportJob j = job(true);
    QCOMPARE(RecordExport::Run(*study->db(), j, cancelling).result,
        RecordExportOutcome::Result::Cancelled);
    QCOMPARE(cancelling.info.last(),
        QStringLiteral("Export cancelled: ") + j.path + QStringLiteral(" holds the ")
            + QLocale().toString(1100) + QStringLiteral(" records output before Cancel."));
}

void tst_RecordExport::unwritableFolderIsReported()
{
    RecordExportJob j = job(true);
    j.path = study->file(QStringLiteral("missing/out.csv"));
    Recorder progress;
    const RecordExportOutcome outcome = RecordExport::Run(*study->db(), j, progress);
    QCOMPARE(outcome.result, RecordExportOutcome::Result::Failed);
    QCOMPARE(progress.progress, QStringList {"Data Export Error!"});
    QCOMPARE(progress.alerts,
        QStringList {"While writing to the file " + j.path
            + " error number 76 'Path not found' was encountered.  The file has not been "
              "written but the program will continue to operate normally."});
    QVERIFY(!QFileInfo::exists(j.path));
}

// A full disk at any write keeps the earlier export byte for byte and says so,
// with the full disk's number and reason.
void tst_RecordExport::fullDiskKeepsTheEarlierFile_data()
{
    QTest::addColumn<QString>("step");
    QTest::addColumn<int>("records");
    QTest::newRow("small export, last write") << "write" << 2;
    QTest::newRow("large export, a middle write") << "write" << 3000;
    QTest::newRow("the sync") << "sync" << 2;
}

void tst_RecordExport::fullDiskKeepsTheEarlierFile()
{
    QFETCH(QString, step);
    QFETCH(int, records);
    for (int i = 2; i < records; ++i)
        study->addReport(headache, beta, QDate(2005, 1, 1).addDays(i % 3000), i, i);
    const RecordExportJob j = job(true);
    const QByteArray earlier = "Adverse Event,Drug,Date,# of AEs,# at Risk\r\nearlier export\r\n";
    QVERIFY(TestEnvironment::writeFile(j.path, earlier));
    auto writes = std::make_shared<int>(0);
    FileUtils::SetFileLayerHook([=](const QString& operation, const QString& path) {
        if (path != j.path || operation != step)
            return 0;
        // A large export fills the disk after its first block.
        return operation == QLatin1String("write") && records > 2 && ++*writes < 2 ? 0 : ENOSPC;
    });
    Recorder progress;
    const RecordExportOutcome outcome = RecordExport::Run(*study->db(), j, progress);
    FileUtils::SetFileLayerHook({});
    QCOMPARE(outcome.result, RecordExportOutcome::Result::Failed);
    QCOMPARE(progress.progress.last(), QStringLiteral("Data Export Error!"));
    QCOMPARE(progress.alerts,
        QStringList {"While writing to the file " + j.path
            + " error number 61 'Disk full' was encountered.  The file has not been written but "
              "the program will continue to operate normally."});
    QCOMPARE(TestEnvironment::readFile(j.path), earlier);
    QCOMPARE(QDir(QFileInfo(j.path).path()).entryList({".out.csv*"}, QDir::Files | QDir::Hidden),
        QStringList());
}

// A record that fails part way (a damaged Report table, here a count that is Null) keeps
// the earlier export byte for byte, as a full disk does, instead of putting the records
// before it in its place.
void tst_RecordExport::aFailedRecordKeepsTheEarlierFile()
{
    study->addReport(rash, aspirin, QDate(2002, 3, 5), 1, 1);
    // A Report table without its constraints, so that a row can be damaged; the view on it
    // goes while the table is swapped.
    const QString path = study->db()->Site().filename;
    const QStringList view
        = StudyFixture::column(path, "SELECT sql FROM sqlite_master WHERE name = 'Lab'");
    QCOMPARE(view.size(), 1);
    // Through the study's own connection: another program's change of the
    // open study's file would be refused as such.
    for (const QString& statement : {QStringLiteral("DROP VIEW Lab"),
             QStringLiteral("CREATE TABLE Damaged AS SELECT * FROM Report"),
             QStringLiteral("DROP TABLE Report"),
             QStringLiteral("ALTER TABLE Damaged RENAME TO Report"), view.first(),
             QStringLiteral("UPDATE Report SET Count = NULL WHERE DrugID = %1 AND AEID = %2")
                 .arg(aspirin)
                 .arg(rash)})
        QVERIFY2(QSqlQuery(study->db()->connection()).exec(statement), qPrintable(statement));
    const RecordExportJob j = job(true);
    const QByteArray earlier = "Adverse Event,Drug,Date,# of AEs,# at Risk\r\nearlier export\r\n";
    QVERIFY(TestEnvironment::writeFile(j.path, earlier));
    Recorder progress;
    const RecordExportOutcome outcome = RecordExport::Run(*study->db(), j, progress);
    QCOMPARE(outcome.result, RecordExportOutcome::Result::Failed);
    QCOMPARE(progress.alerts, QStringList {notWritten(j.path, 94, "Invalid use of Null")});
    QCOMPARE(TestEnvironment::readFile(j.path), earlier);
}

void tst_RecordExport::exportToWhatIsNoFile_data()
{
    NotAFile::AddRows();
}

// An export into a name that is no regular file (a FIFO, a link to a device, a folder)
// writes nothing and leaves it as it was.
void tst_RecordExport::exportToWhatIsNoFile()
{
    QFETCH(int, kind);
    RecordExportJob j = job(true);
    j.path = study->file(QStringLiteral("nofile/out.csv"));
    QVERIFY(QDir().mkpath(study->file(QStringLiteral("nofile"))));
    MAKE_NOT_A_FILE(NotAFile::Kind(kind), j.path);
    const QByteArray before = NotAFile::State(j.path);
    Recorder progress;
    const RecordExportOutcome outcome = RecordExport::Run(*study->db(), j, progress);
    QCOMPARE(outcome.result, RecordExportOutcome::Result::Failed);
    QCOMPARE(progress.alerts, QStringList {notWritten(j.path, 75, "it is not a regular file")});
    QCOMPARE(NotAFile::State(j.path), before);
}

QTEST_GUILESS_MAIN(tst_RecordExport)
#include "tst_RecordExport.moc"
