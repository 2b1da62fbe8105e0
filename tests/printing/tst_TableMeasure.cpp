// Tests of measuring and paginating result tables on the recording surface
// (every character half the font size wide, lines 1.25 times the size high:
// at 10 points 100 twips a character and 250 twips a line).
#include "TablePrintFixture.h"
#include "TestEnvironment.h"
#include "platform/RecordingSurface.h"
#include "platform/ScriptedPrompts.h"
#include "printing/TableMeasure.h"
#include "printing/TablePagination.h"
#include "results/tables/ResultTableDatabase.h"

#include <QTemporaryDir>
#include <QtTest>

namespace Fixture = TablePrintFixture;

// Each test uses its own QSqlDatabase connection name on the same database file, and the fields
// hold that file's folder and path for the whole run.
class tst_TableMeasure : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void columnWidths();
    void missingSizesRow();
    void footnoteLines_data();
    void footnoteLines();
    void pagesAcross_data();
    void pagesAcross();

private:
    QTemporaryDir dir;
    QString path;
};

// Builds a width table as measuring would leave it: reset(1, n + 1) gives an upper index of n + 1
// (three columns give 4, as columnWidths checks), and the given widths fill indices 2 to n + 1, so
// {3000, 9000} sets width[2] = 3000 and width[3] = 9000.
static ColumnWidthTable Widths(const QList<double>& columns)
{
    ColumnWidthTable widths;
    widths.reset(1, int(columns.size()) + 1);
    for (qsizetype i = 0; i < columns.size(); ++i)
        widths.width[i + 2] = columns[i];
    return widths;
}

void tst_TableMeasure::initTestCase()
{
    TestEnvironment::init();
    // One table serves every test, with each column's width decided by something different: a body
    // cell, a second-row heading and a short number.
    Fixture::Table table;
    table.titles = {QStringLiteral("Table 1 O'Brien's rates"), QStringLiteral("Second")};
    table.styles = QStringLiteral("lcr");
    table.headings = {
        {QStringLiteral("Adverse Event"), QStringLiteral("Drug"), QStringLiteral("Rate")},
        {QStringLiteral("Name"), QStringLiteral("Name of the drug given"), QStringLiteral("x")}};
    table.footnotes = {QStringLiteral("First footnote is here"), QStringLiteral("Second")};
    table.rows = {{QStringLiteral("HEADACHE"), QStringLiteral("A"), QStringLiteral("1.5")},
        {QStringLiteral("A VERY LONG EVENT NAME"), QStringLiteral("B"), QStringLiteral("22.125")}};
    path = Fixture::MakeDatabase(dir.path(), QStringLiteral("intra.tbl"), {table});
    QVERIFY(!path.isEmpty());
}

void tst_TableMeasure::columnWidths()
{
    QSqlDatabase db = Fixture::Open(path, QStringLiteral("widths"));
    // 816 by 1056 pixels at 96 per inch is an 8.5 by 11 inch page.
    RecordingSurface surface(QSize(816, 1056), 96, true);
    // At 10 points each character measures 100 twips, so the 22-character texts below measure 2200
    // before padding.
    surface.setFontSize(10);
    ColumnWidthTable widths;
    const QString table = ResultTableDatabase::TableList(db).value(0);
    QVERIFY(TableMeasure::ComputeColumnWidths(widths, db, table, surface));
    QCOMPARE(widths.upper(), 4); // three columns: array columns 2, 3, 4
    QCOMPARE(widths.headerCount, 2);
    // The Longest cell wins over a shorter heading; a wider second-row
    // heading replaces the first row's; the style keeps only its low bits.
    QCOMPARE(widths.widest[2], QStringLiteral("A VERY LONG EVENT NAME"));
    QCOMPARE(widths.width[2], TableMeasure::PadColumnWidth(2200));
    QCOMPARE(widths.widest[3], QStringLiteral("Name of the drug given"));
    QCOMPARE(widths.width[3], TableMeasure::PadColumnWidth(2200));
    QCOMPARE(widths.widest[4], QStringLiteral("22.125"));
    // "22.125" is six characters, 600 twips; the expected value spells out 600 × 1.1 + 200 = 860
    // rather than calling PadColumnWidth.
    QCOMPARE(widths.width[4], 600 * 1.1 + 200);
    QCOMPARE(widths.style.mid(2), (QList<int> {0, 1, 2}));
    // A column keeps one heading per heading row, top row first.
    QCOMPARE(widths.headings[3],
        (QStringList {QStringLiteral("Drug"), QStringLiteral("Name of the drug given")}));
    // Index 0 is no table column: it holds a single blank and no width.
    QCOMPARE(widths.widest[0], QStringLiteral(" "));
    QCOMPARE(widths.width[0], 0.0);
    // Measuring must leave the surface with bold off.
    QCOMPARE(surface.fontBold(), false);
    db.close();
}

void tst_TableMeasure::missingSizesRow()
{
    ScriptedPrompts prompts;
    QSqlDatabase db = Fixture::Open(path, QStringLiteral("missing"));
    RecordingSurface surface;
    // Pre-filled with one column so the test can see that a failed measure leaves the table
    // untouched.
    ColumnWidthTable widths = Widths({1000});
    // A table name the database lacks has no sizes row.
    QVERIFY(!TableMeasure::HasSizesRow(db, QStringLiteral("no such")));
    QVERIFY(!TableMeasure::ComputeColumnWidths(widths, db, QStringLiteral("no such"), surface));
    // Still the upper index that Widths({1000}) gave.
    QCOMPARE(widths.upper(), 2);
    // The print tells it, once for the whole job.
    QCOMPARE(prompts.titles(), QStringList());
    db.close();
}

void tst_TableMeasure::footnoteLines_data()
{
    QTest::addColumn<QString>("footnote");
    QTest::addColumn<double>("width"); // in characters
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("fits") << "abc def" << 7.0 << QStringList {"abc def"};
    QTest::newRow("trimmed") << "  abc  " << 3.0 << QStringList {"abc"};
    QTest::newRow("empty") << "" << 5.0 << QStringList {""};
    // "aaa bbb ccc" would be 11 > 8, so the first line breaks at the blank after bbb; later lines
    // start with three blanks, and "   ccc ddd" would be 10, so ddd gets its own line.
    QTest::newRow("at the last blank that fits")
        << "aaa bbb ccc ddd" << 8.0 << QStringList {"aaa bbb", "   ccc", "   ddd"};
    // No blank fits, so the word is cut at the width, then at 6 − 3 = 3 characters beside the
    // indent: abcdef, ghi, j.
    QTest::newRow("a word wider than the line is cut")
        << "abcdefghij" << 6.0 << QStringList {"abcdef", "   ghi", "   j"};
    // After the indent only 5 − 3 = 2 characters are left, so bbbbbb goes out two at a time.
    QTest::newRow("a long word after the indent")
        << "aa bbbbbb" << 5.0 << QStringList {"aa", "   bb", "   bb", "   bb"};
    QTest::newRow("no room beside the indent: one character a line")
        << "ab cd" << 1.0 << QStringList {"a", "   b", "   c", "   d"};
    // A width of 0 leaves the footnote unbroken.
    QTest::newRow("width 0: one line") << "aaa bbb" << 0.0 << QStringList {"aaa bbb"};
}

void tst_TableMeasure::footnoteLines()
{
    QFETCH(QString, footnote);
    QFETCH(double, width);
    QFETCH(QStringList, lines);
    // The measure counts characters, so the rows' widths are in characters and no surface is
    // needed.
    const auto measure = [](const QString& text) { return double(text.size()); };
    QCOMPARE(TableMeasure::FootnoteLines(footnote, width, measure), lines);
}

void tst_TableMeasure::pagesAcross_data()
{
    QTest::addColumn<QList<double>>("columns");
    QTest::addColumn<bool>("repeat");
    QTest::addColumn<double>("across");
    QTest::addColumn<double>("share");
    // The row names take the area as 8000 twips wide: two 3000 columns fill the first page, and
    // the third takes 3000 / 8000 = 0.375 of the second, giving 1.375; the first column is also
    // 0.375 of a page.
    QTest::newRow("3 x 3000 in 8000")
        << QList<double> {3000, 3000, 3000} << false << 1.375 << 0.375;
    // The second page repeats the first column, so it holds 3000 + 3000 = 6000, 0.75 of a page:
    // 1.75.
    QTest::newRow("first column repeated")
        << QList<double> {3000, 3000, 3000} << true << 1.75 << 0.375;
    // 2000 + 3760 = 5760 is 0.72 of one page, and 2000 is a quarter.
    QTest::newRow("fits: its share") << QList<double> {2000, 3760} << false << 0.72 << 0.25;
    // 9000 cannot share the first page, and alone it takes 9000 / 8000 = 1.125 pages: 1 + 1.125 =
    // 2.125.
    QTest::newRow("one column wider than the page")
        << QList<double> {3000, 9000} << false << 2.125 << 0.375;
    // 8000 + 8000 + 3200 gives 1 + 1 + 0.4 = 2.4 pages, and the first column fills a whole page.
    QTest::newRow("three page columns, the last 40 %")
        << QList<double> {8000, 8000, 3200} << false << 2.4 << 1.0;
    QTest::newRow("no table columns") << QList<double> {} << false << 0.0 << 0.0;
}

void tst_TableMeasure::pagesAcross()
{
    QFETCH(QList<double>, columns);
    QFETCH(bool, repeat);
    QFETCH(double, across);
    QFETCH(double, share);
    const ColumnWidthTable widths = Widths(columns);
    // Starts at −1 so the check proves the call writes the share, even the 0 for an empty table.
    double firstColumnShare = -1;
    QCOMPARE(TablePagination::CountPagesAcross(
                 repeat, widths, PrintArea {0, 1000, 500, 8500}, firstColumnShare),
        across);
    QCOMPARE(firstColumnShare, share);
}

QTEST_GUILESS_MAIN(tst_TableMeasure)
#include "tst_TableMeasure.moc"
