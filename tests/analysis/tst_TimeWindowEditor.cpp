// Tests of the time-window editor's lists: loading, selection, the update of
// the selected rows, the row the date boxes show, and saving.
#include "StudyFixture.h"
#include "TestEnvironment.h"
#include "analysis/TimeWindowEditor.h"
#include "studydb/DatabaseError.h"
#include "studydb/StudySql.h"

#include <QSqlQuery>
#include <QTest>

using TimeWindowLists::AETable;
using TimeWindowLists::BoxDates;
using TimeWindowLists::DateCells;
using TimeWindowLists::DrugTable;
using ListRow = TimeWindowLists::TimeWindowRow;
using List = TimeWindowEditor::List;

namespace {

// "name start-display start-window end-window" of every drug row of a list.
QStringList Describe(const DrugTable& list)
{
    QStringList rows;
    for (qsizetype r = 1; r < list.size(); ++r) {
        const ListRow& row = list.at(r);
        QStringList text {row.Name};
        // Each row holds three dates in the order start display, start window, end window. Joining
        // the year, month and day cells gives an eight-digit yyyyMMdd text; for example 2011,
        // "01", "01" gives "20110101".
        for (const DateCells& d : row.Dates)
            text << d.Year() + d.Month() + d.Day();
        rows << text.join(QLatin1Char(' '));
    }
    return rows;
}

// The same read back from the study.
QStringList Stored(clsDB32API* db, bool inter)
{
    QStringList rows;
    // Reads the stored windows of the background list when inter is true and of the other list
    // when false. The text has the same shape Describe produces, so a list in memory and the study
    // can be compared line for line.
    const QList<::TimeWindowRow> windows = db->GetTimeWindows(inter).value();
    for (const ::TimeWindowRow& w : windows)
        rows << QStringList {w.Name, w.StartDisplay.toString("yyyyMMdd"),
            w.StartWindow.toString("yyyyMMdd"), w.EndWindow.toString("yyyyMMdd")}
                    .join(QLatin1Char(' '));
    return rows;
}

// The three boxes in the same order as a row's dates; a null QDate stands for an empty box.
BoxDates Boxes(const QDate& a, const QDate& b, const QDate& c)
{
    return {a, b, c};
}

} // namespace

class tst_TimeWindowEditor : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { TestEnvironment::init(); }
    void init();
    void cleanup();

    void loadsEachListOnItsOwn();
    void readsTheStoredBackgroundSettings_data();
    void readsTheStoredBackgroundSettings();
    void updatesTheSelectedRowsOfTheShownList_data();
    void updatesTheSelectedRowsOfTheShownList();
    void comparesSelectedRowsWithTheBoxes_data();
    void comparesSelectedRowsWithTheBoxes();
    void choosesTheRowTheBoxesShow_data();
    void choosesTheRowTheBoxesShow();
    void keepsTheDatesTypedInTheBoxes_data();
    void keepsTheDatesTypedInTheBoxes();
    void writesTheCellsOfADate_data();
    void writesTheCellsOfADate();
    void numbersGridRowsAndFindsSelectedEntries();
    void savesAllOrNothing();

private:
    // A new study is built before each test and dropped after it, so no test sees another's
    // changes.
    std::unique_ptr<StudyFixture> study;
};

void tst_TimeWindowEditor::init()
{
    study = std::make_unique<StudyFixture>();
    // Three drugs, read in name order whatever their letter case; the
    // background list lacks Beta.
    const qint32 gamma = study->addDrug(QStringLiteral("Gamma"), false, false, false);
    const qint32 beta = study->addDrug(QStringLiteral("Beta"), false, false, false);
    const qint32 alpha = study->addDrug(QStringLiteral("alpha"), false, false, false);
    // The intra windows (false) differ per drug, and Gamma's background window (true) differs from
    // its intra one, so a test can tell which list a row came from.
    study->addWindow(gamma, false, QDate(2019, 1, 1), QDate(2019, 2, 1), QDate(2019, 12, 31));
    study->addWindow(beta, false, QDate(2018, 1, 1), QDate(2018, 3, 1), QDate(2018, 6, 30));
    study->addWindow(alpha, false, QDate(2011, 1, 1), QDate(2011, 1, 1), QDate(2011, 12, 31));
    study->addWindow(gamma, true, QDate(2020, 1, 1), QDate(2020, 1, 1), QDate(2020, 12, 31));
    study->addWindow(alpha, true, QDate(2011, 1, 1), QDate(2011, 1, 1), QDate(2011, 12, 31));
    // One adverse event with a report for alpha and one for Beta; the report dates are what
    // sampleDates returns, sorted, as 20190301 and 20210501.
    const qint32 ae = study->addAE(QStringLiteral("Rash"), true);
    study->addReport(ae, alpha, QDate(2021, 5, 1), 1, 10);
    study->addReport(ae, beta, QDate(2019, 3, 1), 1, 10);
}

void tst_TimeWindowEditor::cleanup()
{
    study.reset();
}

void tst_TimeWindowEditor::loadsEachListOnItsOwn()
{
    TimeWindowEditor editor;
    editor.Load(*study->db());
    // Rows come out ordered by name with case ignored, so lowercase alpha comes first.
    QCOMPARE(Describe(editor.list(List::Intra)),
        QStringList({"alpha 20110101 20110101 20111231", "Beta 20180101 20180301 20180630",
            "Gamma 20190101 20190201 20191231"}));
    // The background list holds only the two drugs that have a background window.
    QCOMPARE(Describe(editor.list(List::Background)),
        QStringList({"alpha 20110101 20110101 20111231", "Gamma 20200101 20200101 20201231"}));
    for (List which : {List::Intra, List::Background}) {
        const DrugTable& list = editor.list(which);
        // After loading, the placeholder row is not listed, and each drug row is listed once, sits
        // at the grid row equal to its index and is unselected.
        QCOMPARE(list.at(0).Listed, 0);
        for (qsizetype r = 1; r < list.size(); ++r) {
            QCOMPARE(list.at(r).Listed, 1);
            QCOMPARE(list.at(r).GridRow, int(r));
            QVERIFY(!list.at(r).RowSelected);
        }
        QCOMPARE(editor.aeList(which).size(), 1);
    }
    QCOMPARE(editor.sampleDates(), QList<qint32>({20190301, 20210501}));
    // Loading alone does not count as a change to the windows.
    QVERIFY(!editor.TimeWindowsChanged);
}

void tst_TimeWindowEditor::readsTheStoredBackgroundSettings_data()
{
    QTest::addColumn<QString>("stored"); // IgnoreAfter, empty for never saved
    QTest::addColumn<QDate>("ignoreAfter");
    // With nothing saved, the defaults are an ignore-after date of 2010-12-31, background windows
    // off and no clipping.
    QTest::newRow("default") << QString() << QDate(2010, 12, 31);
    QTest::newRow("saved") << "20200229" << QDate(2020, 2, 29);
    // A stored value that is not a valid eight-digit date, such as month 13 or a four-digit year,
    // reads as a null date.
    QTest::newRow("not a date") << "20201331" << QDate();
    QTest::newRow("not eight digits") << "2020" << QDate();
}

void tst_TimeWindowEditor::readsTheStoredBackgroundSettings()
{
    QFETCH(QString, stored);
    QFETCH(QDate, ignoreAfter);
    // The save passes 1 and true, so a saved row expects BackgroundTimeWindow 1 and ClipData true,
    // while an unsaved one expects the defaults 0 and false.
    if (!stored.isEmpty())
        study->db()->SaveBackgroundSettings(1, true, stored);
    const auto settings = TimeWindowEditor::ReadBackgroundSettings(*study->db());
    QCOMPARE(settings.IgnoreAfter, ignoreAfter);
    QCOMPARE(settings.BackgroundTimeWindow, qint16(stored.isEmpty() ? 0 : 1));
    QCOMPARE(settings.ClipData, !stored.isEmpty());
}

void tst_TimeWindowEditor::updatesTheSelectedRowsOfTheShownList_data()
{
    QTest::addColumn<bool>("background"); // the list shown
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<BoxDates>("boxes");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<QStringList>("intra");
    QTest::addColumn<QStringList>("inter");

    const QStringList intra {"alpha 20110101 20110101 20111231", "Beta 20180101 20180301 20180630",
        "Gamma 20190101 20190201 20191231"};
    const QStringList inter {
        "alpha 20110101 20110101 20111231", "Gamma 20200101 20200101 20201231"};
    // Rows 1 and 3 are alpha and Gamma, so Beta in row 2 keeps its dates while the other two take
    // all three boxes.
    QTest::newRow("all three dates into two rows")
        << false << QList<int> {1, 3}
        << Boxes(QDate(2019, 1, 1), QDate(2019, 6, 1), QDate(2021, 5, 31)) << true
        << QStringList {"alpha 20190101 20190601 20210531", intra[1],
               "Gamma 20190101 20190601 20210531"}
        << inter;
    QTest::newRow("a box without a date leaves that date")
        << false << QList<int> {2} << Boxes(QDate(), QDate(2018, 4, 1), QDate()) << true
        << QStringList {intra[0], "Beta 20180101 20180401 20180630", intra[2]} << inter;
    // The boxes equal Beta's own dates, so ApplyDates finds nothing to write and reports false.
    QTest::newRow("nothing different: no change")
        << false << QList<int> {2}
        << Boxes(QDate(2018, 1, 1), QDate(2018, 3, 1), QDate(2018, 6, 30)) << false << intra
        << inter;
    QTest::newRow("nothing selected: no change")
        << false << QList<int> {} << Boxes(QDate(2000, 1, 1), QDate(2000, 1, 1), QDate(2000, 2, 1))
        << false << intra << inter;
    // In the background list row 2 is Gamma; the intra list stays as loaded even though all its
    // rows are selected.
    QTest::newRow("the background list's own rows only")
        << true << QList<int> {2}
        << Boxes(QDate(2019, 1, 1), QDate(2019, 1, 1), QDate(2021, 12, 31)) << true << intra
        << QStringList {inter[0], "Gamma 20190101 20190101 20211231"};
}

void tst_TimeWindowEditor::updatesTheSelectedRowsOfTheShownList()
{
    QFETCH(bool, background);
    QFETCH(QList<int>, selected);
    QFETCH(BoxDates, boxes);
    QFETCH(bool, changed);
    QFETCH(QStringList, intra);
    QFETCH(QStringList, inter);

    TimeWindowEditor editor;
    editor.Load(*study->db());
    const List shown = background ? List::Background : List::Intra;
    // The other list's selection must not matter.
    editor.SelectAllRows(background ? List::Intra : List::Background, true);
    editor.SetSelectedRows(shown, selected);
    // ApplyDates returns whether any cell changed, and TimeWindowsChanged is expected to hold that
    // same value afterwards.
    QCOMPARE(editor.ApplyDates(shown, boxes), changed);
    QCOMPARE(editor.TimeWindowsChanged, changed);
    QCOMPARE(Describe(editor.list(List::Intra)), intra);
    QCOMPARE(Describe(editor.list(List::Background)), inter);
}

void tst_TimeWindowEditor::comparesSelectedRowsWithTheBoxes_data()
{
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<BoxDates>("boxes");
    QTest::addColumn<bool>("match");

    // With no row selected, any boxes count as matching.
    QTest::newRow("nothing selected")
        << QList<int> {} << Boxes(QDate(2000, 1, 1), QDate(), QDate()) << true;
    // Empty boxes are not compared, so they match any selected rows.
    QTest::newRow("no box holds a date")
        << QList<int> {1, 2} << Boxes(QDate(), QDate(), QDate()) << true;
    QTest::newRow("the row's own dates")
        << QList<int> {2} << Boxes(QDate(2018, 1, 1), QDate(2018, 3, 1), QDate(2018, 6, 30))
        << true;
    // Only the filled end box is compared: Beta ends on 2018-06-30, so 2018-06-29 does not match.
    QTest::newRow("a day differs")
        << QList<int> {2} << Boxes(QDate(), QDate(), QDate(2018, 6, 29)) << false;
    // Row 1 is alpha, which starts on 2011-01-01, so the box date fits Beta but not alpha and the
    // whole check fails.
    QTest::newRow("one of two rows differs")
        << QList<int> {1, 2} << Boxes(QDate(2018, 1, 1), QDate(), QDate()) << false;
}

void tst_TimeWindowEditor::comparesSelectedRowsWithTheBoxes()
{
    QFETCH(QList<int>, selected);
    QFETCH(BoxDates, boxes);
    QFETCH(bool, match);
    TimeWindowEditor editor;
    editor.Load(*study->db());
    editor.SetSelectedRows(List::Intra, selected);
    QCOMPARE(editor.SelectedRowsMatchDates(List::Intra, boxes), match);
}

void tst_TimeWindowEditor::choosesTheRowTheBoxesShow_data()
{
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<int>("activeRow");
    QTest::addColumn<bool>("fromFirstRow");
    QTest::addColumn<int>("current");  // the row shown, -1 for none
    QTest::addColumn<bool>("rewrite"); // on a second identical call

    // With rows 1 and 3 selected and 3 active, the active row is shown. With 1 active but not
    // selected, the lowest selected row, 2, is shown instead.
    QTest::newRow("the active row when selected") << QList<int> {1, 3} << 3 << false << 3 << false;
    QTest::newRow("else the first selected row") << QList<int> {2, 3} << 1 << false << 2 << false;
    QTest::newRow("none selected: boxes emptied") << QList<int> {} << 2 << false << -1 << false;
    // fromFirstRow prefers row 1 over the active row when row 1 is selected. The boxes are then
    // rewritten even when the same row is shown again.
    QTest::newRow("from the first row, when selected")
        << QList<int> {1, 3} << 3 << true << 1 << true;
    QTest::newRow("from the first row, else the first selected")
        << QList<int> {3} << 2 << true << 3 << true;
}

void tst_TimeWindowEditor::choosesTheRowTheBoxesShow()
{
    QFETCH(QList<int>, selected);
    QFETCH(int, activeRow);
    QFETCH(bool, fromFirstRow);
    QFETCH(int, current);
    QFETCH(bool, rewrite);

    TimeWindowEditor editor;
    editor.Load(*study->db());
    editor.SetSelectedRows(List::Intra, selected);
    // ShowRowDates returns the dates for the boxes, or no value when the boxes need no rewrite.
    const std::optional<BoxDates> shown = editor.ShowRowDates(List::Intra, activeRow, fromFirstRow);
    QVERIFY(shown.has_value()); // the first call always fills the boxes
    QCOMPARE(editor.CurrentRow(), current);
    const DrugTable& list = editor.list(List::Intra);
    // Each of the three boxes holds the shown row's date, or a null date when no row is shown.
    for (int k = 0; k < 3; ++k)
        QCOMPARE((*shown)[k],
            current < 0 ? QDate() : TimeWindowLists::DateOf(list.at(current).Dates[k]));
    // The same row again rewrites nothing, unless asked to start from row 1.
    QCOMPARE(editor.ShowRowDates(List::Intra, activeRow, fromFirstRow).has_value(), rewrite);
}

void tst_TimeWindowEditor::keepsTheDatesTypedInTheBoxes_data()
{
    QTest::addColumn<bool>("alphaShown"); // else no row shown, the boxes emptied
    QTest::addColumn<BoxDates>("boxes");  // as the user left them
    QTest::addColumn<BoxDates>("shown");  // once Gamma is chosen

    const QDate none;
    // In the background list row 1 is alpha and row 2 is Gamma; these are their loaded dates.
    const BoxDates alpha = Boxes(QDate(2011, 1, 1), QDate(2011, 1, 1), QDate(2011, 12, 31));
    const BoxDates gamma = Boxes(QDate(2020, 1, 1), QDate(2020, 1, 1), QDate(2020, 12, 31));
    const BoxDates typed = Boxes(QDate(2009, 6, 1), QDate(2010, 1, 1), QDate(2019, 12, 31));
    QTest::newRow("the dates shown, untouched: the next row's") << true << alpha << gamma;
    QTest::newRow("an end typed over the dates shown: all three kept")
        << true << Boxes(alpha[0], alpha[1], QDate(2019, 12, 31))
        << Boxes(alpha[0], alpha[1], QDate(2019, 12, 31));
    QTest::newRow("nothing shown, nothing typed: the row's") << false << BoxDates {} << gamma;
    QTest::newRow("nothing shown, all three typed: kept") << false << typed << typed;
    // The empty display-start box takes Gamma's 2020-01-01, which is moved to 2010-01-01 so it
    // does not fall after the typed window start. The expected dates keep display start, window
    // start and end in that order.
    QTest::newRow("two typed: the third is the row's, in their order")
        << false << Boxes(none, QDate(2010, 1, 1), QDate(2019, 12, 31))
        << Boxes(QDate(2010, 1, 1), QDate(2010, 1, 1), QDate(2019, 12, 31));
    // The end 2015-06-30 comes before both of Gamma's starts, so both become 2015-06-30.
    QTest::newRow("an end typed before the row's window")
        << false << Boxes(none, none, QDate(2015, 6, 30))
        << Boxes(QDate(2015, 6, 30), QDate(2015, 6, 30), QDate(2015, 6, 30));
    // A display start of 2021-03-01 comes after Gamma's whole window, so the window start and end
    // are both raised to it.
    QTest::newRow("a display start typed after the row's window")
        << false << Boxes(QDate(2021, 3, 1), none, none)
        << Boxes(QDate(2021, 3, 1), QDate(2021, 3, 1), QDate(2021, 3, 1));
}

// Dates the user typed and has not applied are never replaced by the dates of
// a row chosen after them (Select All, a click, the other list): they are the
// dates the user means to give the rows now selected. Once applied, the boxes
// follow the rows again.
void tst_TimeWindowEditor::keepsTheDatesTypedInTheBoxes()
{
    QFETCH(bool, alphaShown);
    QFETCH(BoxDates, boxes);
    QFETCH(BoxDates, shown);

    TimeWindowEditor editor;
    editor.Load(*study->db());
    // With alpha selected, the first call shows row 1 and leaves its dates in the boxes; with
    // nothing selected, it empties them and no row is current.
    editor.SetSelectedRows(List::Background, alphaShown ? QList<int> {1} : QList<int> {});
    QVERIFY(editor.ShowRowDates(List::Background, 1, false, {}).has_value());
    QCOMPARE(editor.CurrentRow(), alphaShown ? 1 : -1);
    editor.SetSelectedRows(List::Background, {2});
    // The boxes argument is what the boxes hold when Gamma is chosen; the result must be the dates
    // the test data expects.
    QCOMPARE(editor.ShowRowDates(List::Background, 2, false, boxes), std::optional(shown));
    QCOMPARE(editor.CurrentRow(), 2);
    // Applied to Gamma, they stand in the list: the next row shows its own.
    (void)editor.ApplyDates(List::Background, shown); // the list below tells what changed
    // Describe skips the placeholder, so its item 1 is row 2, Gamma.
    QCOMPARE(Describe(editor.list(List::Background)).at(1),
        QStringLiteral("Gamma ") + shown[0].toString("yyyyMMdd") + u' '
            + shown[1].toString("yyyyMMdd") + u' ' + shown[2].toString("yyyyMMdd"));
    editor.SetSelectedRows(List::Background, {1});
    // The boxes now equal Gamma's stored dates, so they count as untouched and alpha's own dates
    // replace them.
    QCOMPARE(editor.ShowRowDates(List::Background, 1, false, shown),
        std::optional(Boxes(QDate(2011, 1, 1), QDate(2011, 1, 1), QDate(2011, 12, 31))));
}

void tst_TimeWindowEditor::writesTheCellsOfADate_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QStringList>("cells"); // month day year
    QTest::addColumn<int>("number");
    QTest::newRow("two-digit month and day")
        << QDate(2010, 12, 31) << QStringList {"12", "31", "2010"} << 20101231;
    QTest::newRow("zeros in front")
        << QDate(2004, 2, 9) << QStringList {"02", "09", "2004"} << 20040209;
    QTest::newRow("year of three digits")
        << QDate(987, 3, 5) << QStringList {"03", "05", "0987"} << 9870305;
    // A null date gives three empty cells and the number 0, and reads back as a null date.
    QTest::newRow("no date") << QDate() << QStringList {"", "", ""} << 0;
}

void tst_TimeWindowEditor::writesTheCellsOfADate()
{
    QFETCH(QDate, date);
    QFETCH(QStringList, cells);
    QFETCH(int, number);
    const DateCells written = TimeWindowLists::CellsOf(date);
    QCOMPARE((QStringList {written.Month(), written.Day(), written.Year()}), cells);
    QCOMPARE(TimeWindowLists::DateNumberOf(written), number);
    // Cells written from a date read back as the same date.
    QCOMPARE(TimeWindowLists::DateOf(written), date);
}

void tst_TimeWindowEditor::numbersGridRowsAndFindsSelectedEntries()
{
    // Row 0 at grid row 1; drug 1 expanded with two sub-rows (rows 1 and 2 of
    // the adverse-event table), drug 2 collapsed with one (row 3), drug 3 none.
    DrugTable list(4);
    // Four rows, the placeholder and three drugs; MarkListedRows sets which rows are listed before
    // the grid rows are numbered.
    TimeWindowLists::MarkListedRows(list);
    list[0].GridRow = 1;
    list[1].Expanded = true;
    list[1].AECount = 2;
    list[1].FirstAERow = 1;
    list[2].AECount = 1;
    list[2].FirstAERow = 3;
    AETable aes(4);
    for (int a = 1; a <= 3; ++a)
        aes[a].ParentRow = a <= 2 ? 1 : 2;
    // An expanded drug takes its own grid row, one per sub-row and one adding row, so drug 2 lands
    // on 1 + 1 + 2 + 1 = 5. A collapsed drug takes only its own row, so drug 3 is at 6.
    TimeWindowLists::NumberGridRows(list, 0);
    QCOMPARE(list[1].GridRow, 1);
    QCOMPARE(list[2].GridRow, 5); // after two sub-rows and the adding row
    QCOMPARE(list[3].GridRow, 6);

    // FindSelectedEntry looks at one drug and gives no value when neither the drug nor its
    // sub-rows are selected.
    QCOMPARE(TimeWindowLists::FindSelectedEntry(list, aes, 1), std::nullopt);
    aes[2].RowSelected = true;
    // A selected sub-row is found by its index in the adverse-event table.
    QCOMPARE(TimeWindowLists::FindSelectedEntry(list, aes, 1), std::optional<int>(2));
    list[1].RowSelected = true;
    // Once the drug row itself is selected, it wins over its sub-row and 0 is returned.
    QCOMPARE(TimeWindowLists::FindSelectedEntry(list, aes, 1), std::optional<int>(0));
    aes[3].RowSelected = true;
    QCOMPARE(TimeWindowLists::FindSelectedEntry(list, aes, 2), std::optional<int>(3));
    // Drug 3 has no sub-rows and is not selected.
    QCOMPARE(TimeWindowLists::FindSelectedEntry(list, aes, 3), std::nullopt);
}

void tst_TimeWindowEditor::savesAllOrNothing()
{
    clsDB32API* db = study->db();
    TimeWindowEditor editor;
    editor.Load(*db);
    // Every intra row gets all three dates.
    editor.SelectAllRows(List::Intra, true);
    // Whether a cell changed is not the point here: what is saved is.
    (void)editor.ApplyDates(
        List::Intra, Boxes(QDate(2019, 1, 1), QDate(2019, 6, 1), QDate(2021, 5, 31)));
    editor.SelectAllRows(List::Background, true);
    (void)editor.ApplyDates(List::Background, Boxes(QDate(), QDate(2020, 3, 1), QDate()));
    // Background time window 1, clipping on and ignore-after 2021-02-28, in the field order
    // ReadBackgroundSettings reports.
    TimeWindowEditor::BackgroundSettings settings {1, true, QDate(2021, 2, 28)};

    // A study that refuses the last window: nothing of the save stays.
    QSqlQuery refuse(db->connection());
    // The trigger aborts the update that writes Gamma's new background window start, so the save
    // fails while writing the windows.
    QVERIFY(refuse.exec(QStringLiteral(
        "CREATE TRIGGER refuse BEFORE UPDATE ON TimeWindow WHEN NEW.Inter = 1"
        " AND NEW.StartWindow = '2020-03-01' AND OLD.DrugID = (SELECT ID FROM Drug WHERE Name ="
        " 'Gamma') BEGIN SELECT RAISE(ABORT, 'refused'); END")));
    // Taken before the save so the test can check that the failed save leaves both lists as they
    // were.
    const QStringList intraBefore = Stored(db, false);
    const QStringList interBefore = Stored(db, true);
    QVERIFY_THROWS_EXCEPTION(DatabaseError, editor.Save(*db, settings));
    // The failed save leaves no transaction open.
    QCOMPARE(db->TransactionDepth(), 0);
    QCOMPARE(Stored(db, false), intraBefore);
    QCOMPARE(Stored(db, true), interBefore);
    // The settings also stay at their defaults, so nothing of the failed save is kept.
    QCOMPARE(TimeWindowEditor::ReadBackgroundSettings(*db).IgnoreAfter, QDate(2010, 12, 31));
    QCOMPARE(TimeWindowEditor::ReadBackgroundSettings(*db).BackgroundTimeWindow, qint16(0));

    // Without the refusal everything is stored; an invalid ignore-after date
    // keeps the stored one.
    QVERIFY(refuse.exec(QStringLiteral("DROP TRIGGER refuse")));
    editor.Save(*db, settings);
    // Every intra row now holds the applied dates.
    QCOMPARE(Stored(db, false),
        QStringList({"alpha 20190101 20190601 20210531", "Beta 20190101 20190601 20210531",
            "Gamma 20190101 20190601 20210531"}));
    // Only each background row's window start became 2020-03-01; its display start and end stayed.
    QCOMPARE(Stored(db, true),
        QStringList({"alpha 20110101 20200301 20111231", "Gamma 20200101 20200301 20201231"}));
    // With a null ignore-after date and clipping off, the stored date stays 2021-02-28 while
    // ClipData is saved as false.
    settings.IgnoreAfter = QDate();
    settings.ClipData = false;
    editor.Save(*db, settings);
    const auto read = TimeWindowEditor::ReadBackgroundSettings(*db);
    QCOMPARE(read.IgnoreAfter, QDate(2021, 2, 28));
    QCOMPARE(read.ClipData, false);
    QCOMPARE(read.BackgroundTimeWindow, qint16(1));
}

QTEST_GUILESS_MAIN(tst_TimeWindowEditor)
#include "tst_TimeWindowEditor.moc"
