// Tests of the printed page text: page numbers, the heading line, the title
// block and the line breaker, on a recording printer (each character half the
// font size wide, a line 1.25 times the font size high: at 10 points 100 by
// 250 twips).
#include "TestEnvironment.h"
#include "platform/DrawingSurface.h"
#include "platform/RecordingPrintDevice.h"
#include "printing/PageText.h"
#include "printing/PrintJobSettings.h"

#include <QTest>

using Kind = Surface::DrawOp::Kind;

namespace {

// The area is 8000 twips across and 9000 down.
const PageArea Area {1000, 10000, 500, 8500}; // top, bottom, left, right in twips

// Where each text was printed: "text@x,y".
QStringList texts(const RecordingSurface& s)
{
    QStringList out;
    for (const Surface::DrawOp& op : s.ops(Kind::Text))
        out << QStringLiteral("%1@%2,%3").arg(op.text).arg(op.p1.x()).arg(op.p1.y());
    return out;
}

} // namespace

class tst_PageText : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { TestEnvironment::init(); }
    void pageNumber_data();
    void pageNumber();
    void pageNumberOnUpwardAxis();
    void heading_data();
    void heading();
    void zoneText_data();
    void zoneText();
    void pageTitle_data();
    void pageTitle();
    void wrappedLines_data();
    void wrappedLines();
    void countingLeavesThePosition();
};

void tst_PageText::pageNumber_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("printed");
    // At 10 points "7" is 100 by 250 twips. At the bottom y = 10000 − 250 = 9750, at the right x =
    // 8500 − 100 = 8400, centred x = (500 + 8500) / 2 − 50 = 4450, and at the top y = 1000.
    QTest::newRow("0 bottom left") << 0 << "7@500,9750";
    QTest::newRow("1 bottom right") << 1 << "7@8400,9750";
    QTest::newRow("2 bottom center") << 2 << "7@4450,9750";
    QTest::newRow("3 top left") << 3 << "7@500,1000";
    QTest::newRow("4 top right") << 4 << "7@8400,1000";
    QTest::newRow("5 top center") << 5 << "7@4450,1000";
    // A position outside 0 to 5, here 7, is printed as bottom center.
    QTest::newRow("7 as bottom center") << 7 << "7@4450,9750";
}

void tst_PageText::pageNumber()
{
    QFETCH(int, position);
    QFETCH(QString, printed);
    RecordingPrintDevice printer;
    // Set to 24 so the checks show that the number is printed at 10 points whatever the font was,
    // and that the font is left at 10.
    printer.surface().setFontSize(24);
    Print::PrintPageNumber(printer.surface(), 7, position, Area);
    QCOMPARE(texts(printer.recording()), QStringList {printed});
    QCOMPARE(printer.surface().fontSize(), 10.0);
}

void tst_PageText::pageNumberOnUpwardAxis()
{
    RecordingPrintDevice printer;
    DrawingSurface& s = printer.surface();
    s.scale(0, 100, 100, 0); // y up
    // In the user units of the upward axis, top 90 lies above bottom 10.
    const PageArea area {90, 10, 10, 90};
    Print::PrintPageNumber(s, 12, BottomLeft, area);
    const Surface::DrawOp op = printer.recording().ops(Kind::Text).value(0);
    // The number stands on the bottom edge, inside the area.
    QVERIFY(op.p1.y() > 10);
    // p1.y lies above 10, and adding the text height brings it to 10. So the height is negative on
    // this axis, and the number's bottom sits on the area's bottom edge.
    QCOMPARE(op.p1.y() + s.textHeight(QStringLiteral("12")), 10.0);
}

void tst_PageText::heading_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<bool>("numbersOn");
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("right");
    QTest::addColumn<QStringList>("printed");
    // "Head" is 400 twips wide and ends at the right edge, x = 8100, on the top line. "L" never
    // appears in the recording, so here the left text only steers the number.
    QTest::newRow("3, right text: number top left")
        << 3 << true << ""
        << "Head" << QStringList {"7@500,1000", "Head@8100,1000"};
    // With a left text as well, the number at position 3 or 4 moves to the top center, 4450.
    QTest::newRow("3, both texts: top center")
        << 3 << true << "L"
        << "Head" << QStringList {"7@4450,1000", "Head@8100,1000"};
    // With only a left text, the number at position 3 goes to the top right, 8400; at position 4
    // it stays there.
    QTest::newRow("3, left text only: top right") << 3 << true << "L"
                                                  << "" << QStringList {"7@8400,1000"};
    // With only a right text, the number at position 4 moves to the top left.
    QTest::newRow("4, right text: top left")
        << 4 << true << ""
        << "Head" << QStringList {"7@500,1000", "Head@8100,1000"};
    QTest::newRow("4, both texts: top center")
        << 4 << true << "L"
        << "Head" << QStringList {"7@4450,1000", "Head@8100,1000"};
    QTest::newRow("4, no right text: stays") << 4 << true << "L"
                                             << "" << QStringList {"7@8400,1000"};
    // The heading call also prints a bottom position, here at the bottom right, while the right
    // text stays on the top line.
    QTest::newRow("bottom positions print here too")
        << 1 << true << "L"
        << "Head" << QStringList {"7@8400,9750", "Head@8100,1000"};
    QTest::newRow("numbers off: none at any position") << 3 << false << ""
                                                       << "Head" << QStringList {"Head@8100,1000"};
}

// No study is open: the heading has no name.
void tst_PageText::heading()
{
    QFETCH(int, position);
    QFETCH(bool, numbersOn);
    QFETCH(QString, left);
    QFETCH(QString, right);
    QFETCH(QStringList, printed);
    RecordingPrintDevice printer;
    Print::PrintPageHeading(printer.surface(), 7, numbersOn, position, Area, left, right);
    QCOMPARE(texts(printer.recording()), printed);
}

void tst_PageText::zoneText_data()
{
    QTest::addColumn<QString>("site");
    QTest::addColumn<QString>("zone");
    QTest::addColumn<QString>("text");
    // A site alone prints as it is and a zone alone gets "Zone: ". Both give "site [zone]", blanks
    // around the site are trimmed, and neither gives an empty string.
    QTest::newRow("site") << "North"
                          << ""
                          << "North";
    QTest::newRow("zone") << ""
                          << "B"
                          << "Zone: B";
    QTest::newRow("both") << "North"
                          << "B"
                          << "North [B]";
    QTest::newRow("blanks trimmed") << " North "
                                    << ""
                                    << "North";
    QTest::newRow("neither") << ""
                             << ""
                             << "";
}

void tst_PageText::zoneText()
{
    QFETCH(QString, site);
    QFETCH(QString, zone);
    QFETCH(QString, text);
    QCOMPARE(Print::FormatZoneText(site, zone), text);
}

void tst_PageText::pageTitle_data()
{
    QTest::addColumn<QString>("description");
    QTest::addColumn<double>("bottom");
    // Offsets 360 twips; top margin 1 inch: T = 1080; 0.02 of 15120 = 302.4.
    // "Report" at 14 points is 350 twips high.
    QTest::newRow("blank: the position only") << "   " << 1382.4;
    // A title adds its own 350-twip line and one and a half more: 1382.4 + 350 + 525 = 2257.4.
    QTest::newRow("title: one line and 1.5 more") << "Report" << 1382.4 + 350 + 1.5 * 350;
}

void tst_PageText::pageTitle()
{
    QFETCH(QString, description);
    QFETCH(double, bottom);
    RecordingPrintDevice printer;
    DrawingSurface& s = printer.surface();
    s.scale(0, 0, 1, 1); // any system: the title works in twips
    PrintJobSettings job;
    job.Description = description;
    // Orientation 0 selects the 1-inch portrait margins that the expected bottoms are built from,
    // not the 2-inch landscape ones.
    job.Orientation = 0;
    job.PortraitMargins = {1, 1, 1, 1};
    job.LandscapeMargins = {2, 2, 2, 2};
    // The third argument is not among the printed texts.
    const double result = PageText::PrintPageTitle(printer, job, QStringLiteral("not printed"));
    QVERIFY2(qAbs(result - bottom) < 1e-6, qPrintable(QString::number(result)));
    const QList<Surface::DrawOp> printed = printer.recording().ops(Kind::Text);
    if (description.trimmed().isEmpty()) {
        QVERIFY(printed.isEmpty());
    } else {
        QCOMPARE(printed.size(), 1);
        QCOMPARE(printed[0].text, description);
        QVERIFY(printed[0].font.bold && printed[0].font.underline);
        QCOMPARE(printed[0].font.size, 14.0);
        // Centred on the page area (1016.47 to 10503.53 twips) from the left margin.
        QVERIFY(qAbs(printed[0].p1.x() - (1080 + (9487.0588 - 840) / 2)) < 0.01);
        QVERIFY(qAbs(printed[0].p1.y() - 1382.4) < 1e-6);
    }
    // The title leaves the surface in twips, with bold and underline turned back off.
    QCOMPARE(s.scaleMode(), Surface::ScaleMode::Twips);
    QVERIFY(!s.fontBold());
    QVERIFY(!s.fontUnderline());
}

void tst_PageText::wrappedLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("width");
    QTest::addColumn<bool>("centred");
    QTest::addColumn<QStringList>("lines"); // "text@x" per line, empty lines too
    // At 10 points each character is 100 twips, so "alpha beta" is 1000 wide and with 700 it
    // breaks at the space.
    QTest::newRow("two words, room for one")
        << "alpha beta" << 700.0 << false << QStringList {"alpha@0", "beta@0"};
    // 450 twips hold four characters, so the long word is cut into 400-twip pieces. "ij xy" would
    // be 500 wide, so "xy" gets its own line.
    QTest::newRow("overlong word split, nothing lost")
        << "abcdefghij xy" << 450.0 << false << QStringList {"abcd@0", "efgh@0", "ij@0", "xy@0"};
    // A 400-twip beginning of a longer word is cut one character short, to "abc", but the last
    // 400-twip remainder "ghij" fits as a whole line.
    QTest::newRow("a beginning exactly as wide is not taken, a whole line is")
        << "abcdefghij" << 400.0 << false << QStringList {"abc@0", "def@0", "ghij@0"};
    // Each CR LF ends a line, so two in a row leave an empty line between.
    QTest::newRow("CR LF CR LF gives three lines")
        << "a\r\n\r\nb" << 1000.0 << false << QStringList {"a@0", "", "b@0"};
    // "ab" is 200 wide, centred in 1000 at (1000 − 200) / 2 = 400.
    QTest::newRow("centred") << "ab" << 1000.0 << true << QStringList {"ab@400"};
    QTest::newRow("empty text: one line") << "" << 1000.0 << false << QStringList {""};
    // With no room at all, each line still takes one character, so the text ends after one line
    // per character; the space in "a b" is dropped.
    QTest::newRow("width 0 ends") << "ab" << 0.0 << false << QStringList {"a@0", "b@0"};
    QTest::newRow("negative width ends") << "a b" << -5.0 << false << QStringList {"a@0", "b@0"};
}

void tst_PageText::wrappedLines()
{
    QFETCH(QString, text);
    QFETCH(double, width);
    QFETCH(bool, centred);
    QFETCH(QStringList, lines);
    RecordingPrintDevice printer(QSizeF(12240, 15840), QSizeF(11520, 15120), 1440); // exact widths
    DrawingSurface& s = printer.surface();
    s.setFontSize(10);
    // The first call only counts, and the second prints from y = 500; both must return the same
    // count.
    const int counted = PageText::PrintWrappedLines(s, text, 0, 0, width, centred, false);
    const int printed = PageText::PrintWrappedLines(s, text, 0, 500, width, centred, true);
    QCOMPARE(counted, int(lines.size()));
    QCOMPARE(printed, counted);
    // An empty line draws nothing but takes its line.
    QStringList got;
    int next = 0;
    for (const Surface::DrawOp& op : printer.recording().ops(Kind::Text)) {
        // Empty lines draw nothing, so the expected empties are put back in order, keeping next
        // equal to the line number of each drawn text.
        while (next < lines.size() && lines.at(next).isEmpty()) {
            got << QString();
            ++next;
        }
        // Line n sits at 500 + 250 × n.
        QCOMPARE(op.p1.y(), 500.0 + 250 * next);
        got << QStringLiteral("%1@%2").arg(op.text).arg(op.p1.x());
        ++next;
    }
    // Trailing empty lines draw nothing either, so they are added here.
    while (got.size() < lines.size())
        got << QString();
    QCOMPARE(got, lines);
    // After printing, the current y stands one line below the last: 500 + 250 × count.
    QCOMPARE(s.currentY(), 500.0 + 250 * counted);
}

void tst_PageText::countingLeavesThePosition()
{
    RecordingPrintDevice printer;
    DrawingSurface& s = printer.surface();
    s.setCurrentX(123);
    s.setCurrentY(456);
    // "one two" is 700 wide, so at 450 twips the text needs three lines; counting draws nothing
    // and leaves the current position alone.
    QCOMPARE(
        PageText::PrintWrappedLines(s, QStringLiteral("one two three"), 0, 0, 450, false, false),
        3);
    QCOMPARE(s.currentX(), 123.0);
    QCOMPARE(s.currentY(), 456.0);
    QVERIFY(printer.recording().ops().isEmpty());
}

QTEST_MAIN(tst_PageText)
#include "tst_PageText.moc"
