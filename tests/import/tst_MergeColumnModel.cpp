// Tests of MergeColumnModel and its headings: a merge format laid out as preview
// columns, read back from them, and the bracket rulers of the headings.
#include "TestEnvironment.h"
#include "import/MergeColumnModel.h"
#include "import/MergeHeadings.h"

#include <QtTest>

namespace {

using Fields = QList<QList<int>>; // entry, start, length, end of fields 1..5

// Builds a five-field format from rows of entry, start, length and end. The ";" delimiter is set
// only for delimited formats, and the date format is held at 5 so that only the field numbers vary
// between rows.
clsMergeFormat makeFormat(bool delimited, const Fields& fields)
{
    clsMergeFormat fmt;
    fmt.Delimited = delimited;
    fmt.Delimiter = delimited ? QStringLiteral(";") : QString();
    fmt.DateFormat = 5;
    for (int f = 1; f <= 5; ++f) {
        fmt.Field(f).Entry = fields[f - 1][0];
        fmt.Field(f).Start = fields[f - 1][1];
        fmt.Field(f).FieldLength = fields[f - 1][2];
        fmt.Field(f).FieldEnd = fields[f - 1][3];
    }
    return fmt;
}

// Five adjacent fixed-width fields, each ending at start + length - 1: 1+16-1 = 16, 17+10-1 = 26,
// and so on. Each preview column is shown as its character count plus 0.85, so 16 characters read
// "16.85".
const Fields kDefault
    = {{1, 1, 16, 16}, {2, 17, 10, 26}, {3, 27, 10, 36}, {4, 37, 10, 46}, {5, 47, 10, 56}};

// The visible columns in display order as "line 1|width".
QStringList shown(const MergeColumnModel& m)
{
    // headingLine1 is given the column index plus one, while width takes the index from
    // visibleColumns as it stands.
    QStringList out;
    for (int g : m.visibleColumns())
        out << QStringLiteral("%1|%2").arg(m.headingLine1(g + 1)).arg(m.width(g), 0, 'f', 2);
    return out;
}

Fields readBack(const MergeColumnModel& m, bool delimited)
{
    // A fresh format is filled, so every value compared afterwards comes from the columns alone.
    clsMergeFormat fmt;
    m.GetFormatFromColumns(fmt, delimited, false);
    Fields out;
    for (int f = 1; f <= 5; ++f) {
        const clsMergeField& field = fmt.Field(f);
        out.append({field.Entry.toInt(), field.Start.toInt(), field.FieldLength.toInt(),
            field.FieldEnd.toInt()});
    }
    return out;
}

// Second heading line of the visible column at place k (from 0).
QString ruler(const MergeColumnModel& m, int k)
{
    return m.headingLine2(m.visibleColumns().at(size_t(k)) + 1);
}

} // namespace

// QtTest runs initTestCase once before the other slots, so the environment is ready for every row.
class tst_MergeColumnModel : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestEnvironment::init(); }
    void fixedLayout_data();
    void fixedLayout();
    void delimitedLayout_data();
    void delimitedLayout();
    void geometry();
    void charPosFromX_data();
    void charPosFromX();
    void brackets_data();
    void brackets();
    void fillerBecomesFieldColumn();
    void insertBracket_data();
    void insertBracket();
    void insertAndRemoveColumns();
};

void tst_MergeColumnModel::fixedLayout_data()
{
    QTest::addColumn<Fields>("fields");
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<QList<int>>("bracketed"); // span start of each field, -1 for own column
    QTest::addColumn<Fields>("back");

    QTest::newRow("default format") << kDefault
                                    << QStringList {"Adverse Event|16.85", "Drug|10.85",
                                           "# of AEs|10.85", "# at Risk|10.85", "Date|10.85"}
                                    << QList<int> {-1, -1, -1, -1, -1} << kDefault;

    // Moving the first field to character 5 leaves characters 1-4 uncovered, shown as a
    // 4-character filler ("|4.85"). On read-back the filler takes entry 1, so every field's entry
    // moves up by one (2..6).
    Fields shifted = kDefault;
    shifted[0] = {1, 5, 12, 16};
    QTest::newRow("gap before the first field gets a filler")
        << shifted
        << QStringList {"|4.85", "Adverse Event|12.85", "Drug|10.85", "# of AEs|10.85",
               "# at Risk|10.85", "Date|10.85"}
        << QList<int> {-1, -1, -1, -1, -1}
        << Fields {
               {2, 5, 12, 16}, {3, 17, 10, 26}, {4, 27, 10, 36}, {5, 37, 10, 46}, {6, 47, 10, 56}};

    // Drug starting at 10 lies inside Adverse Event (1-16), so its span starts at 10. Its column
    // keeps characters 17-26 with a blank heading, and on read-back Drug shares entry 1 with span
    // 10-20.
    Fields inside = kDefault;
    inside[1] = {2, 10, 11, 20};
    QTest::newRow("field starting inside another is bracketed")
        << inside
        << QStringList {"Adverse Event|16.85", "|10.85", "# of AEs|10.85", "# at Risk|10.85",
               "Date|10.85"}
        << QList<int> {-1, 10, -1, -1, -1}
        << Fields {
               {1, 1, 16, 16}, {1, 10, 11, 20}, {3, 27, 10, 36}, {4, 37, 10, 46}, {5, 47, 10, 56}};

    // Field 3 starting at 17, like Drug, is bracketed at 17 and reads back with Drug's entry 2.
    // The 27-36 column it leaves is unnamed.
    Fields equal = kDefault;
    equal[2] = {3, 17, 10, 26};
    QTest::newRow("equal starts: the later field is bracketed")
        << equal
        << QStringList {"Adverse Event|16.85", "Drug|10.85", "|10.85", "# at Risk|10.85",
               "Date|10.85"}
        << QList<int> {-1, -1, 17, -1, -1}
        << Fields {
               {1, 1, 16, 16}, {2, 17, 10, 26}, {2, 17, 10, 26}, {4, 37, 10, 46}, {5, 47, 10, 56}};

    // An end of 70 stretches the columns to character 70 with a 14-character filler (57-70). On
    // read-back the end becomes 47 + 10 - 1 = 56 again, derived from start and length.
    Fields far = kDefault;
    far[4] = {5, 47, 10, 70};
    QTest::newRow("columns reach the furthest end")
        << far
        << QStringList {"Adverse Event|16.85", "Drug|10.85", "# of AEs|10.85", "# at Risk|10.85",
               "Date|10.85", "|14.85"}
        << QList<int> {-1, -1, -1, -1, -1}
        << Fields {
               {1, 1, 16, 16}, {2, 17, 10, 26}, {3, 27, 10, 36}, {4, 37, 10, 46}, {5, 47, 10, 56}};
}

void tst_MergeColumnModel::fixedLayout()
{
    QFETCH(Fields, fields);
    QFETCH(QStringList, columns);
    QFETCH(QList<int>, bracketed);
    QFETCH(Fields, back);

    MergeColumnModel m;
    m.SetColumnsFromFormat(makeFormat(false, fields));
    QCOMPARE(shown(m), columns);
    for (int f = 1; f <= 5; ++f)
        QCOMPARE(m.spanStart(f), bracketed[f - 1]);
    QCOMPARE(readBack(m, false), back);
    // The check column always carries kCheckCaption and stays hidden, whatever the field layout.
    QCOMPARE(m.heading(m.checkColumn()), MergeColumnModel::kCheckCaption);
    QVERIFY(!m.isVisible(m.checkColumn()));
}

void tst_MergeColumnModel::delimitedLayout_data()
{
    QTest::addColumn<Fields>("fields");
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<QStringList>("secondLines");
    QTest::addColumn<QList<int>>("entries");

    QTest::newRow("one column per entry")
        << kDefault
        << QStringList {"Adverse Event|16.85", "Drug|10.85", "# of AEs|10.85", "# at Risk|10.85",
               "Date|10.85"}
        << QStringList {"", "", "", "", ""} << QList<int> {1, 2, 3, 4, 5};

    // Fields 3 and 4 both sit on entry 3, so they share one column. The second field's name
    // becomes that column's second heading line, and Date moves to entry 4.
    Fields shared = kDefault;
    shared[3][0] = 3;
    shared[4][0] = 4;
    QTest::newRow("two fields on one entry share a column")
        << shared
        << QStringList {"Adverse Event|16.85", "Drug|10.85", "# of AEs|10.85", "Date|10.85"}
        << QStringList {"", "", "# at Risk", ""} << QList<int> {1, 2, 3, 3, 4};

    // Moving Date to entry 7 leaves entries 5 and 6 unused. Each gets an unnamed 5-character
    // placeholder column ("|5.85") so the columns still follow entry order.
    Fields gaps = kDefault;
    gaps[4][0] = 7;
    QTest::newRow("unused entries get placeholders")
        << gaps
        << QStringList {"Adverse Event|16.85", "Drug|10.85", "# of AEs|10.85", "# at Risk|10.85",
               "|5.85", "|5.85", "Date|10.85"}
        << QStringList {"", "", "", "", "", "", ""} << QList<int> {1, 2, 3, 4, 7};

    // Columns follow entry numbers, not field numbers, and each keeps the width of its own field.
    Fields reversed
        = {{5, 1, 16, 16}, {4, 17, 10, 26}, {3, 27, 10, 36}, {2, 37, 10, 46}, {1, 47, 10, 56}};
    QTest::newRow("columns stand in entry order")
        << reversed
        << QStringList {"Date|10.85", "# at Risk|10.85", "# of AEs|10.85", "Drug|10.85",
               "Adverse Event|16.85"}
        << QStringList {"", "", "", "", ""} << QList<int> {5, 4, 3, 2, 1};
}

void tst_MergeColumnModel::delimitedLayout()
{
    QFETCH(Fields, fields);
    QFETCH(QStringList, columns);
    QFETCH(QStringList, secondLines);
    QFETCH(QList<int>, entries);

    MergeColumnModel m;
    const clsMergeFormat fmt = makeFormat(true, fields);
    m.SetColumnsFromFormat(fmt);
    QCOMPARE(shown(m), columns);
    QStringList second;
    for (int g : m.visibleColumns())
        second << m.headingLine2(g + 1);
    QCOMPARE(second, secondLines);

    // Entries come from the columns; the fixed-width positions stay as they were.
    clsMergeFormat out;
    // The copy keeps the fixed-width starts and ends. In delimited mode only the entries are taken
    // from the columns, so Start and FieldEnd must already hold the input values.
    out.copy(fmt);
    m.GetFormatFromColumns(out, true, false);
    for (int f = 1; f <= 5; ++f) {
        QCOMPARE(out.Field(f).Entry.toInt(), entries[f - 1]);
        QCOMPARE(out.Field(f).Start.toInt(), fields[f - 1][1]);
        QCOMPARE(out.Field(f).FieldEnd.toInt(), fields[f - 1][3]);
    }
}

void tst_MergeColumnModel::geometry()
{
    MergeColumnModel m;
    m.SetColumnsFromFormat(makeFormat(false, kDefault));
    int e = -1, c = -1, w = -1;
    // Visible positions count from 1. Position 0 and columnCount() + 1 lie outside, and each
    // yields zeros rather than a column.
    for (int outside : {0, m.columnCount() + 1}) {
        m.VisibleColPosInfo(outside, e, c, w);
        QCOMPARE(QList<int>({e, c, w}), QList<int>({0, 0, 0}));
        QCOMPARE(m.VisibleColumnOrder(outside), 0);
    }
    // Position 3 is the third field: entry 3, first character 27, width 10.
    m.VisibleColPosInfo(3, e, c, w); // "# of AEs"
    QCOMPARE(QList<int>({e, c, w}), QList<int>({3, 27, 10}));
    QCOMPARE(m.AbsoluteColumnFromOrder(3, true), 3);
    // An order beyond the columns gives 0.
    QCOMPARE(m.AbsoluteColumnFromOrder(99, true), 0);

    // The layout is indexed by column from 0: index 1 is Drug (17, width 10). The check column has
    // no characters, marked by a width of -1.
    const std::vector<ColumnPlace> layout = m.GetColumnLayout();
    QCOMPARE(layout[1].FirstChar, 17);
    QCOMPARE(layout[1].CharWidth, 10);
    QCOMPARE(layout[size_t(m.checkColumn())].CharWidth, -1);

    // Widths round halves to even.
    QCOMPARE(MergeColumnModel::charsOf(7.35), 6);
    QCOMPARE(MergeColumnModel::nearest(6.5), 6);
    QCOMPARE(MergeColumnModel::nearest(7.5), 8);
}

// Column 2 is Drug, characters 17-26. Offsets are clamped into the column: a negative offset gives
// its first character, a very large one its last (26). An offset of 4.5 gives 21, and 15.99 in
// column 1 gives its last character, 16.
void tst_MergeColumnModel::charPosFromX_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<double>("offset");
    QTest::addColumn<int>("position");
    QTest::newRow("left edge") << 2 << 0.0 << 17;
    QTest::newRow("left of the edge") << 2 << -3.0 << 17;
    QTest::newRow("inside") << 2 << 4.5 << 21;
    QTest::newRow("far right stays inside") << 2 << 50.0 << 26;
    QTest::newRow("first column") << 1 << 15.99 << 16;
}

void tst_MergeColumnModel::charPosFromX()
{
    QFETCH(int, column);
    QFETCH(double, offset);
    QFETCH(int, position);
    MergeColumnModel m;
    m.SetColumnsFromFormat(makeFormat(false, kDefault));
    QCOMPARE(m.CharPosFromX(offset, column), position);
}

void tst_MergeColumnModel::brackets_data()
{
    QTest::addColumn<Fields>("fields");
    QTest::addColumn<int>("place"); // visible column whose ruler is checked
    QTest::addColumn<QString>("second");

    // Drug at 3-5 inside Adverse Event puts marks at 3 and 5 of the 16-character ruler, leaving
    // room for one letter of the name, "D".
    Fields three = kDefault;
    three[1] = {2, 3, 3, 5};
    QTest::newRow("name cut to the room between the marks")
        << three << 0 << QStringLiteral("  [D]           ");

    // A one-character field gets no marks; its full name is written from its start (4) and runs
    // past its end.
    Fields one = kDefault;
    one[1] = {2, 4, 1, 4};
    QTest::newRow("one character: the name, no marks")
        << one << 0 << QStringLiteral("   Drug         ");

    // Drug (2-7) and # of AEs (5-10) overlap. Marks overwrite names: Drug's text is cut at the "["
    // on 5, and the "]" on 7 covers the blank in "# of", giving " [Dr[#]of]".
    Fields two = kDefault;
    two[1] = {2, 2, 6, 7};
    two[2] = {3, 5, 6, 10};
    QTest::newRow("marks win over names") << two << 0 << QStringLiteral(" [Dr[#]of]      ");

    // Field 4 (3-13) covers columns 1-5, 6-10 and 11-15. Its bracketed name "[# at Risk]" runs on
    // across their rulers.
    Fields spread = {{1, 1, 5, 5}, {2, 6, 5, 10}, {3, 11, 5, 15}, {4, 3, 11, 13}, {5, 16, 8, 23}};
    QTest::newRow("spread over three columns: opening") << spread << 0 << QStringLiteral("  [# ");
    QTest::newRow("spread over three columns: middle") << spread << 1 << QStringLiteral("at Ri");
    QTest::newRow("spread over three columns: closing") << spread << 2 << QStringLiteral("sk]  ");
}

void tst_MergeColumnModel::brackets()
{
    QFETCH(Fields, fields);
    QFETCH(int, place);
    QFETCH(QString, second);
    MergeColumnModel m;
    m.SetColumnsFromFormat(makeFormat(false, fields));
    QCOMPARE(ruler(m, place), second);
    const int g = m.visibleColumns().at(size_t(place));
    // The full heading is the first line, a newline, then the ruler.
    QVERIFY(m.heading(g).endsWith(u'\n' + second));
}

void tst_MergeColumnModel::fillerBecomesFieldColumn()
{
    // Drug 30-39 leaves a filler for characters 17-29; the date placed inside it
    // takes the filler over as its own column.
    Fields fields
        = {{1, 1, 16, 16}, {2, 30, 10, 39}, {3, 40, 5, 44}, {4, 45, 5, 49}, {5, 50, 10, 59}};
    MergeColumnModel m;
    m.SetColumnsFromFormat(makeFormat(false, fields));
    // Visible place 1 is the 13-character filler for characters 17-29 ("|13.85").
    QCOMPARE(shown(m).at(1), QStringLiteral("|13.85"));
    const int date = 5;
    m.setHeadingLine1(date, QString());
    // The date's span 20-25 lies inside the filler, which the fix-up then hands over to it.
    m.setSpan(5, 20, 25);
    MergeHeadings::FixUpColumnDisplay(m);
    // The date is no longer bracketed: it owns the filler column, heading and all. It reads back
    // as entry 2 over the whole filler, 17-29 (13 characters), not its 20-25 span.
    QCOMPARE(m.spanStart(5), -1);
    QCOMPARE(shown(m).at(1), QStringLiteral("Date|13.85"));
    const Fields back = readBack(m, false);
    QCOMPARE(back[4], (QList<int> {2, 17, 13, 29}));
}

// Positions count from 1. The opening character "[" replaces a blank or a mark but never a letter.
// Position 0 and positions past the end leave the text unchanged.
void tst_MergeColumnModel::insertBracket_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("expected");
    QTest::newRow("over a blank") << "a b" << 2 << "a[b";
    QTest::newRow("over a mark") << "a]b" << 2 << "a[b";
    QTest::newRow("letter kept") << "abc" << 2 << "abc";
    QTest::newRow("beyond the end") << "ab " << 4 << "ab ";
    QTest::newRow("position 0") << " b" << 0 << " b";
}

void tst_MergeColumnModel::insertBracket()
{
    QFETCH(QString, target);
    QFETCH(int, position);
    QFETCH(QString, expected);
    MergeHeadings::InsertBracket(target, position, QStringLiteral("[x"));
    QCOMPARE(target, expected);
}

void tst_MergeColumnModel::insertAndRemoveColumns()
{
    MergeColumnModel m;
    m.SetColumnsFromFormat(makeFormat(false, kDefault));
    // The new column is placed before Drug, at visible place 1. Its index is checkColumn() - 1, so
    // the check column stays last and keeps its caption.
    const int added = m.InsertColumn(m.order(1)); // before "Drug"
    QCOMPARE(added, m.checkColumn() - 1);
    QCOMPARE(m.heading(m.checkColumn()), MergeColumnModel::kCheckCaption);
    QCOMPARE(m.visibleColumns().at(1), added);
    // The drug now starts after the new column's characters.
    QCOMPARE(readBack(m, false)[1], (QList<int> {3, 27, 10, 36}));
    m.RemoveColumn(added);
    // Removing the column restores the original layout exactly, entries included.
    QCOMPARE(readBack(m, false), kDefault);
    QCOMPARE(m.heading(m.checkColumn()), MergeColumnModel::kCheckCaption);
}

// The tests need no GUI, so a core application suffices.
QTEST_GUILESS_MAIN(tst_MergeColumnModel)
#include "tst_MergeColumnModel.moc"
