// Tests of the graph print driver on a recording printer: pages, cells, groups,
// common axes, colours, copies and failures.
#include "GraphFixture.h"
#include "TestEnvironment.h"
#include "platform/RecordingPrintDevice.h"
#include "printing/PageLayout.h"
#include "printing/Plotsprt.h"
#include "results/graphs/GraphColours.h"
#include "results/graphs/GraphIndex.h"
#include "results/graphs/GraphIndexFile.h"

#include <QFile>
#include <QFileInfo>

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using Kind = Surface::DrawOp::Kind;

namespace {

// One graph to write into the graph file; most tests give only the group, so each graph defaults
// to a significant one whose point sits at 0.4 of a top label of 50.
struct Graph {
    QString group;      // the adverse event: the major item
    int status = 1;     // 1 significant
    double top = 50;    // top value label
    double point = 0.4; // the point, as a fraction of the top label
};

// Eleven value labels from the top down to zero in tenths, with one decimal: top 20 gives "20.0",
// "18.0", … "2.0", "0.0", and top 10 gives "10.0", "9.0", … "0.0", so of those two tops only 10
// yields "9.0".
QStringList labelsFrom(double top)
{
    QStringList labels;
    for (int i = 0; i <= 10; ++i)
        labels << QString::number(top * (10 - i) / 10, 'f', 1);
    return labels;
}

// Writes each Graph as one fixture record: its status as text, its group as the first title, the
// labels from its top, and a single main point at 2019.5 beside a second-series point of 0;
// returns whatever GraphFixture::write reports.
bool writeGraphs(const QString& path, const QList<Graph>& graphs)
{
    QStringList lines;
    for (const Graph& g : graphs) {
        GraphFixture::Record r;
        r.status = QString::number(g.status);
        r.title1 = g.group;
        r.valueLabels = labelsFrom(g.top);
        r.mainPoints = {GraphFixture::point(2019.5, g.point, 1)};
        r.secondPoints = {GraphFixture::point(2019.5, 0, 1)};
        lines += r.lines();
    }
    return GraphFixture::write(path, lines);
}

// The graph numbers printed on each page ("Graph n" under each cell).
QList<QList<int>> graphsByPage(const RecordingPrintDevice& printer)
{
    // Anchored at both ends, so only a text that is exactly "Graph" and a number counts, not a
    // longer label holding those words; static, so it is compiled once for all calls.
    static const QRegularExpression title(QStringLiteral("^Graph (\\d+)$"));
    QList<QList<int>> pages;
    for (const QList<Surface::DrawOp>& page : printer.pages) {
        QList<int> numbers;
        for (const Surface::DrawOp& op : page) {
            const QRegularExpressionMatch m = title.match(op.text);
            // Non-text ops are skipped even when their text would match.
            if (op.kind == Kind::Text && m.hasMatch())
                numbers << m.captured(1).toInt();
        }
        pages << numbers;
    }
    return pages;
}

// Returns the first text op whose text equals the given one, or nullptr if there is none; the
// pointer is into the page list and lasts only while that list is unchanged.
const Surface::DrawOp* textOp(const QList<Surface::DrawOp>& page, const QString& text)
{
    for (const Surface::DrawOp& op : page)
        if (op.kind == Kind::Text && op.text == text)
            return &op;
    return nullptr;
}

// Counts the text ops on the page that equal the text exactly; each match adds the bool as 1.
int count(const QList<Surface::DrawOp>& page, const QString& text)
{
    int n = 0;
    for (const Surface::DrawOp& op : page)
        n += op.kind == Kind::Text && op.text == text;
    return n;
}

} // namespace

// Each slot starts from init(), so one test's printer, options, colours and files never reach the
// next.
class tst_Plotsprt : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { TestEnvironment::init(); }
    void init();
    void cleanup();
    void pagesInRowOrder_data();
    void pagesInRowOrder();
    void isolatedGroups();
    void lookAheadSkipsWhatIsNotPrinted_data();
    void lookAheadSkipsWhatIsNotPrinted();
    void commonValueAxis();
    void singleGraphIgnoresGroupsAndSelection();
    void printColoursAndBack();
    void failureAbandonsTheDocument();
    void cutGraphFileIsNotPrinted_data();
    void cutGraphFileIsNotPrinted();
    void copies();
    void cancelledDocument();

private:
    Plotsprt::JobResult print(const QList<Graph>& graphs);

    // Recreated in each init(), so every test writes its graph files into an empty directory.
    std::unique_ptr<QTemporaryDir> dir;
    // Records the drawing ops page by page, and the begin, end, abort and copy calls the tests
    // check.
    RecordingPrintDevice printer;
    PrintJobSettings job;
    PlotsPrintSettings options;
};

void tst_Plotsprt::init()
{
    dir = std::make_unique<QTemporaryDir>();
    printer = RecordingPrintDevice();
    job = PrintJobSettings();
    // The driver prints the TempDataFile copy; OriginalDataFile is the user's file, the one named
    // in errors and the one whose index tells how many graphs were written.
    job.OriginalDataFile = dir->filePath("inter.plt");
    job.TempDataFile = dir->filePath("copy.tmp");
    job.Orientation = 0;
    job.PageNumbers = true;
    job.PagePosition = 1;
    job.StartNumber = 101; // page numbers apart from any axis label
    job.PortraitMargins = job.LandscapeMargins = {1, 1, 1, 1};
    job.Color = true;
    job.Copies = 1;
    job.Header = QStringLiteral("Inter-drug");
    options = PlotsPrintSettings();
    options.ShowTitles = 1;
    // Two across and two down give four cells per page, which the expected page lists below
    // assume.
    options.Across = 2;
    options.Down = 2;
    options.SortOrder = 0;
    // Both the options' colour table and the shared screen table start at the defaults, so tests
    // can check that the screen table is the same after a job as before it.
    plotbase::DefaultPlotColours(options.Colours);
    plotbase::DefaultPlotColours(MainPlot::GraphColours());
}

void tst_Plotsprt::cleanup()
{
    // Resets the shared screen colours even when a test fails part way, so the next test starts
    // from the defaults.
    plotbase::DefaultPlotColours(MainPlot::GraphColours());
}

// Writes only the TempDataFile copy and prints it with a fixed date; qFatal ends the run if the
// file cannot be written, since no check after that would mean anything.
Plotsprt::JobResult tst_Plotsprt::print(const QList<Graph>& graphs)
{
    if (!writeGraphs(job.TempDataFile, graphs))
        qFatal("cannot write the graph file");
    return Plotsprt::PrintGraphJob(printer, job, options, QDate(2026, 6, 1));
}

void tst_Plotsprt::pagesInRowOrder_data()
{
    QTest::addColumn<int>("graphs");
    QTest::addColumn<QList<QList<int>>>("pages");
    // Seven graphs need two pages, the second holding three; eight fill exactly two and must not
    // start a third, empty page.
    QTest::newRow("7 graphs 2 × 2: no empty page")
        << 7 << QList<QList<int>> {{1, 2, 3, 4}, {5, 6, 7}};
    QTest::newRow("8 graphs: the last fills its page")
        << 8 << QList<QList<int>> {{1, 2, 3, 4}, {5, 6, 7, 8}};
}

void tst_Plotsprt::pagesInRowOrder()
{
    QFETCH(int, graphs);
    QFETCH(QList<QList<int>>, pages);
    QList<Graph> list;
    // Every graph gets a group of its own, and the expected pages still hold four each, since
    // Isolate is not set here.
    for (int i = 0; i < graphs; ++i)
        list << Graph {QStringLiteral("AE%1").arg(i)};
    const Plotsprt::JobResult result = print(list);
    QCOMPARE(result.outcome, Plotsprt::JobResult::Printed);
    QCOMPARE(graphsByPage(printer), pages);
    // The job reports how many pages it printed.
    QCOMPARE(result.pages, int(pages.size()));
    // Row by row: 2 right of 1, 3 under 1.
    const QList<Surface::DrawOp>& first = printer.pages.first();
    const QPointF g1 = textOp(first, "Graph 1")->device1;
    const QPointF g2 = textOp(first, "Graph 2")->device1;
    const QPointF g3 = textOp(first, "Graph 3")->device1;
    // Positions are in device units, with y growing down the page, so a cell under another has the
    // larger y; one unit of tolerance allows for rounding.
    QVERIFY(qAbs(g1.y() - g2.y()) < 1 && g2.x() > g1.x());
    QVERIFY(qAbs(g1.x() - g3.x()) < 1 && g3.y() > g1.y());
    // Numbered from StartNumber, each page once; the heading on each.
    for (int p = 0; p < pages.size(); ++p) {
        // StartNumber 101 numbers the pages 101, 102, …; a count of exactly one per page shows
        // that the number is neither missing nor repeated.
        QCOMPARE(count(printer.pages[p], QString::number(p + 101)), 1);
        QCOMPARE(count(printer.pages[p], "Inter-drug"), 1);
    }
    // All pages go into one document: one begin and one end, however many pages there are.
    QCOMPARE(printer.begins, 1);
    QCOMPARE(printer.ends, 1);
}

// With Isolate on, a new group starts a new page: five HEADACHE graphs fill page one and leave
// graph 5 alone on page two, and NAUSEA's two graphs start page three instead of joining graph 5.
void tst_Plotsprt::isolatedGroups()
{
    options.Isolate = 1;
    QList<Graph> list;
    for (int i = 0; i < 5; ++i)
        list << Graph {"HEADACHE"};
    list << Graph {"NAUSEA"} << Graph {"NAUSEA"};
    job.StartNumber = 71;
    print(list);
    QCOMPARE(graphsByPage(printer), (QList<QList<int>> {{1, 2, 3, 4}, {5}, {6, 7}}));
    // Page numbers run from 71, so the third page shows 73.
    QCOMPARE(count(printer.pages[2], "73"), 1);
}

void tst_Plotsprt::lookAheadSkipsWhatIsNotPrinted_data()
{
    QTest::addColumn<bool>("selection");
    QTest::addColumn<bool>("significantOnly");
    // In both rows graph 2, NAUSEA, is not printed: in the first the selection holds only
    // headache, and in the second the graph has status 0 while only significant graphs are
    // printed.
    QTest::newRow("unselected group between") << true << false;
    QTest::newRow("status 0 graph between, significant only") << false << true;
}

// A, B, A: with B not printed the two A graphs share one page.
void tst_Plotsprt::lookAheadSkipsWhatIsNotPrinted()
{
    QFETCH(bool, selection);
    QFETCH(bool, significantOnly);
    options.Isolate = 1;
    if (selection) {
        options.Filter = 0;
        job.SELFileName = dir->filePath("job.sel");
        // The selection lists "headache" in lower case, yet the HEADACHE graphs are expected to
        // print.
        QVERIFY(Settings::SaveListSelections(job.SELFileName, {"headache"}));
    }
    options.FailuresOnly = significantOnly ? 1 : 0;
    // NAUSEA gets status 0 only in the significant-only row, so in the selection row the selection
    // alone leaves it out.
    print({Graph {"HEADACHE"}, Graph {"NAUSEA", significantOnly ? 0 : 1}, Graph {"HEADACHE"}});
    // Graph numbers keep their place in the file, so the single page holds 1 and 3 and has no cell
    // for 2.
    QCOMPARE(graphsByPage(printer), (QList<QList<int>> {{1, 3}}));
}

// Graph 1: top label 10, point 0.5 (5); graph 2: top label 20, point 0.5 (10).
// With a common value axis both show the labels of graph 2 and graph 1's
// point stands at 0.25 of the axis.
void tst_Plotsprt::commonValueAxis()
{
    // Graphs of one group share a value axis, the widest of them, as the checks below show.
    options.VertScaling = 1;
    // One cell per page, so each graph has a page of its own and the two axes can be read apart.
    options.Across = options.Down = 1;
    print({Graph {"HEADACHE", 1, 10, 0.5}, Graph {"HEADACHE", 1, 20, 0.5}});
    QCOMPARE(printer.pages.size(), 2);
    for (const QList<Surface::DrawOp>& page : printer.pages) {
        // "20.0" is graph 2's top label, while "9.0" is among graph 1's own labels (top 10) but
        // not graph 2's, so its absence shows that graph 1 drew the common axis.
        QCOMPARE(count(page, "20.0"), 1);
        QCOMPARE(count(page, "9.0"), 0);
    }
    // The marker of graph 1's point, in the plot area's units.
    const qint32 rates = options.Colours[GraphColourTable::Rates];
    // Both ends start outside any plotted y, so the first point found sets them.
    double low = 1e9, high = -1e9;
    for (const Surface::DrawOp& op : printer.pages[0]) {
        // Keeps only non-text ops in the Rates colour whose x lies within 0 to 1, the plot area's
        // range; the checks below expect what remains to be the marker of graph 1's point.
        if (op.colour != rates || op.kind == Kind::Text || op.p1.x() < 0 || op.p1.x() > 1)
            continue;
        // A circle counts by its centre alone; any other op counts by both its ends.
        for (const QPointF& p : {op.p1, op.kind == Kind::Circle ? op.p1 : op.p2}) {
            low = std::min(low, p.y());
            high = std::max(high, p.y());
        }
    }
    // The marker's middle must be within 0.02 of 5 / 20 = 0.25, graph 1's value on graph 2's axis;
    // on failure the message shows the range found.
    QVERIFY2(qAbs((low + high) / 2 - 0.25) < 0.02,
        qPrintable(QStringLiteral("%1 %2").arg(low).arg(high)));
}

void tst_Plotsprt::singleGraphIgnoresGroupsAndSelection()
{
    // Common scaling on both axes and nothing selected: none of these settings may apply to a
    // single-graph job.
    options.VertScaling = 1;
    options.HorizScaling = 1;
    options.Filter = 0; // nothing selected
    // PrintSingle 2 prints the second graph alone, even though its status is 0.
    job.PrintSingle = 2;
    print({Graph {"HEADACHE", 1, 20}, Graph {"HEADACHE", 0, 10}, Graph {"HEADACHE", 1, 30}});
    QCOMPARE(graphsByPage(printer), (QList<QList<int>> {{2}}));
    // Its own value labels, not the group's.
    QCOMPARE(count(printer.pages[0], "10.0"), 1);
    QCOMPARE(count(printer.pages[0], "30.0"), 0);
}

void tst_Plotsprt::printColoursAndBack()
{
    // With colour off, the checks below expect some grey band and no red drawn in anything but
    // text.
    job.Color = false;
    const GraphColourTable screen = MainPlot::GraphColours();
    print({Graph {"HEADACHE"}});
    bool greyBand = false, anyRed = false;
    for (const Surface::DrawOp& op : printer.pages[0]) {
        greyBand = greyBand || op.fillColour == Surface::rgb(208, 208, 208)
            || op.colour == Surface::rgb(208, 208, 208);
        // Text ops are left out of the red check, so red text would not fail it.
        anyRed = anyRed || (op.kind != Kind::Text && op.colour == Surface::rgb(255, 0, 0));
    }
    QVERIFY(greyBand);
    QVERIFY(!anyRed);
    // Printing in grey must leave the shared screen colour table unchanged.
    QCOMPARE(MainPlot::GraphColours(), screen);
    // The printer is left at orientation 1 after the job.
    QCOMPARE(printer.orientation(), 1);
}

void tst_Plotsprt::failureAbandonsTheDocument()
{
    job.Color = false;
    job.Orientation = 1; // the job turns the printer and must turn it back
    const GraphColourTable screen = MainPlot::GraphColours();
    // While this message is set, the recording printer fails a new page with it; six graphs need
    // two pages.
    printer.failNewPage = QStringLiteral("The printer is out of paper.");
    QList<Graph> list;
    for (int i = 0; i < 6; ++i)
        list << Graph {"HEADACHE"};
    const Plotsprt::JobResult result = print(list);
    QCOMPARE(result.outcome, Plotsprt::JobResult::Failed);
    QCOMPARE(result.error, QStringLiteral("The printer is out of paper."));
    // The document is aborted once and never ended, and no page is kept.
    QCOMPARE(printer.aborts, 1);
    QCOMPARE(printer.ends, 0);
    QVERIFY(printer.pages.isEmpty());
    // Colours and orientation are put back even when the job fails.
    QCOMPARE(MainPlot::GraphColours(), screen);
    QCOMPARE(printer.orientation(), 1);

    // A malformed graph file fails the same way, with its cause, naming the
    // user's file and its line rather than the copy printed.
    printer.failNewPage.clear();
    // The fifth line, "not a count", cannot be read as a number, so reading fails there.
    TestEnvironment::writeFile(job.TempDataFile, "1.0.0AS00\r\n1\r\nA\r\nB\r\nnot a count\r\n");
    // Called directly rather than through print(), which would overwrite the hand-written file.
    const Plotsprt::JobResult broken = Plotsprt::PrintGraphJob(printer, job, options);
    QCOMPARE(broken.outcome, Plotsprt::JobResult::Failed);
    QVERIFY2(broken.error.startsWith(job.OriginalDataFile + ", line 5:"), qPrintable(broken.error));
    QVERIFY(!broken.error.contains(QStringLiteral("copy.tmp")));
}

// A graph file cut short prints nothing and says so, wherever the cut lies: the index beside
// the user's file knows how many graphs it was written with.
void tst_Plotsprt::cutGraphFileIsNotPrinted_data()
{
    QTest::addColumn<qint64>("into"); // bytes into graph 3 the cut leaves
    // A cut of 0 falls exactly at graph 3's first byte, 5 falls five bytes into it, and -1 removes
    // only the whole file's last byte.
    QTest::newRow("where graph 2 ends") << qint64(0);
    QTest::newRow("inside graph 3's title") << qint64(5);
    QTest::newRow("inside graph 3's last line") << qint64(-1); // its last byte gone
}

void tst_Plotsprt::cutGraphFileIsNotPrinted()
{
    QFETCH(qint64, into);
    const QList<Graph> three {Graph {"HEADACHE"}, Graph {"NAUSEA"}, Graph {"RASH"}};
    QVERIFY(writeGraphs(job.OriginalDataFile, three));
    // Writes the index beside the user's file, recording three graphs, before the file is cut.
    QVERIFY(GraphIndexFile::Refresh(job.OriginalDataFile));
    GraphIndex whole;
    int count = 0;
    // Reads the byte positions of the uncut file; a false return means the call reported no
    // failure.
    QVERIFY(!BuildGraphIndex(job.OriginalDataFile, whole, count));
    // whole.position(3) is where graph 3 starts, so adding into cuts that many bytes into it; a
    // negative into counts back from the file's end instead.
    QVERIFY(QFile::resize(job.OriginalDataFile,
        into < 0 ? QFileInfo(job.OriginalDataFile).size() + into : whole.position(3) + into));
    // QFile::copy does not overwrite an existing file, so any old copy is removed first.
    QFile::remove(job.TempDataFile);
    QVERIFY(QFile::copy(job.OriginalDataFile, job.TempDataFile));

    const Plotsprt::JobResult result = Plotsprt::PrintGraphJob(printer, job, options);
    QCOMPARE(result.outcome, Plotsprt::JobResult::Failed);
    // Every row gives the same message: graph 3 is incomplete in each, so the file ends after
    // graph 2, and the total of 3 comes from the index.
    QCOMPARE(result.error,
        job.OriginalDataFile
            + QStringLiteral(": the file ends after graph 2 of the 3 graphs it was written with: "
                             "it has been cut short"));
    QVERIFY(printer.pages.isEmpty());
}

void tst_Plotsprt::copies()
{
    // Without copiesByDevice the job prints each copy in full: both pages, then both again.
    job.Copies = 2;
    QList<Graph> list;
    for (int i = 0; i < 5; ++i)
        list << Graph {QStringLiteral("AE%1").arg(i)};
    print(list);
    QCOMPARE(graphsByPage(printer), (QList<QList<int>> {{1, 2, 3, 4}, {5}, {1, 2, 3, 4}, {5}}));
    // The second copy's first page is numbered 101 again.
    QCOMPARE(count(printer.pages[2], "101"), 1); // each copy numbered alike

    // Starts over from fresh settings, printer and directory within the same test.
    init();
    job.Copies = 3;
    // When the device makes the copies, the job prints each page once and hands the device the
    // count.
    printer.copiesByDevice = true;
    print(list);
    QCOMPARE(printer.pages.size(), 2);
    QCOMPARE(printer.copies, 3);
}

void tst_Plotsprt::cancelledDocument()
{
    // The recording printer cancels when the document is begun.
    printer.cancelBegin = true;
    const Plotsprt::JobResult result = print({Graph {"HEADACHE"}});
    QCOMPARE(result.outcome, Plotsprt::JobResult::Cancelled);
    QVERIFY(printer.pages.isEmpty());
    // Nothing is drawn at all, not even on the recording surface outside a page.
    QVERIFY(printer.recording().ops().isEmpty());
}

QTEST_MAIN(tst_Plotsprt)
#include "tst_Plotsprt.moc"
