// Tests of the table print job: real result tables printed through the job
// to PDF on the program's PDF printer and read back with poppler's tools, and
// the job's refusals and failures on a recording printer.
#include "PdfReader.h"
#include "TablePrintFixture.h"
#include "TestEnvironment.h"
#include "app/INISettings.h"
#include "platform/ProgramPrinter.h"
#include "platform/RecordingPrintDevice.h"
#include "platform/ScriptedPrompts.h"
#include "printing/Print.h"
#include "printing/PrintOptions.h"
#include "printing/PrintTempFile.h"
#include "printing/TablePrintJob.h"
#include "printing/TablePrinterDevice.h"
#include "printing/ViewrPrt.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace Fixture = TablePrintFixture;

// Each test prints through the real job and checks the PDF's text, page size or pixels, or it
// drives a recording device to see the job's refusals and failures.
class tst_TablePrintJob : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void printOrder_data();
    void printOrder();
    void oneTableAlone();
    void selectedTablesAndNotedRows();
    void footnotes_data();
    void footnotes();
    void pagePositions_data();
    void pagePositions();
    void landscape();
    void fontTooLarge();
    void narrowTableCentredAndRuled();
    void copies();
    void cancelPrintsNothing();
    void diskFull();
    void landscapeRefused();
    void failureReported();

private:
    // Prints with the set-up and options to a PDF; true when printed.
    bool printPdf(const QString& database, TablePrintSetup& setup, PrintOptions& options,
        int tableNumber = 0, int orientation = 0);
    TablePrintSetup setupFor(const QString& database);
    QStringList pageTexts() const;
    bool tempFolderEmpty() const;

    QTemporaryDir dir;
    // Database paths, built once in initTestCase and shared by every test.
    QString wide, tables, noted;
    QString pdf;
    // Rebuilt in init, so each test starts with no prompts shown.
    std::unique_ptr<ScriptedPrompts> prompts;
};

void tst_TablePrintJob::initTestCase()
{
    TestEnvironment::init();
    // No installed or default printer, fonts taken from Qt's font database, and every printer able
    // to turn, so the jobs print on the program's PDF printer whatever the machine has.
    ProgramPrinter::System system;
    system.installed = [] { return QStringList(); };
    system.defaultPrinter = [] { return QString(); };
    system.fonts = [] { return QFontDatabase::families(); };
    system.canTurn = [](const QString&) { return true; };
    ProgramPrinter::setSystem(system);
    // The font the page breaks below were worked out for (fonts-dejavu-extra).
    QVERIFY(QFontDatabase::families().contains(QStringLiteral("DejaVu Sans Condensed")));

    Fixture::Table table;
    table.titles = {QStringLiteral("Wide table")};
    table.styles = QStringLiteral("lllll");
    table.headings = {{QStringLiteral("AAAA"), QStringLiteral("BBBB"), QStringLiteral("CCCC"),
        QStringLiteral("DDDD"), QStringLiteral("EEEE")}};
    // A hundred rows of five columns: three pages down and two across with the options below.
    table.rows = Fixture::Rows(100, 5, 40);
    wide = Fixture::MakeDatabase(dir.path(), QStringLiteral("wide.tbl"), {table});

    // Each simple table has two title lines, one heading row, one footnote and the given number of
    // rows.
    const auto simple = [](const QString& title, int rows) {
        Fixture::Table t;
        t.titles = {title, QStringLiteral("Second line of ") + title};
        t.styles = QStringLiteral("lcr");
        t.headings = {{QStringLiteral("Event"), QStringLiteral("Drug"), QStringLiteral("Rate")}};
        t.footnotes = {QStringLiteral("Footnote of ") + title};
        t.rows = Fixture::Rows(rows, 3);
        return t;
    };
    // Three five-row tables in one database, each fitting on one page; the first title holds an
    // apostrophe.
    tables = Fixture::MakeDatabase(dir.path(), QStringLiteral("intra.tbl"),
        {simple(QStringLiteral("Table 1 O'Hara's events"), 5),
            simple(QStringLiteral("Table 2 second"), 5),
            simple(QStringLiteral("Table 3 third"), 5)});

    Fixture::Table marks = simple(QStringLiteral("Noted rows"), 0);
    // PLAIN has a single asterisk inside a cell and must not count as noted; MARKED ends its rate
    // with **.
    marks.rows = {{QStringLiteral("PLAIN"), QStringLiteral("A*B"), QStringLiteral("1.0")},
        {QStringLiteral("MARKED"), QStringLiteral("B"), QStringLiteral("2.0 **")}};
    noted = Fixture::MakeDatabase(dir.path(), QStringLiteral("inter.tbl"), {marks});
    QVERIFY(!wide.isEmpty() && !tables.isEmpty() && !noted.isEmpty());
}

void tst_TablePrintJob::init()
{
    // New prompts per test, so titles() and shown hold only this test's messages.
    prompts = std::make_unique<ScriptedPrompts>();
    pdf = dir.filePath(QStringLiteral("out.pdf"));
    // Deleted so that the exists checks and page reads see only this test's output.
    QFile::remove(pdf);
    // Back to the default printer after tests that install a recording device.
    Print::SetPrinter(nullptr);
    // The printer starts in orientation 1, which landscape checks it returns to.
    Print::Printer().setOrientation(1);
    ProgramPrinter::instance().setPaperKey(QStringLiteral("Letter"));
}

void tst_TablePrintJob::cleanup()
{
    ViewrPrt::SetDiskFreeHook(nullptr);
    Print::SetPrinter(nullptr);
    // Every job, whether finished or refused, must leave no files in the print temp folder, or
    // cleanup fails the test.
    QVERIFY(tempFolderEmpty());
    prompts.reset();
}

bool tst_TablePrintJob::tempFolderEmpty() const
{
    const QString folder = PrintTempFile::Folder();
    // A missing temp folder counts as empty.
    return folder.isEmpty() || QDir(folder).entryList(QDir::Files).isEmpty();
}

TablePrintSetup tst_TablePrintJob::setupFor(const QString& database)
{
    TablePrintSetup setup;
    // After Load, the fields are set so every test starts from the same setup: portrait, all
    // tables, page numbers at the bottom right from 1, all rows and one copy.
    setup.Load(database);
    setup.PageOrientation = 0;
    setup.PrintSelected = false;
    setup.PageNumbers = true;
    setup.PagePosition = 1;
    setup.StartNumber = QStringLiteral("1");
    setup.NotedOnly = false;
    setup.Copies = QStringLiteral("1");
    return setup;
}

bool tst_TablePrintJob::printPdf(const QString& database, TablePrintSetup& setup,
    PrintOptions& options, int tableNumber, int orientation)
{
    // The scripted file chooser answers with the PDF path, which the job prints to.
    prompts->chooseFile(pdf);
    // Counting turns the printer as the dialog does; the window turns it back.
    const int turned = Print::Printer().orientation();
    {
        // The measuring device wraps the shared printer and is destroyed before the job starts.
        TablePrinterDevice measuring(Print::Printer());
        // A database that cannot be read is told by the job below.
        (void)setup.CountPagesToPrint(database, measuring, TableLayoutFromOptions(options));
    }
    Print::Printer().setOrientation(turned);
    // A table number of 0 prints every table, or only the selected ones with PrintSelected; a
    // number above 0 prints that table alone, as oneTableAlone shows.
    return TablePrintJob::PrintTablesMain(
        tableNumber, orientation, setup, options, Print::Printer());
}

QStringList tst_TablePrintJob::pageTexts() const
{
    QStringList texts;
    // PDF pages are counted from 1.
    for (int p = 1; p <= PdfReader::Pages(pdf); ++p)
        texts << PdfReader::Text(pdf, p);
    return texts;
}

static PrintOptions Options(bool repeat = false, bool sideBySide = false, bool eachPage = true)
{
    PrintOptions options;
    // Starts from the loaded defaults, then sets everything the page breaks depend on.
    options.load(0);
    options.FontSize = QStringLiteral("10");
    // The page breaks below were worked out for this font on Letter paper
    // (see init), both named: the machine's first font and default paper vary.
    options.TableFonts.selected
        = int(options.TableFonts.entries.indexOf(QStringLiteral("DejaVu Sans Condensed")));
    options.LockColumn = repeat;
    // PageSequence 0 puts the pages across side by side, sharing a number; 1 numbers them in turn.
    options.PageSequence = sideBySide ? 0 : 1;
    // Footnotes 0 prints them on every page, 1 only at the table's end.
    options.Footnotes = eachPage ? 0 : 1;
    for (int i = 0; i < 4; ++i)
        options.PortMargin[i] = options.LandMargin[i] = QStringLiteral("1");
    return options;
}

// The page number printed at the bottom right: the last number on the page.
static int PageNumber(const QString& text)
{
    const QStringList lines = text.trimmed().split(QLatin1Char('\n'));
    // A last line that is not a number gives 0.
    return lines.isEmpty() ? -1 : lines.last().trimmed().toInt();
}

void tst_TablePrintJob::printOrder_data()
{
    QTest::addColumn<bool>("repeat");
    QTest::addColumn<bool>("sideBySide");
    QTest::addColumn<QList<int>>("numbers");
    // The wide table prints six pages in pairs across, the left part then the right; sequential
    // numbering counts each page.
    QTest::newRow("sequential") << false << false << QList<int> {1, 2, 3, 4, 5, 6};
    // Side by side, both pages of a pair carry the same number.
    QTest::newRow("side by side") << false << true << QList<int> {1, 1, 2, 2, 3, 3};
    QTest::newRow("first column repeated") << true << false << QList<int> {1, 2, 3, 4, 5, 6};
}

void tst_TablePrintJob::printOrder()
{
    QFETCH(bool, repeat);
    QFETCH(bool, sideBySide);
    QFETCH(QList<int>, numbers);
    TablePrintSetup setup = setupFor(wide);
    PrintOptions options = Options(repeat, sideBySide);
    QVERIFY(printPdf(wide, setup, options));
    const QStringList texts = pageTexts();
    QCOMPARE(texts.size(), numbers.size());
    for (qsizetype p = 0; p < texts.size(); ++p) {
        QCOMPARE(PageNumber(texts[p]), numbers[p]);
        const bool left = p % 2 == 0;
        // Even-index pages hold the left columns with AAAA and odd ones the right columns with
        // DDDD; repeating the first column puts AAAA on the right pages too.
        QCOMPARE(texts[p].contains(QStringLiteral("AAAA")), left || repeat);
        QCOMPARE(texts[p].contains(QStringLiteral("DDDD")), !left);
        QVERIFY(texts[p].contains(QStringLiteral("Wide table")));
    }
    // The same rows on a page and on the page across from it.
    const QRegularExpression firstRow(QStringLiteral("r(\\d+)c"));
    // Both pages of the second pair start at the same row, past the first row.
    QCOMPARE(firstRow.match(texts[2]).captured(1), firstRow.match(texts[3]).captured(1));
    QVERIFY(firstRow.match(texts[2]).captured(1).toInt() > 1);
    // The last page ends with the table's last cell.
    QVERIFY(texts[5].contains(QStringLiteral("r100c5")));
}

void tst_TablePrintJob::oneTableAlone()
{
    // Print Current Table on the third table prints it alone, whatever the selection.
    TablePrintSetup setup = setupFor(tables);
    setup.PrintSelected = true;
    // The selection names only the first table, and the table number 3 overrides it.
    setup.selected = {true, false, false};
    PrintOptions options = Options();
    QVERIFY(printPdf(tables, setup, options, 3));
    const QStringList texts = pageTexts();
    QCOMPARE(texts.size(), 1);
    QVERIFY(texts[0].contains(QStringLiteral("Table 3 third")));
    QVERIFY(!texts[0].contains(QStringLiteral("Table 1")));
}

void tst_TablePrintJob::selectedTablesAndNotedRows()
{
    TablePrintSetup setup = setupFor(tables);
    setup.PrintSelected = true;
    setup.selected = {true, false, true};
    // Tables 1 and 3 take one page each and are numbered on from 7: 7 and 8.
    setup.StartNumber = QStringLiteral("7");
    PrintOptions options = Options();
    QVERIFY(printPdf(tables, setup, options));
    const QStringList texts = pageTexts();
    QCOMPARE(texts.size(), 2);
    // The title with a quote prints; the page numbers run on across tables.
    QVERIFY(texts[0].contains(QStringLiteral("Table 1 O'Hara's events")));
    QVERIFY(texts[1].contains(QStringLiteral("Table 3 third")));
    QCOMPARE(PageNumber(texts[0]), 7);
    QCOMPARE(PageNumber(texts[1]), 8);

    TablePrintSetup notedSetup = setupFor(noted);
    notedSetup.NotedOnly = true;
    // Removed so that the page read is of the second print.
    QFile::remove(pdf);
    QVERIFY(printPdf(noted, notedSetup, options));
    const QString text = PdfReader::Text(pdf, 1);
    QVERIFY(text.contains(QStringLiteral("MARKED")));
    QVERIFY(!text.contains(QStringLiteral("PLAIN")));
}

void tst_TablePrintJob::footnotes_data()
{
    QTest::addColumn<bool>("eachPage");
    QTest::addColumn<QList<bool>>("onPage");
    QTest::newRow("Page") << true << QList<bool> {true, true, true, true, true, true};
    // Printed at the table's end, the footnote falls only on the last pair of pages across.
    QTest::newRow("Table") << false << QList<bool> {false, false, false, false, true, true};
}

void tst_TablePrintJob::footnotes()
{
    QFETCH(bool, eachPage);
    QFETCH(QList<bool>, onPage);
    // A folder of its own, because the shared folder already has an intra.tbl.
    QTemporaryDir folder;
    Fixture::Table table;
    table.titles = {QStringLiteral("Footnoted")};
    table.styles = QStringLiteral("lllll");
    table.headings = {{QStringLiteral("AAAA"), QStringLiteral("BBBB"), QStringLiteral("CCCC"),
        QStringLiteral("DDDD"), QStringLiteral("EEEE")}};
    table.footnotes = {QStringLiteral("Rows marked ** exceed the limit")};
    table.rows = Fixture::Rows(100, 5, 40);
    const QString path = Fixture::MakeDatabase(folder.path(), QStringLiteral("intra.tbl"), {table});
    TablePrintSetup setup = setupFor(path);
    PrintOptions options = Options(false, false, eachPage);
    QVERIFY(printPdf(path, setup, options));
    const QStringList texts = pageTexts();
    QCOMPARE(texts.size(), onPage.size());
    for (qsizetype p = 0; p < texts.size(); ++p)
        QCOMPARE(texts[p].contains(QStringLiteral("Rows marked ** exceed the limit")), onPage[p]);
}

void tst_TablePrintJob::pagePositions_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<bool>("atTop");
    QTest::addColumn<int>("side"); // -1 left, 0 centre, 1 right
    QTest::newRow("bottom left") << 0 << false << -1;
    QTest::newRow("bottom right") << 1 << false << 1;
    QTest::newRow("bottom center") << 2 << false << 0;
    QTest::newRow("top left") << 3 << true << -1;
    QTest::newRow("top right") << 4 << true << 1;
    QTest::newRow("top center") << 5 << true << 0;
}

void tst_TablePrintJob::pagePositions()
{
    QFETCH(int, position);
    QFETCH(bool, atTop);
    QFETCH(int, side);
    TablePrintSetup setup = setupFor(tables);
    setup.PagePosition = position;
    setup.StartNumber = QStringLiteral("42");
    PrintOptions options = Options();
    QVERIFY(printPdf(tables, setup, options, 1));
    // Empty lines are dropped so the first and last entries are the page's top and bottom text
    // lines.
    const QStringList lines = PdfReader::Text(pdf, 1).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const QString line = atTop ? lines.first() : lines.last();
    QVERIFY2(line.contains(QStringLiteral("42")), qPrintable(lines.join("|")));
    const qsizetype column = line.indexOf(QStringLiteral("42"));
    // The page's width in characters is taken from the first line, never under 80; left means
    // within the first quarter, right past the middle, and centre between a quarter and three
    // quarters.
    const qsizetype width = std::max<qsizetype>(80, lines.first().size());
    if (side < 0)
        QVERIFY(column < width / 4);
    else if (side > 0)
        QVERIFY(column > width / 2);
    else
        QVERIFY(column > width / 4 && column < 3 * width / 4);
}

void tst_TablePrintJob::landscape()
{
    TablePrintSetup setup = setupFor(wide);
    setup.PageOrientation = 1;
    PrintOptions options = Options();
    // Landscape is asked for both in the setup and by the call's orientation argument.
    QVERIFY(printPdf(wide, setup, options, 0, 1));
    const QSizeF size = PdfReader::PageSize(pdf);
    QVERIFY(size.width() > size.height());
    // The printer is back in the orientation it had.
    QCOMPARE(Print::Printer().orientation(), 1);
}

void tst_TablePrintJob::fontTooLarge()
{
    TablePrintSetup setup = setupFor(tables);
    PrintOptions options = Options();
    options.FontSize = QStringLiteral("24");
    // Left, right, top, bottom: 2.5 by 3 inches of Letter paper for the table.
    for (int i = 0; i < 4; ++i)
        options.PortMargin[i] = i < 2 ? QStringLiteral("3") : QStringLiteral("4");
    // At 24 points the table does not fit, yet the job still succeeds and prints a message page
    // instead.
    QVERIFY(printPdf(tables, setup, options, 1));
    // simplified joins the message's words across line breaks.
    const QString text = PdfReader::Text(pdf, 1).simplified();
    QVERIFY2(text.contains(QStringLiteral("Selected font is too large - no room to print!")),
        qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("Reduce font size and try again...")));
}

void tst_TablePrintJob::narrowTableCentredAndRuled()
{
    TablePrintSetup setup = setupFor(tables);
    setup.PageNumbers = false;
    PrintOptions options = Options();
    QVERIFY(printPdf(tables, setup, options, 1));
    // Rendered at 72 dots per inch.
    const QImage page = PdfReader::Render(pdf, 1, 72);
    QVERIFY(!page.isNull());
    // The outer frame: its dark columns at the middle height of the table.
    const int y = page.height() / 4;
    int left = -1, right = -1;
    // Records the first and last dark pixel along that row.
    for (int x = 0; x < page.width(); ++x)
        if (qGray(page.pixel(x, y)) < 128) {
            if (left < 0)
                left = x;
            right = x;
        }
    QVERIFY(left > 0);
    // The blank margins on either side differ by at most 3 pixels.
    QVERIFY(qAbs(left - (page.width() - 1 - right)) <= 3);
    // Column rules: more than the two frame edges cross that height.
    int edges = 0;
    // Counts light-to-dark steps: the frame gives two, so four or more means at least two rules
    // inside, one between each pair of the three columns.
    for (int x = 1; x < page.width(); ++x)
        if (qGray(page.pixel(x, y)) < 128 && qGray(page.pixel(x - 1, y)) >= 128)
            ++edges;
    QVERIFY(edges >= 4);
}

void tst_TablePrintJob::copies()
{
    TablePrintSetup setup = setupFor(tables);
    setup.Copies = QStringLiteral("2");
    PrintOptions options = Options();
    QVERIFY(printPdf(tables, setup, options));
    // Two copies of three one-page tables give six pages.
    QCOMPARE(PdfReader::Pages(pdf), 6);
    // The second copy's first page starts the numbering again at 1.
    QCOMPARE(PageNumber(PdfReader::Text(pdf, 4)), 1);
}

void tst_TablePrintJob::cancelPrintsNothing()
{
    TablePrintSetup setup = setupFor(tables);
    PrintOptions options = Options();
    // No file is scripted for the chooser, so the job returns false, writes no PDF and shows no
    // message.
    QVERIFY(!TablePrintJob::PrintTablesMain(0, 0, setup, options, Print::Printer()));
    QVERIFY(!QFile::exists(pdf));
    QVERIFY(prompts->shown.isEmpty());
}

void tst_TablePrintJob::diskFull()
{
    // The hook reports 100.0 free for any path, and the job takes that as too little and refuses
    // with a Disk Full message.
    ViewrPrt::SetDiskFreeHook([](const QString&) { return 100.0; });
    TablePrintSetup setup = setupFor(tables);
    PrintOptions options = Options();
    QVERIFY(!TablePrintJob::PrintTablesMain(0, 0, setup, options, Print::Printer()));
    QCOMPARE(prompts->titles(), QStringList {QStringLiteral("Disk Full")});
    QVERIFY(!QFile::exists(pdf));
}

void tst_TablePrintJob::landscapeRefused()
{
    RecordingPrintDevice recorder;
    // The recording device says it cannot print landscape.
    recorder.landscape = false;
    Print::SetPrinter(&recorder);
    TablePrintSetup setup = setupFor(tables);
    PrintOptions options = Options();
    // The landscape request is refused before the device is begun.
    QVERIFY(!TablePrintJob::PrintTablesMain(0, 1, setup, options, recorder));
    QCOMPARE(prompts->titles(), QStringList {QStringLiteral("Print")});
    QCOMPARE(prompts->shown[0].text,
        QStringLiteral("The current default printer does not support Landscape mode.  Change the "
                       "default printer using Print Setup or select a Portrait page layout."));
    QCOMPARE(recorder.begins, 0);
    // Portrait prints on it.
    QVERIFY(TablePrintJob::PrintTablesMain(0, 0, setup, options, recorder));
    QCOMPARE(recorder.ends, 1);
}

void tst_TablePrintJob::failureReported()
{
    RecordingPrintDevice recorder;
    // Starting a new page fails on the device with this text; the job reports it under Table
    // Printing and aborts the device once.
    recorder.failNewPage = QStringLiteral("paper jam");
    Print::SetPrinter(&recorder);
    TablePrintSetup setup = setupFor(tables);
    PrintOptions options = Options();
    QVERIFY(!TablePrintJob::PrintTablesMain(0, 0, setup, options, recorder));
    QCOMPARE(prompts->titles(), QStringList {QStringLiteral("Table Printing")});
    QVERIFY(prompts->shown[0].text.contains(QStringLiteral("paper jam")));
    QCOMPARE(recorder.aborts, 1);
}

QTEST_MAIN(tst_TablePrintJob)
#include "tst_TablePrintJob.moc"
