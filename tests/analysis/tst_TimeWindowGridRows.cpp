// Tests of the time-window editor's grid rows with adverse-event sub-rows: the
// mapping of grid rows to table rows, cell values and icons, adding, removing
// and expanding sub-rows, and reading the adverse-event window file.
#include "TestEnvironment.h"
#include "WorkFolder.h"
#include "analysis/TimeWindowGridRows.h"
#include "platform/RecordingSurface.h"

#include <QTest>

using namespace TimeWindowLists;
using namespace TimeWindowGridRows;

namespace {

DateCells Cells(int month, int day, int year)
{
    // Takes month, day and year in the order the cells are shown.
    return CellsOf(QDate(year, month, day));
}

// A drug list as the editor loads it: row 0 at grid row 1, drug i at grid row i.
DrugTable Drugs(const QStringList& names)
{
    // The table starts with a default placeholder row, and each drug gets the same dates:
    // 2003-01-01, 2003-06-01 and 2003-12-31.
    DrugTable list {TimeWindowRow {}};
    for (const QString& name : names) {
        TimeWindowRow row;
        row.Name = name;
        row.Dates = {Cells(1, 1, 2003), Cells(6, 1, 2003), Cells(12, 31, 2003)};
        list << row;
    }
    MarkListedRows(list);
    list[0].GridRow = 1;
    for (qsizetype i = 1; i < list.size(); ++i)
        list[i].GridRow = int(i);
    return list;
}

// Drugs A..F with two sub-rows under E (drug row 5), expanded.
struct ExpandedFixture {
    DrugTable list = Drugs({"A", "B", "C", "D", "E", "F"});
    // The adverse-event table starts with a placeholder row, so sub-rows sit at index 1 onward.
    AETable aes {AEWindowRow {}};
    ExpandedFixture()
    {
        // Added in this order but kept in name order, so Headache ends up before Nausea. Expanding
        // E then moves F below the two sub-rows and the adding row.
        AddAEWindowRow(list, aes, 5, QStringLiteral("Nausea"));
        AddAEWindowRow(list, aes, 5, QStringLiteral("Headache"));
        ToggleExpanded(list, 5);
    }
};

} // namespace

class tst_TimeWindowGridRows : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestEnvironment::init(); }

    void withoutSubRowsEveryDrugHasItsOwnGridRow()
    {
        DrugTable list = Drugs({"A", "B", "C"});
        // Grid rows are cleared first so the check shows that NumberGridRows sets them itself.
        for (TimeWindowRow& row : list)
            row.GridRow = 0;
        list[0].GridRow = 1;
        NumberGridRows(list, 0);
        for (int i = 1; i <= 3; ++i) {
            QCOMPARE(list.at(i).GridRow, i);
            // A drug's own grid row maps to its drug row with SubRow 0.
            const GridEntry e = FindGridRow(list, i);
            QCOMPARE(e.DrugRow, i);
            QCOMPARE(e.SubRow, 0);
        }
        // The count covers the drug rows only, not the placeholder.
        QCOMPARE(GetGridRowCount(list), 3);
    }

    void anExpandedDrugShowsItsSubRowsAndTheAddingRow_data()
    {
        QTest::addColumn<int>("gridRow");
        QTest::addColumn<int>("drugRow");
        QTest::addColumn<int>("subRow"); // 1, 2: its first, second sub-row; -1 adding row
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("icon");
        QTest::newRow("the drug") << 5 << 5 << 0 << "E"
                                  << "SolidMinus";
        QTest::newRow("first sub-row, by name") << 6 << 5 << 1 << "Headache"
                                                << "Blank";
        QTest::newRow("second sub-row") << 7 << 5 << 2 << "Nausea"
                                        << "Blank";
        QTest::newRow("the adding row") << 8 << 5 << -1 << "<Click here to add>"
                                        << "Blank";
        QTest::newRow("the next drug") << 9 << 6 << 0 << "F"
                                       << "Plus";
        QTest::newRow("a drug before it") << 4 << 4 << 0 << "D"
                                          << "Plus";
    }
    void anExpandedDrugShowsItsSubRowsAndTheAddingRow()
    {
        QFETCH(int, gridRow);
        QFETCH(int, drugRow);
        QFETCH(int, subRow);
        QFETCH(QString, text);
        QFETCH(QString, icon);
        const ExpandedFixture f;
        // E is at grid row 5, its sub-rows at 6 and 7 and the adding row at 8, so F lands on 9.
        QCOMPARE(f.list.at(6).GridRow, 9);
        const GridEntry e = FindGridRow(f.list, gridRow);
        QCOMPARE(e.DrugRow, drugRow);
        // For a sub-row, SubRow is its index in the adverse-event table: the drug's FirstAERow
        // plus its place minus one. The drug row itself gives 0 and the adding row -1.
        const int expectedSub = subRow > 0 ? f.list.at(5).FirstAERow + subRow - 1 : subRow;
        QCOMPARE(e.SubRow, expectedSub);
        // Column 2 gives the text and column 1 the icon name; the grid row may be given as a
        // number or as its text.
        QCOMPARE(GetGridCellValue(f.list, f.aes, gridRow, 2, {}).toString(), text);
        QCOMPARE(GetGridCellValue(f.list, f.aes, QString::number(gridRow), 1, {}).toString(), icon);
        // Six drugs, two sub-rows and one adding row make 9.
        QCOMPARE(GetGridRowCount(f.list), 9);
    }

    void iconNames_data()
    {
        QTest::addColumn<bool>("expanded");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<int>("aeCount");
        QTest::addColumn<QString>("icon");
        // The expected name is built from three parts: Solid when the drug has sub-rows, Blue when
        // it is selected, then Minus when expanded or Plus when not.
        QTest::newRow("1") << false << true << 2 << "SolidBluePlus";
        QTest::newRow("2") << false << true << 0 << "BluePlus";
        QTest::newRow("3") << false << false << 1 << "SolidPlus";
        QTest::newRow("4") << false << false << 0 << "Plus";
        QTest::newRow("5") << true << true << 1 << "SolidBlueMinus";
        QTest::newRow("6") << true << true << 0 << "BlueMinus";
        QTest::newRow("7") << true << false << 3 << "SolidMinus";
        QTest::newRow("8") << true << false << 0 << "Minus";
    }
    void iconNames()
    {
        QFETCH(bool, expanded);
        QFETCH(bool, selected);
        QFETCH(int, aeCount);
        QFETCH(QString, icon);
        TimeWindowRow row;
        row.Expanded = expanded;
        row.RowSelected = selected;
        row.AECount = aeCount;
        QCOMPARE(RowIconName(row), icon);
    }

    void cellValuesOfOddArguments()
    {
        const ExpandedFixture f;
        // Null and words count as grid row 0, which maps to the placeholder row.
        QCOMPARE(GetGridCellValue(f.list, f.aes, QVariant(), 2, {}).toString(), QString());
        QCOMPARE(GetGridCellValue(f.list, f.aes, QStringLiteral("x"), 2, {}).toString(), QString());
        // Other kinds leave the value as it was.
        QCOMPARE(GetGridCellValue(f.list, f.aes, 5, 3, 42).toInt(), 42);
    }

    void barPicturesOfTheRows()
    {
        const ExpandedFixture f;
        BarStyle style;
        // The time scale is built from the dates of both tables.
        style.Scale = TimeScale::BuildTimeBarScale(f.list, f.aes);
        RecordingSurface picture(QSize(200, 16));
        // Counts the boxes drawn with a diagonal-cross fill.
        auto hatchedBoxes = [&] {
            int n = 0;
            for (const Surface::DrawOp& op : picture.ops())
                if (op.kind == Surface::DrawOp::Kind::Box
                    && op.fillStyle == Surface::FillStyle::DiagonalCross)
                    ++n;
            return n;
        };
        // The drug with sub-rows: a hatched bar on light grey.
        (void)GetGridCellValue(f.list, f.aes, 5, 0, {}, &picture, style); // its picture counts
        QCOMPARE(picture.ops().first().kind, Surface::DrawOp::Kind::Clear);
        QCOMPARE(picture.ops().first().backColour, 12632256);
        QVERIFY(hatchedBoxes() > 0);
        // A sub-row: its bar, not hatched.
        picture.forget();
        (void)GetGridCellValue(f.list, f.aes, 6, 0, {}, &picture, style); // its picture counts
        QVERIFY(picture.ops().size() > 1);
        QCOMPARE(hatchedBoxes(), 0);
        // The adding row: only the grey.
        picture.forget();
        (void)GetGridCellValue(f.list, f.aes, 8, 0, {}, &picture, style); // its picture counts
        QCOMPARE(picture.ops().size(), 1);
        QCOMPARE(picture.ops().first().kind, Surface::DrawOp::Kind::Clear);
    }

    void selectionOfGridRows()
    {
        ExpandedFixture f;
        f.list[5].RowSelected = true;
        // FirstAERow + 1 is E's second sub-row, Nausea, at grid row 7, so Headache at grid row 6
        // stays unselected.
        f.aes[f.list.at(5).FirstAERow + 1].RowSelected = true;
        QVERIFY(ListRowIsSelected(f.list, f.aes, 5));
        QVERIFY(!ListRowIsSelected(f.list, f.aes, 6));
        QVERIFY(ListRowIsSelected(f.list, f.aes, 7));
        // The adding row is never selected, whatever its drug is.
        QVERIFY(!ListRowIsSelected(f.list, f.aes, 8));
        QVERIFY(!ListRowIsSelected(f.list, f.aes, 9));

        const QList<qint64> selected {2, 5, 7};
        // Stands in for the grid: it returns the next selected grid row after the one given, or -1
        // when there is none.
        auto next = [&](qint64 after) -> qint64 {
            for (qint64 r : selected)
                if (r > after)
                    return r;
            return -1;
        };
        // Grid rows 5 and 7 are in the selected list; 6 and 8 are passed over.
        QVERIFY(GridRowIsSelected(5, next));
        QVERIFY(GridRowIsSelected(7, next));
        QVERIFY(!GridRowIsSelected(6, next));
        QVERIFY(!GridRowIsSelected(8, next));
        // A grid that keeps answering the same row does not hold the caller.
        QVERIFY(!GridRowIsSelected(9, [](qint64) -> qint64 { return 3; }));
    }

    void addingKeepsEachBlockInNameOrder()
    {
        DrugTable list = Drugs({"A", "B"});
        AETable aes {AEWindowRow {}};
        // B's window start becomes 2004-02-15, so its sub-rows show whether they copy their drug's
        // dates.
        list[2].Dates[1] = Cells(2, 15, 2004);
        AddAEWindowRow(list, aes, 1, QStringLiteral("rash"));
        AddAEWindowRow(list, aes, 2, QStringLiteral("Vomiting"));
        AddAEWindowRow(list, aes, 1, QStringLiteral("Anaemia"));
        AddAEWindowRow(list, aes, 1, QStringLiteral("PRURITUS"));
        AddAEWindowRow(list, aes, 2, QStringLiteral("Cough"));
        AddAEWindowRow(list, aes, 1, QStringLiteral("Rash"));
        AddAEWindowRow(list, aes, 1, QStringLiteral("Érythème"));

        QStringList names;
        QList<int> parents;
        for (qsizetype i = 1; i < aes.size(); ++i) {
            names << aes.at(i).AEName;
            parents << aes.at(i).ParentRow;
        }
        // An equal name (case ignored) goes before the one already there; an
        // accented one among its letter.
        QCOMPARE(names,
            QStringList({"Anaemia", "Érythème", "PRURITUS", "Rash", "rash", "Cough", "Vomiting"}));
        // All sub-rows of drug 1 come before those of drug 2, so each drug's sub-rows form one
        // block starting at its FirstAERow.
        QCOMPARE(parents, QList<int>({1, 1, 1, 1, 1, 2, 2}));
        QCOMPARE(list.at(1).FirstAERow, 1);
        QCOMPARE(list.at(1).AECount, 5);
        QCOMPARE(list.at(2).FirstAERow, 6);
        QCOMPARE(list.at(2).AECount, 2);
        // A new sub-row takes its drug's dates.
        QCOMPARE(aes.at(6).Dates[1].Month(), QStringLiteral("02"));
        QCOMPARE(aes.at(6).Dates[1].Day(), QStringLiteral("15"));
        // Expanding the first drug moves the second below its rows.
        ToggleExpanded(list, 1);
        // Drug 1 sits at grid row 1, followed by its five sub-rows and the adding row, so drug 2
        // moves to 8; collapsing puts it back at 2.
        QCOMPARE(list.at(2).GridRow, 1 + 5 + 2);
        ToggleExpanded(list, 1);
        QCOMPARE(list.at(2).GridRow, 2);
    }

    void removingSubRows()
    {
        DrugTable list = Drugs({"A", "B"});
        AETable aes {AEWindowRow {}};
        AddAEWindowRow(list, aes, 1, QStringLiteral("Only"));
        AddAEWindowRow(list, aes, 2, QStringLiteral("First"));
        AddAEWindowRow(list, aes, 2, QStringLiteral("Second"));
        ToggleExpanded(list, 2);
        // Two drug rows, plus B's two sub-rows and its adding row.
        QCOMPARE(GetGridRowCount(list), 2 + 2 + 1);

        // The only sub-row of a drug: count and first row back to 0, the
        // other block moves up.
        RemoveAEWindowRow(list, aes, 1, 1);
        QCOMPARE(list.at(1).AECount, 0);
        QCOMPARE(list.at(1).FirstAERow, 0);
        QCOMPARE(list.at(2).FirstAERow, 1);
        // Left are the placeholder and B's two sub-rows, First and Second.
        QCOMPARE(aes.size(), 3);
        QCOMPARE(aes.at(1).AEName, QStringLiteral("First"));

        // The first of two: the drug keeps its first row, now the second one.
        RemoveAEWindowRow(list, aes, 1, 1);
        QCOMPARE(list.at(2).AECount, 1);
        QCOMPARE(list.at(2).FirstAERow, 1);
        QCOMPARE(aes.at(1).AEName, QStringLiteral("Second"));
        // B is still expanded: two drugs, one sub-row and the adding row.
        QCOMPARE(GetGridRowCount(list), 2 + 1 + 1);

        // Out of range changes nothing.
        RemoveAEWindowRow(list, aes, 1, 7);
        QCOMPARE(aes.size(), 2);
    }

    void anEmptyListNeedsNoGridRow()
    {
        const DrugTable list = Drugs({});
        // With only the placeholder row there is nothing to show.
        QCOMPARE(GetGridRowCount(list), 0);
    }

    void readingTheWindowFile()
    {
        WorkFolder folder;
        QVERIFY(folder.reset());
        // Columns: 1-64 event, 65-80 drug, months and years from 82, days from 106.
        auto line = [](const QString& ae, const QString& drug, const QString& dates,
                        const QString& days = QString()) {
            // The event name is padded to 64 columns and the drug name to 16, then come the dates
            // text and the optional days.
            return ae.leftJustified(64) + drug.leftJustified(16) + dates + days;
        };
        //           82 85   90 93   98 101
        const QString dates = QStringLiteral(" 02 2004 03 2004 02 2004");
        // Cough's dates use this second text, so its end month is February 2003, not 2004.
        const QString common = QStringLiteral(" 01 2003 03 2003 02 2003");
        const QStringList lines {
            line("Nausea", "aspirin", dates, QStringLiteral(" 05 06 07")),
            line("Rash", "Unknown drug", dates),
            line("Headache", "ASPIRIN", dates),
            line("Cough", "Ibuprofen", common),
            QString(),
        };
        // 64 + 16 + 24 = 104 without days and 113 with the nine characters of days, so only the
        // first line is longer than 106.
        QCOMPARE(line("x", "y", dates).size(), 104);
        QCOMPARE(line("x", "y", dates, QStringLiteral(" 05 06 07")).size(), 113);
        // Lines are joined with CRLF, and the list ends with an empty line.
        folder.write(QStringLiteral("aewin.txt"), lines.join(QStringLiteral("\r\n")).toUtf8());

        DrugTable list = Drugs({"Aspirin", "Ibuprofen"});
        AETable aes {AEWindowRow {}};
        // Drug names match with case ignored, so "aspirin" and "ASPIRIN" both attach to Aspirin.
        // The line for an unknown drug is dropped, leaving three sub-rows.
        QVERIFY(ReadConTimeWindowToArray(folder.file(QStringLiteral("aewin.txt")), aes, list));
        QCOMPARE(aes.size(), 4);
        QCOMPARE(aes.at(1).AEName, QStringLiteral("Nausea"));
        QCOMPARE(aes.at(1).ParentRow, 1);
        QCOMPARE(aes.at(1).Dates[0].Month(), QStringLiteral("02"));
        QCOMPARE(aes.at(1).Dates[0].Year(), QStringLiteral("2004"));
        QCOMPARE(aes.at(1).Dates[1].Month(), QStringLiteral("03"));
        // The day columns, when present, give the days of the three dates in order.
        QCOMPARE(aes.at(1).Dates[0].Day(), QStringLiteral("05"));
        QCOMPARE(aes.at(1).Dates[1].Day(), QStringLiteral("06"));
        QCOMPARE(aes.at(1).Dates[2].Day(), QStringLiteral("07"));
        // A line of 106 characters or fewer: the first, the first and the end
        // month's last day by the calendar.
        QCOMPARE(aes.at(2).AEName, QStringLiteral("Headache"));
        QCOMPARE(aes.at(2).Dates[0].Day(), QStringLiteral("01"));
        QCOMPARE(aes.at(2).Dates[1].Day(), QStringLiteral("01"));
        // February 2004 has 29 days; Cough's end in February 2003 gives 28.
        QCOMPARE(aes.at(2).Dates[2].Day(), QStringLiteral("29"));
        QCOMPARE(aes.at(3).Dates[2].Day(), QStringLiteral("28"));
        QCOMPARE(aes.at(3).ParentRow, 2);
        // Aspirin gets two sub-rows starting at row 1, and Ibuprofen gets one at row 3.
        QCOMPARE(list.at(1).AECount, 2);
        QCOMPARE(list.at(1).FirstAERow, 1);
        QCOMPARE(list.at(2).AECount, 1);
        QCOMPARE(list.at(2).FirstAERow, 3);

        // A missing file changes nothing.
        const AETable before = aes;
        const DrugTable listBefore = list;
        // The read still returns true for a file that does not exist.
        QVERIFY(ReadConTimeWindowToArray(folder.file(QStringLiteral("none.txt")), aes, list));
        QCOMPARE(aes.size(), before.size());
        QCOMPARE(list.at(1).AECount, listBefore.at(1).AECount);
    }

    void copyTable()
    {
        const ExpandedFixture f;
        AETable target;
        // The target starts empty and ends with as many rows as the source.
        CopyTable(f.aes, target);
        QCOMPARE(target.size(), f.aes.size());
        QCOMPARE(target.at(2).AEName, f.aes.at(2).AEName);
    }
};

QTEST_GUILESS_MAIN(tst_TimeWindowGridRows)
#include "tst_TimeWindowGridRows.moc"
