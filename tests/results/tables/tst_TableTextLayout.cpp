// tst_TableTextLayout: title and footnote lines on panels of given widths,
// measured with a fixed font of 10 units a character.
#include "results/tables/TableTextLayout.h"

#include <QTest>

namespace {

double Measure(const QString& text)
{
    // Ten units a character, so every width in the rows is ten times a character count.
    return 10.0 * double(text.size());
}

// "x:text" per line, with the colour flag when there is one.
QStringList Show(const QList<TableTextLayout::Line>& lines)
{
    QStringList shown;
    for (const auto& line : lines) {
        // The colour flag is appended only when it is non-zero.
        QString s = QStringLiteral("%1:%2").arg(line.x).arg(line.text);
        if (line.colourFlag)
            s += QStringLiteral(" #%1").arg(line.colourFlag);
        shown << s;
    }
    return shown;
}

} // namespace

class tst_TableTextLayout : public QObject {
    Q_OBJECT
private slots:
    void titlesAreCentredOneLineEach();
    void footnotes_data();
    void footnotes();
    void heightCountsLinesPlusHalf();
};

void tst_TableTextLayout::titlesAreCentredOneLineEach()
{
    // Titles are trimmed and centred in width 100. " Table 1 " trims to 70 units, giving
    // (100-70)/2 = 15. An empty line sits at 50. The 24-character line is 240 wide and lands at
    // (100-240)/2 = -70, with no clamping.
    const auto lines = TableTextLayout::Titles(
        {QStringLiteral(" Table 1 "), QString(), QStringLiteral("A rather long title line")}, 100,
        Measure);
    QCOMPARE(Show(lines), (QStringList {"15:Table 1", "50:", "-70:A rather long title line"}));
}

void tst_TableTextLayout::footnotes_data()
{
    QTest::addColumn<QStringList>("footnotes");
    QTest::addColumn<double>("width");
    QTest::addColumn<QStringList>("lines");

    // Width 120: the first line has 100 (12 characters less "II") at 10, the
    // next ones 90 (less "INI") at 20.
    QTest::newRow("fits: one line at I")
        << QStringList {"Fits here"} << 120.0 << QStringList {"10:Fits here"};
    QTest::newRow("exactly the available width")
        << QStringList {"0123456789"} << 120.0 << QStringList {"10:0123456789"};
    QTest::newRow("wraps at blanks, continues at IN")
        << QStringList {"one two three four five six"} << 120.0
        << QStringList {"10:one two", "20:three", "20:four five", "20:six"};
    QTest::newRow("stars colour every line")
        << QStringList {"Marked ** rows are high"} << 120.0
        << QStringList {"10:Marked ** #4", "20:rows are #4", "20:high #4"};
    // Two stars give flag 4 and six give 64, and every line of that footnote carries the flag.
    QTest::newRow("six stars give 64")
        << QStringList {"****** x"} << 120.0 << QStringList {"10:****** x #64"};
    QTest::newRow("a word wider than the panel is cut")
        << QStringList {"Abcdefghijklmnopqrstuvwxyz end"} << 120.0
        << QStringList {"10:Abcdefghij", "20:klmnopqrs", "20:tuvwxyz", "20:end"};
    // 15 units is less than the 20 of "II", so the text is not wrapped at all.
    QTest::newRow("panel narrower than II: one line")
        << QStringList {"too narrow to wrap"} << 15.0 << QStringList {"10:too narrow to wrap"};
    // Width 40 leaves 20 units (two characters) on the first line and 10 (one character) on each
    // later line.
    QTest::newRow("room for one character a line")
        << QStringList {"ab cd"} << 40.0 << QStringList {"10:ab", "20:c", "20:d"};
    QTest::newRow("each footnote starts at I") << QStringList {"First", "", "Second"} << 120.0
                                               << QStringList {"10:First", "10:", "10:Second"};
    QTest::newRow("none") << QStringList {} << 120.0 << QStringList {};
}

void tst_TableTextLayout::footnotes()
{
    QFETCH(QStringList, footnotes);
    QFETCH(double, width);
    QFETCH(QStringList, lines);
    QCOMPARE(Show(TableTextLayout::Footnotes(footnotes, width, Measure)), lines);
}

void tst_TableTextLayout::heightCountsLinesPlusHalf()
{
    // Height is (lines + 0.5) times the line height: 0.5·12 = 6 and 3.5·12 = 42.
    QCOMPARE(TableTextLayout::Height(0, 12), 6.0);
    QCOMPARE(TableTextLayout::Height(3, 12), 42.0);
}

// Builds a main() with no application object.
QTEST_APPLESS_MAIN(tst_TableTextLayout)
#include "tst_TableTextLayout.moc"
