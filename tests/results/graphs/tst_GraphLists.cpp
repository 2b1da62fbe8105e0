// Tests of graph group lists and the graph print settings.
#include "TestEnvironment.h"
#include "app/INISettings.h"
#include "results/graphs/GraphIndex.h"
#include "results/graphs/GraphLists.h"
#include "results/graphs/PlotsPrintSettings.h"

#include <QTemporaryDir>
#include <QTest>

using namespace plotbase;

class tst_GraphLists : public QObject {
    Q_OBJECT

private slots:
    // Runs once before any test, so the test environment is in place before any INI file is
    // written or read.
    void initTestCase() { TestEnvironment::init(); }
    void groups_data();
    void groups();
    void printGroupArray();
    void settingsRead_data();
    void settingsRead();
    void settingsWrite();

private:
    // One temporary directory shared by every test; each test or data row writes its own file name
    // inside it, so no test reads keys another one stored.
    QTemporaryDir m_dir;
};

void tst_GraphLists::groups_data()
{
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<QList<int>>("statuses");
    QTest::addColumn<QStringList>("lines"); // "caption graphs significant"
    // Runs of equal captions make one line each: A has 2 rows with status 1 once, giving "A 2 1";
    // B has 3 rows with status 1 twice, giving "B 3 2".
    QTest::newRow("A A B B B") << QStringList {"A", "A", "B", "B", "B"}
                               << QList<int> {1, 0, 0, 1, 1} << QStringList {"A 2 1", "B 3 2"};
    // Captions that differ only in case share one line, which keeps the first spelling "Abc" but
    // is expected to count only the later two rows, whose statuses are 0.
    QTest::newRow("case apart: one line, later counts")
        << QStringList {"Abc", "abc", "abc"} << QList<int> {1, 0, 0} << QStringList {"Abc 2 0"};
    // A met again after B gives no second line: A's line is expected to hold only its last run (1
    // graph, status 0) while keeping its first place.
    QTest::newRow("a group met twice keeps its last run")
        << QStringList {"A", "B", "A"} << QList<int> {1, 1, 0} << QStringList {"A 1 0", "B 1 1"};
    QTest::newRow("empty index") << QStringList() << QList<int>() << QStringList();
}

void tst_GraphLists::groups()
{
    QFETCH(QStringList, captions);
    QFETCH(QList<int>, statuses);
    QFETCH(QStringList, lines);
    GraphIndex index;
    for (int i = 0; i < captions.size(); ++i) {
        GraphIndexRow row;
        row.MajorCaption = captions[i];
        row.Status = statuses[i];
        index.append(row);
    }
    QStringList out;
    // Each line is flattened to "caption graphs significant" so it compares directly with the
    // lines column.
    for (const GraphGroupLine& line : FillGraphList(index))
        out << QStringLiteral("%1 %2 %3").arg(line.Caption).arg(line.Graphs).arg(line.Significant);
    QCOMPARE(out, lines);
}

void tst_GraphLists::printGroupArray()
{
    QList<QList<GraphGroupCounts>> groups(1);
    const QList<GraphGroupLine> lines {{"A", 2, 1}, {"B", 3, 2}};
    BuildPrintGraphList(lines, groups, 0);
    QCOMPARE(groups[0].size(), 2);
    QCOMPARE(groups[0][1].Graphs, 3);
    QCOMPARE(groups[0][1].Significant, 2);
    // An empty line list is expected to leave slot 0 as the earlier call filled it, still with 2
    // entries.
    BuildPrintGraphList({}, groups, 0);
    QCOMPARE(groups[0].size(), 2);
}

void tst_GraphLists::settingsRead_data()
{
    QTest::addColumn<QStringList>("stored"); // key=value
    QTest::addColumn<QList<int>>("fields");
    // ShowTitles HorizScaling VertScaling Isolate Across Down FailuresOnly SortOrder Filter
    // YScaling YOffset LocationLegend SymbolSize LineThick
    QTest::newRow("nothing stored")
        << QStringList() << QList<int> {0, 0, 0, 0, 1, 1, 0, 1, -1, 0, 0, 0, 5, 1};
    // TRUE reads as 1 despite its case, while the lowercase "auto" for YScaling is expected to
    // give 0, not the 2 that "Auto" stands for in settingsWrite.
    QTest::newRow("words without regard to case, scaling words exact") << QStringList {
        "ShowTitles=TRUE", "HorizScaling=fixed", "Filter=Selected", "YScaling=auto",
        "YOffset=Floating", "Across=3"} << QList<int> {1, 1, 0, 0, 3, 1, 0, 1, 0, 0, 1, 0, 5, 1};
    // Sizes are clamped rather than defaulted: 12 becomes 9 and -3 becomes 1.
    QTest::newRow("sizes limited to 1..9") << QStringList {
        "SymbolSize=12", "LineThick=-3"} << QList<int> {0, 0, 0, 0, 1, 1, 0, 1, -1, 0, 0, 0, 9, 1};
    // Down=99999 falls back to 1, while SymbolSize=0 gives 1, not its default 5.
    QTest::newRow("a number out of range gives its default")
        << QStringList {"Down=99999", "SymbolSize=0", "YScaling=Logarithmic"}
        << QList<int> {0, 0, 0, 0, 1, 1, 0, 1, -1, 1, 0, 0, 1, 1};
}

void tst_GraphLists::settingsRead()
{
    QFETCH(QStringList, stored);
    QFETCH(QList<int>, fields);
    // The file is named by the first letter of the data tag (n, w, s, a), so each row starts from
    // a fresh file.
    const QString file
        = m_dir.filePath(QStringLiteral("read%1.ini").arg(QTest::currentDataTag()[0]));
    // Each entry is split at its first '=' into key and value, all in the PlotsPrint section.
    for (const QString& kv : stored)
        INISettings::SaveINISetting(
            QStringLiteral("PlotsPrint"), kv.section('=', 0, 0), kv.section('=', 1), file);
    PlotsPrintSettings s;
    ReadWritePlotsPrintSettings(SettingsDirection::Read, s, file);
    const QList<int> got {s.ShowTitles, s.HorizScaling, s.VertScaling, s.Isolate, s.Across, s.Down,
        s.FailuresOnly, s.SortOrder, s.Filter, s.YScaling, s.YOffset, s.LocationLegend,
        s.SymbolSize, s.LineThick};
    QCOMPARE(got, fields);
    // No colours are stored, so the read is expected to give the screen defaults.
    GraphColourTable screen;
    DefaultPlotColours(screen);
    QCOMPARE(s.Colours, screen);
}

void tst_GraphLists::settingsWrite()
{
    const QString file = m_dir.filePath(QStringLiteral("write.ini"));
    PlotsPrintSettings s;
    s.ShowTitles = 1;
    s.VertScaling = 1;
    s.Filter = 0;
    s.YScaling = 2;
    s.YOffset = 1;
    s.LocationLegend = 1; // only in standards mode, which is never on
    s.SymbolSize = 7;
    DefaultPrintColours(s.Colours);
    ReadWritePlotsPrintSettings(SettingsDirection::Write, s, file);
    // The value is read as whole text, so the checks below test the exact spelling written.
    auto stored = [&](const char* key) {
        return INISettings::ReadINIValue(QStringLiteral("PlotsPrint"), QLatin1String(key),
            QString(), INISettings::TypeWholeText, file)
            .toString();
    };
    QCOMPARE(stored("ShowTitles"), QStringLiteral("True"));
    // HorizScaling is left at 0 and is expected to be written as "Variable".
    QCOMPARE(stored("HorizScaling"), QStringLiteral("Variable"));
    QCOMPARE(stored("VertScaling"), QStringLiteral("Fixed"));
    QCOMPARE(stored("Filter"), QStringLiteral("Selected"));
    QCOMPARE(stored("YScaling"), QStringLiteral("Auto"));
    QCOMPARE(stored("YOffset"), QStringLiteral("Floating"));
    QCOMPARE(stored("LocationLegend"), QStringLiteral("False"));
    // Reading into a fresh struct shows the numbers and colours survive a write and read.
    PlotsPrintSettings back;
    ReadWritePlotsPrintSettings(SettingsDirection::Read, back, file);
    QCOMPARE(back.SymbolSize, 7);
    QCOMPARE(back.YScaling, 2);
    QCOMPARE(back.Filter, 0);
    QCOMPARE(back.Colours, s.Colours);
}

QTEST_MAIN(tst_GraphLists)
#include "tst_GraphLists.moc"
