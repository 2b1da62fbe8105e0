// Tests of the colour editor's swatches: the slot each shows, which swatch a
// press hits (the strict edges, the gaps between rows) and what the keys and
// Tab do to the selection at the ends of the column.
#include "results/graphs/ColourSwatches.h"
#include "results/graphs/GraphColours.h"

#include <QTest>

using namespace ColourSwatches;

// Registers KeyAction so it can be a QTest data column and be read by QFETCH.
Q_DECLARE_METATYPE(ColourSwatches::KeyAction)

namespace {
// A swatch box 2712 twips high from 0.
constexpr double BoxHeight = 2712;
// The side of one square swatch, in the same units as BoxHeight.
constexpr double Side = 240;
// The top edge of swatch k in the box used by hits_data, which starts at 0.
double top(int k)
{
    return TopOf(0, BoxHeight, k);
}
} // namespace

class tst_ColourSwatches : public QObject {
    Q_OBJECT

private slots:
    void swatchSlots();
    void hits_data();
    void hits();
    void keys_data();
    void keys();
};

void tst_ColourSwatches::swatchSlots()
{
    // SlotOf maps each swatch position to a colour-table slot in this order. Positions outside the
    // column (-1 and 6) give -1.
    const int expected[] = {GraphColourTable::Rates, GraphColourTable::OverallRate,
        GraphColourTable::Limit, GraphColourTable::BackgroundTime,
        GraphColourTable::GraphBackground, GraphColourTable::SignificantBackground};
    for (int k = 0; k < Count; ++k)
        QCOMPARE(SlotOf(k), expected[k]);
    QCOMPARE(SlotOf(-1), -1);
    QCOMPARE(SlotOf(6), -1);
    // NameOf gives the display name in words, for example the last swatch's.
    QCOMPARE(NameOf(5), QStringLiteral("Significant Background"));
    // The box's height cut into 6.6 rows, the first swatch 0.4 of a row down.
    for (int k = 0; k < Count; ++k)
        QCOMPARE(float(TopOf(100, BoxHeight, k)), float(100 + BoxHeight * (k + 0.4) / 6.6));
}

// With rows 2712 / 6.6 ≈ 410.9 high, top(0) ≈ 164.4, top(2) ≈ 986.2 and top(3) ≈ 1397.1. Swatch 2
// ends at 986.2 + 240 ≈ 1226.2, so the midpoint ≈ 1311.6 lies in the gap.
void tst_ColourSwatches::hits_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<int>("swatch"); // -1 none
    const auto row = [](const char* name, double x, double y, int swatch) {
        QTest::newRow(name) << x << y << swatch;
    };
    row("first swatch", 200, top(0) + Side / 2, 0);
    row("last swatch", 200, top(5) + Side / 2, 5);
    // The edges are strict: a press on a top or bottom edge hits nothing, and one unit inside
    // does.
    row("on a swatch's top edge", 200, top(2), -1);
    row("just below the top edge", 200, top(2) + 1, 2);
    row("on a swatch's bottom edge", 200, top(2) + Side, -1);
    row("between two rows", 200, (top(2) + Side + top(3)) / 2, -1);
    row("above the first", 200, top(0) / 2, -1);
    // Horizontally the hit area runs from just right of -20 to just left of 1820. This covers the
    // swatch and its name, both limits excluded.
    row("at the left limit", -20, top(1) + 10, -1);
    row("just right of the left limit", -19, top(1) + 10, 1);
    row("right of the swatch, over its name", 1500, top(4) + 10, 4);
    row("just left of the hit limit", 1819, top(4) + 10, 4);
    row("at the hit limit", 1820, top(4) + 10, -1);
}

void tst_ColourSwatches::hits()
{
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(int, swatch);
    // A result without a value means no swatch was hit; it is turned into -1 to match the data
    // column.
    QCOMPARE(SwatchAt(x, y, 0, BoxHeight, Side).value_or(-1), swatch);
}

void tst_ColourSwatches::keys_data()
{
    // The key column also picks the call: Tab and Backtab are tab steps, every other key is a key
    // press.
    QTest::addColumn<int>("key"); // Qt::Key_Tab / Key_Backtab: the tab step
    QTest::addColumn<int>("selected");
    QTest::addColumn<KeyAction>("action");
    QTest::addColumn<int>("after");
    const auto row = [](const char* name, int key, int selected, KeyAction action, int after) {
        QTest::newRow(name) << key << selected << action << after;
    };
    row("Tab on 2 selects 3", Qt::Key_Tab, 2, KeyAction::Select, 3);
    // At the ends of the column, focus leaves the box: past swatch 5 to OK, before swatch 0 to
    // Help. The selection stays where it was.
    row("Tab on 5 goes to OK", Qt::Key_Tab, 5, KeyAction::FocusOk, 5);
    row("Shift+Tab on 1 selects 0", Qt::Key_Backtab, 1, KeyAction::Select, 0);
    row("Shift+Tab on 0 goes to Help", Qt::Key_Backtab, 0, KeyAction::FocusHelp, 0);
    row("Left on 0 goes to Help", Qt::Key_Left, 0, KeyAction::FocusHelp, 0);
    row("Up on 0 goes to Help", Qt::Key_Up, 0, KeyAction::FocusHelp, 0);
    row("Up on 4 selects 3", Qt::Key_Up, 4, KeyAction::Select, 3);
    row("Right on 5 goes to OK", Qt::Key_Right, 5, KeyAction::FocusOk, 5);
    row("Down on 5 goes to OK", Qt::Key_Down, 5, KeyAction::FocusOk, 5);
    row("Down on 0 selects 1", Qt::Key_Down, 0, KeyAction::Select, 1);
    // Return and Space both choose the selected swatch without moving.
    row("Enter chooses", Qt::Key_Return, 3, KeyAction::Choose, 3);
    row("Space chooses", Qt::Key_Space, 0, KeyAction::Choose, 0);
    // A key the box does not use gives None and keeps the selection.
    row("another key is not the box's", Qt::Key_A, 2, KeyAction::None, 2);
}

void tst_ColourSwatches::keys()
{
    QFETCH(int, key);
    QFETCH(int, selected);
    QFETCH(KeyAction, action);
    QFETCH(int, after);
    const KeyStep step = key == Qt::Key_Tab || key == Qt::Key_Backtab
        ? TabStep(key == Qt::Key_Backtab, selected)
        : KeyDown(key, selected);
    QCOMPARE(step.action, action);
    QCOMPARE(step.swatch, after);
}

QTEST_APPLESS_MAIN(tst_ColourSwatches)
#include "tst_ColourSwatches.moc"
