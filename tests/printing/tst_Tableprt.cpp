// Tests of the table page printing on a recording device (letter paper, one
// inch margins; at 10 points a character is 100 twips wide, a line 250 high).
#include "TablePrintFixture.h"
#include "TestEnvironment.h"
#include "platform/ScriptedPrompts.h"
#include "printing/Tableprt.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

namespace Fixture = TablePrintFixture;
using Kind = Surface::DrawOp::Kind;

// Tests of Tableprt's printing on RecordingTableDevice, which keeps each page's texts, draw
// operations, page numbers and number positions; wide and three are made once in initTestCase and
// shared.
class tst_Tableprt : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void notedRow_data();
    void notedRow();
    void fitFontSize_data();
    void fitFontSize();
    void printOrder_data();
    void printOrder();
    void repeatSwitchedOff();
    void narrowTableCentred();
    void notedOnly();
    void footnotes_data();
    void footnotes();
    void footnotesGetAPageOfTheirOwn();
    void numbersRunAcrossTables();
    void singleTable();
    void selectionFile();
    void fontTooLarge();
    void bandRules();
    void printerFailure();
    void tableWithoutSizesIsLeftOut_data();
    void tableWithoutSizesIsLeftOut();
    void pagesThatDoNotTurnPrintNothing_data();
    void pagesThatDoNotTurnPrintNothing();
    void datesInTheUsersOrder_data();
    void datesInTheUsersOrder();
    void numbersInTheUsersLocale_data();
    void numbersInTheUsersLocale();

private:
    // Prints the database with the options; the device afterwards.
    QString print(const QString& path, TablePrintOptions& options, RecordingTableDevice& device,
        TablePrintJobValues job = {}, double fontSize = 10);
    // The texts of the first page of the table printed in the locale; empty
    // when it could not be made or printed.
    QStringList printedIn(const Fixture::Table& table, const QString& locale);
    // Holds the shared databases and also the ones that printedIn makes.
    QTemporaryDir dir;
    QString wide;  // five 2400-twip columns, 100 rows
    QString three; // three tables
};

// Row and column of a cell text "r<row>c<column>...".
static QList<QPair<int, int>> Cells(const QStringList& texts)
{
    // The pattern is anchored at the start, so headings such as "H1", titles and footnotes are not
    // taken for cells.
    static const QRegularExpression cell(QStringLiteral("^r(\\d+)c(\\d+)"));
    QList<QPair<int, int>> cells;
    for (const QString& text : texts) {
        const QRegularExpressionMatch m = cell.match(text);
        if (m.hasMatch())
            cells.append({m.captured(1).toInt(), m.captured(2).toInt()});
    }
    return cells;
}

// The column numbers of every cell text on a page, with no order and no duplicates.
static QSet<int> Columns(const QStringList& texts)
{
    QSet<int> columns;
    for (const auto& cell : Cells(texts))
        columns.insert(cell.second);
    return columns;
}

// Consecutive cells of one row give one entry, so the list holds the rows in the order they were
// drawn; a row drawn again after another row would appear twice.
static QList<int> RowNumbers(const QStringList& texts)
{
    QList<int> rows;
    for (const auto& cell : Cells(texts))
        if (rows.isEmpty() || rows.last() != cell.first)
            rows << cell.first;
    return rows;
}

// A table with one title, every column left-aligned ("l"), headings H1 to Hn, and rows from
// Fixture::Rows.
static Fixture::Table Simple(const QString& title, int rows, int columns = 2)
{
    Fixture::Table table;
    table.titles = {title};
    table.styles = QString(columns, QLatin1Char('l'));
    QStringList headings;
    for (int c = 1; c <= columns; ++c)
        headings << QStringLiteral("H%1").arg(c);
    table.headings = {headings};
    table.rows = Fixture::Rows(rows, columns);
    return table;
}

void tst_Tableprt::initTestCase()
{
    TestEnvironment::init();
    Fixture::Table table;
    table.titles = {QStringLiteral("Wide table")};
    table.styles = QStringLiteral("lllll");
    table.headings = {{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
        QStringLiteral("D"), QStringLiteral("E")}};
    // 100 rows of five columns make the table both too long and too wide for one page.
    table.rows = Fixture::Rows(100, 5, 20);
    wide = Fixture::MakeDatabase(dir.filePath(QString()), QStringLiteral("wide.tbl"), {table});
    QVERIFY(!wide.isEmpty());
    // Three tables of 3, 60 and 2 rows. The third title holds an apostrophe, which the tests
    // expect to be printed as it stands.
    three = Fixture::MakeDatabase(dir.path(), QStringLiteral("three.tbl"),
        {Simple(QStringLiteral("Table 1 first"), 3), Simple(QStringLiteral("Table 2 second"), 60),
            Simple(QStringLiteral("Table 3 O'Neil's third"), 2)});
    QVERIFY(!three.isEmpty());
}

QString tst_Tableprt::print(const QString& path, TablePrintOptions& options,
    RecordingTableDevice& device, TablePrintJobValues job, double fontSize)
{
    // The connection lives in its own block, so db is destroyed before removeDatabase and no open
    // handle remains on the name "print".
    QString error;
    {
        QSqlDatabase db = Fixture::Open(path, QStringLiteral("print"));
        error = Tableprt::PrintTables(job, options, db, QStringLiteral("Arial"), fontSize, device);
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("print"));
    // The text is empty when PrintTables reported no error; otherwise it is the reason the print
    // failed.
    return error;
}

void tst_Tableprt::notedRow_data()
{
    // In these rows, 1 is band 1 without a star, 2 is one star and 3 is both, so any value of 2 or
    // more is noted; a null int variant is also noted.
    QTest::addColumn<QVariant>("flags");
    QTest::addColumn<bool>("noted");
    QTest::newRow("band 0, no star") << QVariant(0) << false;
    QTest::newRow("band 1, no star") << QVariant(1) << false;
    QTest::newRow("one star") << QVariant(2) << true;
    QTest::newRow("one star, band 1") << QVariant(3) << true;
    QTest::newRow("more stars than counted") << QVariant(QMetaType::fromType<int>()) << true;
}

void tst_Tableprt::notedRow()
{
    QFETCH(QVariant, flags);
    QFETCH(bool, noted);
    QCOMPARE(Tableprt::IsNotedRow(flags), noted);
}

void tst_Tableprt::fitFontSize_data()
{
    // Widths are in twips, and at size s a character on the recorder is 10·s twips wide: ten
    // characters need 1200 at 12 points and 1100 at 11. The size steps down from the start size
    // until the text fits, stops at 4 even when it still does not fit, and an empty text keeps the
    // start size.
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("fitted");
    // A character is size / 2 points wide: 20 twips a character per 2 points... at
    // 12 points 120 twips.
    QTest::newRow("fits") << QString(10, 'x') << 1200.0 << 12.0;
    QTest::newRow("one point smaller") << QString(10, 'x') << 1100.0 << 11.0;
    QTest::newRow("never fits: stops at 4") << QString(100, 'x') << 100.0 << 4.0;
    QTest::newRow("empty") << QString() << 0.0 << 12.0;
}

void tst_Tableprt::fitFontSize()
{
    QFETCH(QString, text);
    QFETCH(double, width);
    QFETCH(double, fitted);
    RecordingSurface surface;
    surface.setFontSize(9);
    QCOMPARE(Tableprt::FitFontSize(surface, text, 12, width), fitted);
    // FitFontSize measures by changing the surface's font, and it must leave the font at the size
    // it had before.
    QCOMPARE(surface.fontSize(), 9.0);
}

void tst_Tableprt::printOrder_data()
{
    // Side by side gives both pages across one row block a single number, while sequential numbers
    // every page. The first-column repeat changes what the right-hand pages show, not their
    // numbers.
    QTest::addColumn<bool>("sideBySide");
    QTest::addColumn<bool>("repeat");
    QTest::addColumn<QList<int>>("numbers");
    QTest::newRow("sequential") << false << false << QList<int> {1, 2, 3, 4, 5, 6};
    QTest::newRow("side by side") << true << false << QList<int> {1, 1, 2, 2, 3, 3};
    QTest::newRow("first column repeated") << false << true << QList<int> {1, 2, 3, 4, 5, 6};
}

void tst_Tableprt::printOrder()
{
    QFETCH(bool, sideBySide);
    QFETCH(bool, repeat);
    QFETCH(QList<int>, numbers);
    TablePrintOptions options;
    options.PageSequence = sideBySide;
    options.RepeatCol1 = repeat;
    RecordingTableDevice device;
    QCOMPARE(print(wide, options, device), QString());
    QVERIFY(device.ended);
    // The 100 rows fall into three row blocks, and each block prints on two pages across, so there
    // are six pages.
    QCOMPARE(device.pageCount(), 6);
    QCOMPARE(device.numbers, numbers);
    // With 2400-twip columns, the first column fits beside the two right-hand ones (3 × 2400 =
    // 7200 of 9360), so the print leaves RepeatCol1 as it was.
    QCOMPARE(options.RepeatCol1, repeat);
    // Rows 1..n with A-C, the same rows with D-E, then the next block.
    const QSet<int> left {1, 2, 3};
    const QSet<int> right = repeat ? QSet<int> {1, 4, 5} : QSet<int> {4, 5};
    int nextRow = 1;
    for (int block = 0; block < 3; ++block) {
        // Page 2·block holds the left columns of a row block, and page 2·block + 1 holds the right
        // columns of the same rows.
        const QList<int> rows = RowNumbers(device.texts(2 * block));
        QVERIFY(!rows.isEmpty());
        QCOMPARE(rows.first(), nextRow);
        QCOMPARE(RowNumbers(device.texts(2 * block + 1)), rows);
        QCOMPARE(Columns(device.texts(2 * block)), left);
        QCOMPARE(Columns(device.texts(2 * block + 1)), right);
        QVERIFY(device.texts(2 * block + 1).contains(QStringLiteral("D")));
        QCOMPARE(device.texts(2 * block + 1).contains(QStringLiteral("A")), repeat);
        nextRow = rows.last() + 1;
    }
    // Each block starts on the row after the previous block ended, and the last block ends at row
    // 100, so no row is dropped or doubled between blocks.
    QCOMPARE(nextRow, 101);
    // A table needing pages across starts at the left margin: the outer frame
    // is 40 twips left of it.
    const QList<Surface::DrawOp> boxes = [&] {
        QList<Surface::DrawOp> b;
        // These are the boxes on the second page, the right-hand half of the first block.
        for (const auto& op : device.ops(1))
            if (op.kind == Kind::Box)
                b << op;
        return b;
    }();
    QCOMPARE(boxes.size(), 3);
    // 1440 twips is the one-inch left margin, so the outer frame's left edge is at 1400.
    QCOMPARE(boxes[0].p1.x(), 1440.0 - 40);
}

void tst_Tableprt::repeatSwitchedOff()
{
    // The first column (640) and the widest other (9000) do not fit in 9360.
    QTemporaryDir folder;
    Fixture::Table table = Simple(QStringLiteral("T"), 3, 3);
    // Eighty characters make the third column far wider than the others, so the first column
    // cannot repeat beside it.
    table.rows[0][2] = QString(80, 'w');
    const QString path = Fixture::MakeDatabase(folder.path(), QStringLiteral("intra.tbl"), {table});
    TablePrintOptions options;
    options.RepeatCol1 = true;
    RecordingTableDevice device;
    QCOMPARE(print(path, options, device), QString());
    // The print switches RepeatCol1 off in the caller's options, and the right-hand page is
    // printed without the first column, whose heading is H1.
    QCOMPARE(options.RepeatCol1, false);
    QCOMPARE(device.pageCount(), 2);
    QVERIFY(!device.texts(1).contains(QStringLiteral("H1")));
}

void tst_Tableprt::narrowTableCentred()
{
    TablePrintOptions options;
    RecordingTableDevice device;
    TablePrintJobValues job;
    // PrintSingle 1 prints only the first table, the one with 3 rows.
    job.PrintSingle = 1;
    QCOMPARE(print(three, options, device, job), QString());
    QCOMPARE(device.pageCount(), 1);
    // Two columns "r1c1"-wide heading "H1": widest text 4 characters, 400
    // twips, padded to 640; the table is 1280 wide in a width of 9360.
    QList<Surface::DrawOp> boxes;
    for (const auto& op : device.ops(0))
        if (op.kind == Kind::Box)
            boxes << op;
    QCOMPARE(boxes.size(), 3);
    // Centred means 1440 + (9360 − 1280) / 2 = 5480 twips, so boxes[1], the table's box, spans
    // 5480 to 6760.
    const double tableX = 1440 + (9360 - 1280) / 2.0;
    QCOMPARE(boxes[1].p1.x(), tableX);
    QCOMPARE(boxes[1].p2.x(), tableX + 1280);
}

void tst_Tableprt::notedOnly()
{
    QTemporaryDir folder;
    Fixture::Table table = Simple(QStringLiteral("T"), 0, 3);
    // Only the stars in the last column mark a row as noted: one or two stars there count, while a
    // star elsewhere in the row, as in "A*B", does not.
    table.rows = {{QStringLiteral("plain"), QStringLiteral("A"), QStringLiteral("")},
        {QStringLiteral("marked"), QStringLiteral("B"), QStringLiteral("*")},
        {QStringLiteral("star in a name"), QStringLiteral("A*B"), QStringLiteral("")},
        {QStringLiteral("two marks"), QStringLiteral("C"), QStringLiteral("**")}};
    const QString path = Fixture::MakeDatabase(folder.path(), QStringLiteral("intra.tbl"), {table});
    TablePrintOptions options;
    options.NotedOnly = true;
    RecordingTableDevice device;
    QCOMPARE(print(path, options, device), QString());
    const QStringList texts = device.texts(0);
    QVERIFY(texts.contains(QStringLiteral("marked")));
    QVERIFY(texts.contains(QStringLiteral("two marks")));
    QVERIFY(!texts.contains(QStringLiteral("plain")));
    QVERIFY(!texts.contains(QStringLiteral("star in a name")));
}

void tst_Tableprt::footnotes_data()
{
    // Footnotes true ("Page") prints the footnote on every page of the table, and false ("Table")
    // only on its last page; the 100 rows take three pages either way.
    QTest::addColumn<bool>("eachPage");
    QTest::addColumn<QList<int>>("pagesWithFootnote");
    QTest::newRow("Page") << true << QList<int> {0, 1, 2};
    QTest::newRow("Table") << false << QList<int> {2};
}

void tst_Tableprt::footnotes()
{
    QFETCH(bool, eachPage);
    QFETCH(QList<int>, pagesWithFootnote);
    QTemporaryDir folder;
    Fixture::Table table = Simple(QStringLiteral("T"), 100);
    table.footnotes = {QStringLiteral("Footnote one")};
    const QString path = Fixture::MakeDatabase(folder.path(), QStringLiteral("intra.tbl"), {table});
    TablePrintOptions options;
    options.Footnotes = eachPage;
    RecordingTableDevice device;
    QCOMPARE(print(path, options, device), QString());
    QCOMPARE(device.pageCount(), 3);
    QList<int> found;
    for (int p = 0; p < device.pageCount(); ++p)
        if (device.texts(p).contains(QStringLiteral("Footnote one")))
            found << p;
    QCOMPARE(found, pagesWithFootnote);
    // Every row is printed once.
    QList<int> rows;
    for (int p = 0; p < device.pageCount(); ++p)
        rows += RowNumbers(device.texts(p));
    // RowNumbers works page by page, so a row repeated on the next page would add a 101st entry,
    // and a dropped row would leave fewer than 100.
    QCOMPARE(rows.size(), 100);
    QCOMPARE(rows.last(), 100);
}

void tst_Tableprt::footnotesGetAPageOfTheirOwn()
{
    // Rows that fill the page to the last line, and footnotes "Table" too
    // tall to go below them: they follow on a page of their own.
    QTemporaryDir folder;
    // The page count is not fixed here; the checks look only at the last page and at the page
    // numbering.
    Fixture::Table table = Simple(QStringLiteral("T"), 44);
    for (int i = 0; i < 6; ++i)
        table.footnotes << QStringLiteral("Footnote %1").arg(i);
    const QString path = Fixture::MakeDatabase(folder.path(), QStringLiteral("intra.tbl"), {table});
    TablePrintOptions options;
    options.Footnotes = false;
    RecordingTableDevice device;
    QCOMPARE(print(path, options, device), QString());
    const int last = device.pageCount() - 1;
    QVERIFY(last >= 1);
    QVERIFY(device.texts(last).contains(QStringLiteral("Footnote 5")));
    // The footnote page is numbered like any other page: there is one number per page, and the
    // last number equals the page count.
    QCOMPARE(device.numbers.size(), device.pageCount());
    QCOMPARE(device.numbers.last(), device.pageCount());
    int footnotesPrinted = 0;
    for (int p = 0; p <= last; ++p)
        footnotesPrinted += int(device.texts(p).count(QStringLiteral("Footnote 0")));
    // Footnote 0 is printed exactly once, which shows the footnotes were not drawn both under the
    // rows and on their own page.
    QCOMPARE(footnotesPrinted, 1);
}

void tst_Tableprt::numbersRunAcrossTables()
{
    TablePrintOptions options;
    RecordingTableDevice device;
    TablePrintJobValues job;
    // Page numbers start at 7 and run on from one table to the next instead of restarting, and
    // position 4 is passed for every page.
    job.StartNumber = 7;
    job.PagePosition = 4;
    QCOMPARE(print(three, options, device, job), QString());
    QCOMPARE(device.pageCount(), 4); // 3 rows, 60 rows on two pages, 2 rows
    QCOMPARE(device.numbers, (QList<int> {7, 8, 9, 10}));
    QCOMPARE(device.positions, (QList<int> {4, 4, 4, 4}));
    QVERIFY(device.texts(3).contains(QStringLiteral("Table 3 O'Neil's third")));
    job.PageNumbers = false;
    RecordingTableDevice unnumbered;
    QCOMPARE(print(three, options, unnumbered, job), QString());
    QVERIFY(unnumbered.numbers.isEmpty());
}

void tst_Tableprt::singleTable()
{
    TablePrintOptions options;
    options.Filter = false;
    RecordingTableDevice device;
    TablePrintJobValues job;
    // PrintSingle 3 picks the third table. Filter goes in as false, and the print sets it to true.
    job.PrintSingle = 3;
    QCOMPARE(print(three, options, device, job), QString());
    QCOMPARE(device.pageCount(), 1);
    QVERIFY(device.texts(0).contains(QStringLiteral("Table 3 O'Neil's third")));
    QCOMPARE(options.Filter, true);
}

void tst_Tableprt::selectionFile()
{
    QStringList names;
    {
        QSqlDatabase db = Fixture::Open(three, QStringLiteral("names"));
        // Fills names with the three table names in the form that a selection file line must
        // match.
        QVERIFY(Tableprt::ListTablesToPrint(db, names, false, {}));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("names"));
    QCOMPARE(names.size(), 3);
    // Blanks around a line and another letter case still select; a line that
    // names no table is passed over.
    const QString sel = dir.filePath(QStringLiteral("job.sel"));
    // The only line that names a table is the third name in upper case, with two blanks on each
    // side, followed by a line that names nothing; only the third table prints.
    QVERIFY(TestEnvironment::writeFile(
        sel, ("  " + names[2].toUpper() + "  \r\nno such table\r\n").toUtf8()));
    TablePrintOptions options;
    options.Filter = false;
    RecordingTableDevice device;
    TablePrintJobValues job;
    job.SELFileName = sel;
    QCOMPARE(print(three, options, device, job), QString());
    QCOMPARE(device.pageCount(), 1);
    QVERIFY(device.texts(0).contains(QStringLiteral("Table 3 O'Neil's third")));
}

void tst_Tableprt::fontTooLarge()
{
    TablePrintOptions options;
    RecordingTableDevice device;
    TablePrintJobValues job;
    job.PrintSingle = 1;
    // At 200 points no cell fits. The print still returns no error, draws the two messages on its
    // single page, and draws no page numbers.
    QCOMPARE(print(three, options, device, job, 200), QString());
    const QStringList texts = device.texts(0);
    QVERIFY(texts.contains(QStringLiteral("Selected font is too large - no room to print!")));
    QVERIFY(texts.contains(QStringLiteral("Reduce font size and try again...")));
    QVERIFY(!texts.contains(QStringLiteral("r1c1")));
    QVERIFY(device.numbers.isEmpty()); // no furniture
}

void tst_Tableprt::bandRules()
{
    QTemporaryDir folder;
    Fixture::Table table = Simple(QStringLiteral("T"), 0);
    table.rows = Fixture::Rows(2, 2);
    // A row holding a single "-" marks a band change, which gives three groups of 2, 3 and 1 rows
    // with two changes between them.
    table.rows << QStringList {QStringLiteral("-")} << Fixture::Rows(3, 2)
               << QStringList {QStringLiteral("-")} << Fixture::Rows(1, 2);
    const QString path = Fixture::MakeDatabase(folder.path(), QStringLiteral("intra.tbl"), {table});
    TablePrintOptions options;
    RecordingTableDevice device;
    QCOMPARE(print(path, options, device), QString());
    // Horizontal lines: the two band changes (the column rule is vertical).
    int horizontal = 0;
    // Only lines whose ends share a y value are counted, which leaves out the vertical column
    // rule.
    for (const auto& op : device.ops(0))
        if (op.kind == Kind::Line && op.p1.y() == op.p2.y())
            ++horizontal;
    QCOMPARE(horizontal, 2);
}

void tst_Tableprt::printerFailure()
{
    TablePrintOptions options;
    RecordingTableDevice device;
    // Makes the recorder fail when the print asks for a new page; the wide table needs six pages,
    // so the print cannot finish.
    device.failNewPage = true;
    QVERIFY(!print(wide, options, device).isEmpty());
    QVERIFY(!device.ended); // left for the job to drop
}

// A table whose Sizes row is missing has no widths of its own: it is left out
// of the job, telling nothing (the print told it before it began), and the
// whole tables print, none of that table drawn with the widths of another. A
// job of that table alone begins no document and says why.
void tst_Tableprt::tableWithoutSizesIsLeftOut_data()
{
    QTest::addColumn<int>("single"); // PrintSingle: 0 every table, 2 the one without
    QTest::newRow("every table") << 0;
    QTest::newRow("that table alone") << 2;
}

void tst_Tableprt::tableWithoutSizesIsLeftOut()
{
    QFETCH(int, single);
    QTemporaryDir folder;
    const QString path = Fixture::MakeDatabase(folder.path(), QStringLiteral("sizes.tbl"),
        {Simple(QStringLiteral("Table 1 first"), 3), Simple(QStringLiteral("Table 2 second"), 3, 4),
            Simple(QStringLiteral("Table 3 third"), 3)});
    QVERIFY(!path.isEmpty());
    // Index 1 here is "Table 2 second", the four-column table, which PrintSingle numbers as 2.
    QVERIFY(!Fixture::CutSizesRow(path, 1).isEmpty());

    // ScriptedPrompts collects the titles of the prompts shown, so an empty list means the print
    // showed none.
    ScriptedPrompts prompts;
    TablePrintOptions options;
    options.Filter = true;
    RecordingTableDevice device;
    TablePrintJobValues job;
    job.PrintSingle = single;
    const QString error = print(path, options, device, job);
    QCOMPARE(prompts.titles(), QStringList());
    if (single == 2) {
        QCOMPARE(error,
            QStringLiteral("Table 2 second cannot be printed: the table file has no 'size' "
                           "entry for it."));
        QCOMPARE(device.begun, 0);
        // There is no document and no turn of the device: the job stops before it opens anything
        // on the printer.
        QCOMPARE(device.orientationChanges, 0);
        return;
    }
    QCOMPARE(error, QString());
    QVERIFY(device.ended);
    // Two pages: the first and third tables, one page each.
    QCOMPARE(device.pageCount(), 2);
    QVERIFY(device.texts(0).contains(QStringLiteral("Table 1 first")));
    QVERIFY(device.texts(1).contains(QStringLiteral("Table 3 third")));
    for (int page = 0; page < device.pageCount(); ++page)
        QVERIFY2(!device.texts(page).contains(QStringLiteral("Table 2 second")),
            qPrintable(QStringLiteral("page %1").arg(page + 1)));
}

// A device that cannot turn its pages to the job's orientation prints nothing
// laid out for the other one: no document, the reason said; a count of it is
// no count. One that turns is turned back as it was.
void tst_Tableprt::pagesThatDoNotTurnPrintNothing_data()
{
    // Orientation 1 is landscape, as the error text shows.
    QTest::addColumn<bool>("canTurn");
    QTest::newRow("a device that turns") << true;
    QTest::newRow("a device that cannot turn") << false;
}

void tst_Tableprt::pagesThatDoNotTurnPrintNothing()
{
    QFETCH(bool, canTurn);
    TablePrintOptions options;
    RecordingTableDevice device;
    device.canTurn = canTurn;
    TablePrintJobValues job;
    job.Orientation = 1;
    const QString error = print(wide, options, device, job);
    QCOMPARE(error,
        canTurn ? QString() : QStringLiteral("The printer cannot turn its pages to landscape."));
    // A device that turns opens one document and is turned twice, to landscape and back; either
    // way it ends at orientation 0.
    QCOMPARE(device.begun, canTurn ? 1 : 0);
    QCOMPARE(device.orientation, 0);
    QCOMPARE(device.orientationChanges, canTurn ? 2 : 0);
    int pages = 0;
    {
        QSqlDatabase db = Fixture::Open(wide, QStringLiteral("count"));
        QStringList names;
        QVERIFY(Tableprt::ListTablesToPrint(db, names, false, {}));
        TablePrintOptions countOptions;
        // Counts the first table's pages on the same device, and names.value(0) gives an empty
        // name if the list is empty. The count is above 0 only when the device turns.
        pages = Tableprt::CountTablePages(
            job, countOptions, db, QStringLiteral("Arial"), 10, device, names.value(0));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("count"));
    QCOMPARE(pages > 0, canTurn);
    QCOMPARE(device.orientation, 0);
}

QStringList tst_Tableprt::printedIn(const Fixture::Table& table, const QString& locale)
{
    // Each call makes a new database file, shown1.tbl, shown2.tbl and so on, so the test rows
    // never share a file.
    static int made = 0;
    const QString path
        = Fixture::MakeDatabase(dir.path(), QStringLiteral("shown%1.tbl").arg(++made), {table});
    if (path.isEmpty())
        return {};
    const QLocale before;
    QLocale::setDefault(QLocale(locale));
    // The guard puts the default locale back on every return, the early ones included, so later
    // tests print in the locale they started with.
    const auto back = qScopeGuard([&] { QLocale::setDefault(before); });
    TablePrintOptions options;
    RecordingTableDevice device;
    // An error gives an empty list, so the caller's checks fail and print the joined texts.
    if (!print(path, options, device).isEmpty())
        return {};
    return device.texts(0);
}

// A column of report dates prints them in the order the user reads dates; names
// that look like dates, in a column of them, print as they stand.
void tst_Tableprt::datesInTheUsersOrder_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QStringList>("dates");
    QTest::newRow("German") << "de_DE" << QStringList {"28.03.2010", "06.03.2010"};
    QTest::newRow("French") << "fr_FR" << QStringList {"28/03/2010", "06/03/2010"};
    QTest::newRow("United States") << "en_US" << QStringList {"03/28/2010", "03/06/2010"};
}

void tst_Tableprt::datesInTheUsersOrder()
{
    QFETCH(QString, locale);
    QFETCH(QStringList, dates);
    Fixture::Table table;
    table.titles = {QStringLiteral("Table A - Background Drug Reports")};
    table.styles = QStringLiteral("llll");
    table.headings = {{QStringLiteral("Adverse Event"), QStringLiteral("Background Drug"),
        QStringLiteral("Report Date"), QStringLiteral("# of AEs")}};
    // Only the Report Date column prints in the locale's date order; the other columns hold
    // date-like names that must come out unchanged, as the loop below checks.
    table.rows = {{"01/02/2010", "03/04/2005", "03/28/2010", "5"},
        {"HEADACHE", "01/01/2000", "03/06/2010", "7"}};
    const QStringList texts = printedIn(table, locale);
    for (const QString& date : dates)
        QVERIFY2(texts.contains(date), qPrintable(texts.join(QStringLiteral(" | "))));
    for (const char* name : {"01/02/2010", "03/04/2005", "01/01/2000"})
        QVERIFY2(texts.contains(QLatin1String(name)), name);
}

// A column of the engines' numbers (right-aligned) prints with the user's
// decimal separator; a name that looks like a number prints as it stands.
void tst_Tableprt::numbersInTheUsersLocale_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("rate");
    QTest::newRow("C") << "C"
                       << "7.706";
    QTest::newRow("German") << "de_DE"
                            << "7,706";
    QTest::newRow("French") << "fr_FR"
                            << "7,706";
}

void tst_Tableprt::numbersInTheUsersLocale()
{
    QFETCH(QString, locale);
    QFETCH(QString, rate);
    Fixture::Table table;
    table.titles = {QStringLiteral("Table B - Inter-Drug Comparison")};
    // The third column is right-aligned ("r"), so its 7.706 takes the locale's decimal comma in
    // German and French, while 2.5 in a left-aligned column stays as stored.
    table.styles = QStringLiteral("llr");
    table.headings = {{QStringLiteral("Adverse Event"), QStringLiteral("Comparator Drug"),
        QStringLiteral("Rate")}};
    table.rows = {{"HEADACHE", "2.5", "7.706"}};
    const QStringList texts = printedIn(table, locale);
    QVERIFY2(texts.contains(rate), qPrintable(texts.join(QStringLiteral(" | "))));
    QVERIFY(texts.contains(QStringLiteral("2.5")));
}

QTEST_GUILESS_MAIN(tst_Tableprt)
#include "tst_Tableprt.moc"
