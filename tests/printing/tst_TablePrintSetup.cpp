// Tests of the table print dialog's set-up object: settings of section
// TablePrint, the selection file, the page total and the preview captions.
#include "TablePrintFixture.h"
#include "TestEnvironment.h"
#include "app/FileUtils.h"
#include "app/INISettings.h"
#include "printing/TablePagination.h"
#include "printing/TablePrintSetup.h"
#include "printing/Tableprt.h"
#include "results/tables/ResultTableDatabase.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>

namespace Fixture = TablePrintFixture;

// Tests of TablePrintSetup against one three-table database, made once in dir and shared by every
// test; path is that database's file.
class tst_TablePrintSetup : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void defaultsAndRoundTrip();
    void storedTexts();
    void selectionSurvivesReopen();
    void failedSaveKeepsTheOldSelection();
    void total_data();
    void total();
    void copiesChecked_data();
    void copiesChecked();
    void captions();
    void countOnTheRecorder();

private:
    QTemporaryDir dir;
    QString path;
};

void tst_TablePrintSetup::initTestCase()
{
    TestEnvironment::init();
    // An empty path means the database could not be made, and every later test would fail on it.
    path = Fixture::MakeThreeTables(dir.path(), QStringLiteral("Table 2 second"));
    QVERIFY(!path.isEmpty());
}

// Runs before each test. Saving an empty text to each listed TablePrint key lets Load read that
// key's default, and removing the selection file keeps one test's selection from reaching the
// next.
void tst_TablePrintSetup::init()
{
    for (const char* key : {"Orientation", "PageNumbers", "StartNumber", "PagePosition",
             "PortraitMargins", "LandscapeMargins", "Constituents", "NotedOnly"})
        INISettings::SaveINISetting(
            QStringLiteral("TablePrint"), QString::fromLatin1(key), QString());
    QFile::remove(dir.filePath(QStringLiteral("intra.tables.sel")));
}

void tst_TablePrintSetup::defaultsAndRoundTrip()
{
    // Cleared keys read as their defaults.
    TablePrintSetup setup;
    setup.Load(path);
    // The selection file is named from this root plus ".tables.sel", as the tests below check.
    QCOMPARE(setup.TableFileRoot, dir.filePath(QStringLiteral("intra")));
    QCOMPARE(setup.tables.size(), 3);
    QCOMPARE(setup.current, 0);
    QCOMPARE(setup.PageOrientation, 0);
    QCOMPARE(setup.PageNumbers, true);
    QCOMPARE(setup.StartNumber, QStringLiteral("1"));
    QCOMPARE(setup.PagePosition, 1);
    QCOMPARE(setup.PrintSelected, false);
    QCOMPARE(setup.NotedOnly, false);
    // The margins come back each in its shortest form: 0.030 as 0.03.
    QCOMPARE(setup.LandscapeMargins, QStringLiteral("0.06,0.94,0.03,0.91"));
    QCOMPARE(setup.PortraitMargins, QStringLiteral("0.09,0.91,0.025,0.94"));

    setup.PageOrientation = 1;
    setup.PageNumbers = false;
    setup.StartNumber = QStringLiteral("12");
    setup.PagePosition = 5;
    setup.PrintSelected = true;
    setup.NotedOnly = true;
    // SaveSettings stores a true PrintSelected as the text "Selection" under the key Constituents.
    setup.SaveSettings();
    QCOMPARE(INISettings::ReadINIValue(QStringLiteral("TablePrint"), QStringLiteral("Constituents"),
                 QString(), INISettings::TypeText)
                 .toString(),
        QStringLiteral("Selection"));
    // A fresh object, so the values it shows can come only from what SaveSettings stored.
    TablePrintSetup again;
    again.Load(path);
    QCOMPARE(again.PageOrientation, 1);
    QCOMPARE(again.PageNumbers, false);
    QCOMPARE(again.StartNumber, QStringLiteral("12"));
    QCOMPARE(again.PagePosition, 5);
    QCOMPARE(again.PrintSelected, true);
    QCOMPARE(again.NotedOnly, true);
}

void tst_TablePrintSetup::storedTexts()
{
    // Texts that SaveSettings does not write itself still load: "landscape" as orientation 1,
    // "SELECTION" as PrintSelected true, and "no" as PageNumbers false.
    INISettings::SaveINISetting(
        QStringLiteral("TablePrint"), QStringLiteral("Orientation"), QStringLiteral("landscape"));
    INISettings::SaveINISetting(
        QStringLiteral("TablePrint"), QStringLiteral("Constituents"), QStringLiteral("SELECTION"));
    INISettings::SaveINISetting(
        QStringLiteral("TablePrint"), QStringLiteral("PageNumbers"), QStringLiteral("no"));
    TablePrintSetup setup;
    setup.Load(path);
    QCOMPARE(setup.PageOrientation, 1);
    QCOMPARE(setup.PrintSelected, true);
    QCOMPARE(setup.PageNumbers, false);
}

void tst_TablePrintSetup::selectionSurvivesReopen()
{
    TablePrintSetup setup;
    setup.Load(path);
    // The selection flags follow the order of tables; here the second and third are chosen.
    setup.selected = {false, true, true};
    QVERIFY(setup.SaveSelection());
    const QString sel = dir.filePath(QStringLiteral("intra.tables.sel"));
    QVERIFY(QFile::exists(sel));
    // A line naming a table that is gone is passed over.
    QFile file(sel);
    QVERIFY(file.open(QIODevice::Append));
    // The appended entry has the same form as a table entry: a five-digit number followed by the
    // title.
    file.write("00001Gone table\r\n");
    file.close();
    TablePrintSetup again;
    again.Load(path);
    QCOMPARE(again.selected, (QList<bool> {false, true, true}));
    QCOMPARE(again.current, 1); // the first selected table
    // Saving with nothing selected removes the file instead of writing an empty one.
    again.selected = {false, false, false};
    QVERIFY(again.SaveSelection());
    QVERIFY(!QFile::exists(sel));
}

// A selection that cannot be saved keeps the one saved before and says why.
void tst_TablePrintSetup::failedSaveKeepsTheOldSelection()
{
    TablePrintSetup setup;
    setup.Load(path);
    setup.selected = {true, false, false};
    QVERIFY(setup.SaveSelection());
    const QString sel = dir.filePath(QStringLiteral("intra.tables.sel"));
    const QByteArray old = TestEnvironment::readFile(sel);
    setup.selected = {false, true, true};
    // The hook makes only the write to the selection file fail with ENOSPC; every other file
    // operation returns 0 and goes ahead.
    FileUtils::SetFileLayerHook([&](const QString& operation, const QString& file) {
        return operation == QLatin1String("write") && file == sel ? ENOSPC : 0;
    });
    QString file;
    QString reason;
    const bool saved = setup.SaveSelection(&file, &reason);
    // The hook is cleared before any check, because a failing QVERIFY returns at once and would
    // leave writes failing in later tests.
    FileUtils::SetFileLayerHook({});
    QVERIFY(!saved);
    QCOMPARE(file, sel);
    QCOMPARE(reason, QStringLiteral("Disk full"));
    // The file is byte-for-byte equal to the first save, so the failed save left the earlier
    // selection as it was.
    QCOMPARE(TestEnvironment::readFile(sel), old);
}

// The four numbers of each count are used here as pages, pages across, pages once the repeat has
// stopped, and whether the table stops the repeat; the current table is always the first. Worked
// rows: all tables at 3 copies give 3 × (12 + 2 + 1) = 45, copies "x" count as one copy for 15
// pages, and a 1-page table at 1.5 copies gives 2.
void tst_TablePrintSetup::total_data()
{
    QTest::addColumn<bool>("printSelected");
    QTest::addColumn<QList<bool>>("selected");
    QTest::addColumn<QString>("copies");
    QTest::addColumn<bool>("firstEndsRepeat"); // the first table stops the first column's repeat
    QTest::addColumn<qint64>("total");
    // Tables of 12, 2 and 1 pages; without the repeat 10, 3 and 1.
    QTest::newRow("all, 3 copies")
        << false << QList<bool> {false, false, false} << "3" << false << qint64(3 * (12 + 2 + 1));
    QTest::newRow("the first alone, 3 copies")
        << true << QList<bool> {true, false, false} << "3" << false << qint64(36);
    QTest::newRow("nothing selected")
        << true << QList<bool> {false, false, false} << "1" << false << qint64(0);
    QTest::newRow("copies not a number")
        << false << QList<bool> {false, false, false} << "x" << false << qint64(15);
    QTest::newRow("1.5 copies") << true << QList<bool> {false, false, true} << "1.5" << false
                                << qint64(2);
    QTest::newRow("the first stops the repeat for the tables after it")
        << false << QList<bool> {false, false, false} << "1" << true << qint64(12 + 3 + 1);
    // The stop takes effect only when the first table prints. Here the second and third tables
    // keep their own 2 and 1 pages, 3 in all, rather than 3 + 1.
    QTest::newRow("the first stops it, but does not print")
        << true << QList<bool> {false, true, true} << "1" << true << qint64(2 + 1);
}

void tst_TablePrintSetup::total()
{
    QFETCH(bool, printSelected);
    QFETCH(QList<bool>, selected);
    QFETCH(QString, copies);
    QFETCH(bool, firstEndsRepeat);
    QFETCH(qint64, total);
    TablePrintSetup setup;
    setup.tables = {QStringLiteral("00001a"), QStringLiteral("00002b"), QStringLiteral("00003c")};
    setup.counts = {{12, 2.3, 12, firstEndsRepeat}, {2, 1, 3, false}, {1, 0.5, 1, false}};
    setup.selected = selected;
    setup.PrintSelected = printSelected;
    setup.Copies = copies;
    setup.current = 0;
    QCOMPARE(setup.TotalPagesToPrint(), total);
    // PagesAcross is the current table's across value, and it is set even when that table does not
    // print and the total is 0.
    QCOMPARE(setup.PagesAcross, 2.3);
}

// CheckedCopies gives "1" for a text that is not a number, is zero or negative, or rounds to 0;
// any other text is kept exactly as typed, so "1.5" stays "1.5".
void tst_TablePrintSetup::copiesChecked_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    QTest::newRow("0") << "0"
                       << "1";
    QTest::newRow("negative") << "-4"
                              << "1";
    QTest::newRow("letters") << "abc"
                             << "1";
    QTest::newRow("0.5 rounds to 0") << "0.5"
                                     << "1";
    QTest::newRow("1.5 stays as typed") << "1.5"
                                        << "1.5";
    QTest::newRow("3") << "3"
                       << "3";
}

void tst_TablePrintSetup::copiesChecked()
{
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    QCOMPARE(TablePrintSetup::CheckedCopies(typed), kept);
}

void tst_TablePrintSetup::captions()
{
    TablePrintSetup setup;
    // The names carry a five-character number before the title; PreviewTitle shows the title
    // alone, with one space on each side.
    setup.tables = {QStringLiteral("00001Table one"), QStringLiteral("00002Table two")};
    setup.counts = {{1, 4.2}, {1, 3}};
    setup.selected = {false, true};
    setup.PrintSelected = true;
    setup.current = 0;
    (void)setup.TotalPagesToPrint(); // sets PagesAcross, which the texts read
    QCOMPARE(setup.PreviewTitle(), QStringLiteral(" Preview for Table one "));
    // The first table is current but not selected while PrintSelected is set, so the warning
    // appears; its 4.2 pages across round up to 5 in HowWide.
    QCOMPARE(setup.NoPrintWarning(), QStringLiteral(" Not selected - will not print "));
    QCOMPARE(setup.HowWide(), QStringLiteral("5 pages across..."));
    setup.current = 1;
    (void)setup.TotalPagesToPrint(); // sets PagesAcross, which the texts read
    // For the selected second table, three pages across, both texts are empty.
    QCOMPARE(setup.NoPrintWarning(), QString());
    QCOMPARE(setup.HowWide(), QString());
}

// The count is the pages the print makes, table by table, in either
// orientation.
void tst_TablePrintSetup::countOnTheRecorder()
{
    TablePrintSetup setup;
    setup.Load(path);
    TableLayoutValues layout;
    layout.fontSize = 10;
    // Both orientations are counted on the same setup; only PageOrientation changes between the
    // passes.
    for (const int orientation : {0, 1}) {
        setup.PageOrientation = orientation;
        RecordingTableDevice device;
        QVERIFY(setup.CountPagesToPrint(path, device, layout));
        // Turned for the count, and back as it was.
        QCOMPARE(device.orientationChanges, orientation == 1 ? 2 : 0);
        QCOMPARE(device.orientation, 0);
        // begun stays 0 because counting opens no document on the device.
        QCOMPARE(device.begun, 0); // no document
        QSqlDatabase db = Fixture::Open(path, QStringLiteral("print"));
        for (qsizetype i = 0; i < setup.tables.size(); ++i) {
            TablePrintJobValues job;
            job.Orientation = orientation;
            // PrintSingle numbers the tables from 1, so table i prints alone and its page count
            // must match the count made for it.
            job.PrintSingle = int(i) + 1;
            TablePrintOptions options;
            RecordingTableDevice printer;
            QCOMPARE(
                Tableprt::PrintTables(job, options, db, layout.fontName, 10, printer), QString());
            QCOMPARE(setup.counts[i].pages, printer.pageCount());
        }
        db.close();
        // Removing the connection lets the next orientation open one under the same name.
        QSqlDatabase::removeDatabase(QStringLiteral("print"));
        if (orientation == 0) {
            // The wide table: five 2400-twip columns in 6.5 inches (9360): 1 + 4800/9360.
            QCOMPARE(setup.counts[1].across, 1 + 4800.0 / 9360);
            QVERIFY(setup.counts[1].pages >= 4);
            QCOMPARE(setup.counts[0].pages, 1);
            QCOMPARE(setup.FirstColumnShare, 750.0 / 9360); // "r30c1" of the last table counted
        } else {
            // Landscape lays the wide table on one page across.
            QVERIFY(setup.counts[1].across < 1.5);
        }
    }
}

QTEST_GUILESS_MAIN(tst_TablePrintSetup)
#include "tst_TablePrintSetup.moc"
