// Tests of the print-job file and the disk-space check.
#include "FifoWatchdog.h"
#include "NotAFile.h"
#include "TestEnvironment.h"
#include "platform/ReadableFile.h"
#include "platform/ScriptedPrompts.h"
#include "printing/PrintTempFile.h"
#include "printing/ViewrPrt.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

using ViewrPrt::JobFileMode;

// QtTest fixture: each private slot except cleanup runs as a test in declaration order, with
// cleanup called after every test function.
class tst_ViewrPrt : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { TestEnvironment::init(); }
    // Runs after every test, so the fixed free-space hook and the German locale set by one test
    // never reach the next.
    void cleanup();
    void roundTrip_data();
    void roundTrip();
    void marginsInFileOrder();
    void missingPrintSection();
    void numbersUnderACommaLocale();
    void diskFull();
    void copyMade();
    void printedFileThatIsNoFile_data() { NotAFile::AddRows(); }
    void printedFileThatIsNoFile();

private:
    // One temporary directory for the whole run; each test or data row picks its own file name in
    // it, so files never collide.
    QTemporaryDir dir;
};

namespace {

// Value returned by fixedFree; each test sets it before installing the hook.
double freeBytes = 0;
// Disk-free hook that ignores the path and reports whatever freeBytes holds.
double fixedFree(const QString&)
{
    return freeBytes;
}

// Reads the whole file as UTF-8 so assertions can search the exact text that was written.
QString fileText(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QString::fromUtf8(f.readAll());
}

} // namespace

void tst_ViewrPrt::cleanup()
{
    ViewrPrt::SetDiskFreeHook(nullptr);
    QLocale::setDefault(QLocale::c());
}

// Each row names one field, the text form of the value set before writing, and the text form
// expected after reading back.
void tst_ViewrPrt::roundTrip_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("read");
    QTest::newRow("Orientation 2 reads landscape") << "Orientation"
                                                   << "2"
                                                   << "1";
    QTest::newRow("Orientation 0 reads portrait") << "Orientation"
                                                  << "0"
                                                  << "0";
    QTest::newRow("PageNumbers 1 reads true") << "PageNumbers"
                                              << "1"
                                              << "true";
    // The written zone is lower-cased and cut at its last full stop only, so "North.Area.dat"
    // becomes "north.area" and the first stop stays.
    QTest::newRow("Zone lower case, cut at its last full stop") << "Zone"
                                                                << "North.Area.dat"
                                                                << "north.area";
    QTest::newRow("Zone without a full stop") << "Zone"
                                              << "East"
                                              << "east";
    // 40000 and 70000 lie above the 16-bit signed and unsigned limits, so these rows show that
    // neither value is narrowed on the way through the file.
    QTest::newRow("PrintSingle 40000 stays") << "PrintSingle"
                                             << "40000"
                                             << "40000";
    QTest::newRow("PageCount 70000 stays") << "PageCount"
                                           << "70000"
                                           << "70000";
    QTest::newRow("ZoneStatus") << "ZoneStatus"
                                << "1"
                                << "true";
    // The comma and semicolon must not split the header, nor cut it short, on either write or
    // read.
    QTest::newRow("Header kept whole") << "Header"
                                       << "Inter, all; drugs"
                                       << "Inter, all; drugs";
}

void tst_ViewrPrt::roundTrip()
{
    QFETCH(QString, field);
    QFETCH(QString, written);
    QFETCH(QString, read);
    PrintJobSettings job;
    // Only the field named by the row is set; every other member keeps its default, so the row
    // tests that one field alone.
    if (field == "Orientation")
        job.Orientation = written.toInt();
    else if (field == "PageNumbers")
        job.PageNumbers = written.toInt() != 0;
    else if (field == "Zone")
        job.Zone = written;
    else if (field == "PrintSingle")
        job.PrintSingle = written.toInt();
    else if (field == "PageCount")
        job.PageCount = written.toInt();
    else if (field == "ZoneStatus")
        job.ZoneStatus = written.toInt() != 0;
    else if (field == "Header")
        job.Header = written;
    // The data tag with its spaces removed makes the name, giving each row its own file.
    const QString file
        = dir.filePath(QStringLiteral("job%1.ini").arg(QTest::currentDataTag()).remove(' '));
    ViewrPrt::ReadWritePrintJob(JobFileMode::Write, job, file);
    PrintJobSettings back;
    ViewrPrt::ReadWritePrintJob(JobFileMode::Read, back, file);
    QString got;
    // Turns the read value into the same text form as the "read" column; booleans become "true" or
    // "false".
    if (field == "Orientation")
        got = QString::number(back.Orientation);
    else if (field == "PageNumbers")
        got = back.PageNumbers ? "true" : "false";
    else if (field == "Zone")
        got = back.Zone;
    else if (field == "PrintSingle")
        got = QString::number(back.PrintSingle);
    else if (field == "PageCount")
        got = QString::number(back.PageCount);
    else if (field == "ZoneStatus")
        got = back.ZoneStatus ? "true" : "false";
    else if (field == "Header")
        got = back.Header;
    QCOMPARE(got, read);
}

void tst_ViewrPrt::marginsInFileOrder()
{
    PrintJobSettings job;
    // Members are set in the order top, bottom, left, right, but the file holds left, right, top,
    // bottom: {0.1, 0.2, 0.3, 0.4} is written as 0.3,0.4,0.1,0.2.
    job.PortraitMargins = {0.1, 0.2, 0.3, 0.4}; // top, bottom, left, right
    job.LandscapeMargins = {1.5, 2, 0.5, 0.75};
    const QString file = dir.filePath("margins.ini");
    ViewrPrt::ReadWritePrintJob(JobFileMode::Write, job, file);
    const QString text = fileText(file);
    QVERIFY2(text.contains("PortraitMargins=0.3,0.4,0.1,0.2"), qPrintable(text));
    QVERIFY(text.contains("LandscapeMargins=0.5,0.75,1.5,2"));
    PrintJobSettings back;
    ViewrPrt::ReadWritePrintJob(JobFileMode::Read, back, file);
    // Values are cast to float, so only float precision has to survive the trip through text.
    QCOMPARE(float(back.PortraitMargins.top), 0.1f);
    QCOMPARE(float(back.PortraitMargins.bottom), 0.2f);
    QCOMPARE(float(back.PortraitMargins.left), 0.3f);
    QCOMPARE(float(back.PortraitMargins.right), 0.4f);
    QCOMPARE(float(back.LandscapeMargins.right), 0.75f);
}

// The file holds a [Main] section and no print section: Site comes from the file, and every print
// setting checked below must take its default.
void tst_ViewrPrt::missingPrintSection()
{
    const QString file = dir.filePath("empty.ini");
    QVERIFY(TestEnvironment::writeFile(file, "[Main]\r\nSite=S\r\n"));
    PrintJobSettings job;
    ViewrPrt::ReadWritePrintJob(JobFileMode::Read, job, file);
    QCOMPARE(job.Site, QStringLiteral("S"));
    QCOMPARE(job.Sender, QStringLiteral("Unknown"));
    QCOMPARE(job.Orientation, 1);
    QVERIFY(job.PageNumbers);
    QCOMPARE(job.PagePosition, 1);
    QCOMPARE(job.StartNumber, 1);
    QCOMPARE(job.Font, QStringLiteral("Arial"));
    QCOMPARE(job.FontSize, 10.0);
    QVERIFY(job.Color);
    QCOMPARE(job.PrintSingle, 0);
    QCOMPARE(job.Copies, 1);
    QVERIFY(!job.ZoneStatus);
    QCOMPARE(float(job.PortraitMargins.left), 0.09f);
    QCOMPARE(float(job.PortraitMargins.bottom), 0.94f);
    QCOMPARE(float(job.LandscapeMargins.top), 0.030f);
}

void tst_ViewrPrt::numbersUnderACommaLocale()
{
    // The German locale writes a comma as the decimal mark; the file must still hold full stops,
    // and reading must accept them under that locale.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    PrintJobSettings job;
    job.FontSize = 8.25;
    job.PortraitMargins = {0.75, 1, 1.25, 0.5};
    const QString file = dir.filePath("comma.ini");
    ViewrPrt::ReadWritePrintJob(JobFileMode::Write, job, file);
    QVERIFY(fileText(file).contains("FontSize=8.25"));
    QVERIFY(fileText(file).contains("PortraitMargins=1.25,0.5,0.75,1"));
    PrintJobSettings back;
    ViewrPrt::ReadWritePrintJob(JobFileMode::Read, back, file);
    QCOMPARE(float(back.FontSize), 8.25f);
    QCOMPARE(float(back.PortraitMargins.left), 1.25f);
    QCOMPARE(float(back.PortraitMargins.top), 0.75f);
}

// A file of 2,048 bytes needs (2,048 + 1,024) × 1.5 = 4,608 bytes: 4.5 kb.
void tst_ViewrPrt::diskFull()
{
    const QString printed = dir.filePath("inter.plt");
    QVERIFY(TestEnvironment::writeFile(printed, QByteArray(2048, 'x')));
    // 1,024 bytes free against the 4,608 needed, so the check fails; the message shows 4,608 /
    // 1,024 = 4.5kb needed and 1,024 / 1,024 = 1kb available.
    freeBytes = 1024;
    ViewrPrt::SetDiskFreeHook(fixedFree);
    // Created before the call so that the prompt the check raises is recorded in shown.
    ScriptedPrompts prompts;
    PrintJobSettings job;
    // On a shortage the call returns an empty string yet still records the printed file in
    // OriginalDataFile.
    QCOMPARE(ViewrPrt::CheckPrintDiskSpace(printed, printed, job), QString());
    QCOMPARE(job.OriginalDataFile, printed);
    QCOMPARE(prompts.shown.size(), 1);
    QCOMPARE(prompts.shown[0].title, QStringLiteral("Disk Full"));
    QCOMPARE(prompts.shown[0].icon, Prompt::Icon::Exclamation);
    QCOMPARE(prompts.shown[0].text,
        QStringLiteral("There is not enough free space on the current drive to print the "
                       "selected file\nYou need approximately 4.5kb but only 1kb are available"));
    // Nothing is left in the private temporary folder.
    QCOMPARE(QDir(PrintTempFile::Folder()).entryList(QDir::Files), QStringList());
}

void tst_ViewrPrt::copyMade()
{
    const QString printed = dir.filePath("intra.plt");
    QVERIFY(TestEnvironment::writeFile(printed, "graphs"));
    // Free space far above any need, so the check goes on to make the copy.
    freeBytes = 1e12;
    ViewrPrt::SetDiskFreeHook(fixedFree);
    ScriptedPrompts prompts;
    PrintJobSettings job;
    const QString jobFile = ViewrPrt::CheckPrintDiskSpace(printed, printed, job);
    QVERIFY(!jobFile.isEmpty());
    QVERIFY(prompts.shown.isEmpty());
    // The job file and the copy of the data both start with "Zlk" and sit in one folder, and that
    // folder must not be readable by group or others.
    QVERIFY(QFileInfo(jobFile).fileName().startsWith("Zlk"));
    QVERIFY(QFileInfo(job.TempDataFile).fileName().startsWith("Zlk"));
    QCOMPARE(QFileInfo(jobFile).absolutePath(), QFileInfo(job.TempDataFile).absolutePath());
    QCOMPARE(TestEnvironment::readFile(job.TempDataFile), QByteArray("graphs"));
    QCOMPARE(QFile(PrintTempFile::Folder()).permissions() & (QFile::ReadOther | QFile::ReadGroup),
        QFileDevice::Permissions());
    // Both files are removed so that the tests that expect an empty temporary folder still find it
    // empty.
    PrintTempFile::Remove(jobFile);
    PrintTempFile::Remove(job.TempDataFile);
}

// What stands where the printed file should be and is no file is never copied: a FIFO is
// not waited on, a device not read; the print says why and leaves nothing behind.
void tst_ViewrPrt::printedFileThatIsNoFile()
{
    QFETCH(int, kind);
    // A directory of its own per row, so the special entry made for this row goes away with it.
    const QTemporaryDir own;
    const QString printed = own.filePath("inter.plt");
    MAKE_NOT_A_FILE(NotAFile::Kind(kind), printed);
    // State before the call, compared after it to prove the call changed nothing.
    const QByteArray before = NotAFile::State(printed);
    freeBytes = 1e12;
    ViewrPrt::SetDiskFreeHook(fixedFree);
    ScriptedPrompts prompts;
    PrintJobSettings job;
    QString error;
    QString jobFile;
    {
        // The watchdog's life spans only the call, and it must report finished before it is
        // destroyed.
        FifoWatchdog watchdog(printed);
        // With an error pointer given, the failure comes back as text in error and no prompt is
        // shown, unlike the disk-full case.
        jobFile = ViewrPrt::CheckPrintDiskSpace(printed, printed, job, &error);
        QVERIFY(watchdog.finished());
    }
    QCOMPARE(jobFile, QString());
    QCOMPARE(error,
        QStringLiteral("The file %1 cannot be copied for printing: %2.")
            .arg(printed, ReadableFile::NotRegular));
    QCOMPARE(job.TempDataFile, QString());
    QCOMPARE(NotAFile::State(printed), before);
    // Hidden entries are listed too, so a hidden leftover would also fail the test.
    QCOMPARE(QDir(PrintTempFile::Folder()).entryList(QDir::Files | QDir::Hidden), QStringList());
    QVERIFY(prompts.shown.isEmpty());
}

// QTEST_MAIN supplies main; the moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(tst_ViewrPrt)
#include "tst_ViewrPrt.moc"
