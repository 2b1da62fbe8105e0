// Plotsprt: the graph print driver.
#include "printing/Plotsprt.h"

#include "app/FileUtils.h"
#include "app/StringUtils.h"
#include "app/Textsize.h"
#include "platform/DrawingSurface.h"
#include "platform/PrintDevice.h"
#include "printing/GroupRangeScans.h"
#include "printing/PageArea.h"
#include "printing/PageLayout.h"
#include "printing/PageText.h"
#include "results/graphs/AxisScaling.h"
#include "results/graphs/GraphCaptions.h"
#include "results/graphs/GraphColours.h"
#include "results/graphs/GraphDrawing.h"
#include "results/graphs/GraphFile.h"
#include "results/graphs/GraphIndex.h"
#include "results/graphs/GraphIndexFile.h"
#include "results/graphs/GraphLists.h"
#include "results/graphs/GraphReader.h"
#include "results/graphs/GraphRecord.h"
#include "results/graphs/LegendPanel.h"

#include <QDir>
#include <QHash>
#include <QScopeGuard>
#include <QSet>

#include <algorithm>

namespace Plotsprt {

namespace {

// Cell geometry in graph units: the plot area is the unit square; a cell runs
// from x -0.568 (legend panel) to 1.05 and from y 1.45 down to -0.4 (-0.55
// with a title line); cells stand 0.15 apart.
constexpr float CellLeft = -0.568f;
constexpr float CellRight = 1.05f;
constexpr float CellTop = 1.45f;
constexpr float Gap = 0.15f;
// One cell's width plus the gap: 1.05 + 0.568 + 0.15.
constexpr float PitchAcross = 1.768f;

// Thrown inside the job and caught in run, which aborts the printer and reports the message.
struct Failure {
    QString message;
};

// run opens and indexes the file in prepare, begins the printer, calls printPass once per copy the
// device does not print itself, then ends. printGraphPages places each passing graph in the next
// grid cell. finishPage prints the heading once a page is full or the pass ends.
class GraphJob {
public:
    GraphJob(PrintDevice& printer, const PrintJobSettings& job, PlotsPrintSettings& options,
        const QDate& today)
        : printer(printer), s(printer.surface()), job(job), options(options), today(today)
    {
    }

    JobResult run();

private:
    void prepare();
    void printPass();
    bool printGraphPages(int g);
    void startGroup(int g, const QString& caption);
    void commonValueAxis();
    void readGraph(int g);
    void printGraphCell(int g, double titleBottom);
    void finishPage();
    void newPageIfPending();
    QString captionOf(int g) const;
    bool passes(int g) const;
    // The failure's text naming the user's graph file, not the copy printed.
    QString userMessage(GraphFileError error) const;

    PrintDevice& printer;
    DrawingSurface& s;
    const PrintJobSettings& job;
    PlotsPrintSettings& options;
    QDate today;

    GraphFile file;
    GraphIndex index;
    int count = 0;
    QString printGraphFile;            // kind key of the graph file
    QString studyName;                 // for the heading, read once a job
    QSet<QString> chosenGroups;        // folded captions selected for printing
    QHash<QString, QList<int>> groups; // folded caption -> its graphs, in order
    // Indexed by graph number 1..count. Each entry is the next graph after it that passes, or 0
    // when none does.
    QList<int> nextPrinted;            // per graph: the next graph this job prints, or 0
    // Reused for every graph, so LogScale and FloatingAxis carry from one graph to the next unless
    // a mode or a group sets them.
    GraphRecord record;                // one record for every graph of the job
    GraphColourTable colours;          // the job's colours, or the black-and-white ones
    int legendRows = 13;
    QString groupCaption;
    // Handed to ReadGraph as forced limits. They are set only by startGroup with horizontal
    // scaling and reset each pass.
    float groupXMin = 0, groupXMax = 0;
    GroupValueRange groupValues;
    // The scale origin of the page's first cell. Other cells shift from it and restore it
    // afterwards.
    double originLeft = 0, originTop = 0;
    PageMargins margins;
    bool includeAll = true;
    // column and row are the next cell. pageOffset counts the pages of this pass and is added to
    // StartNumber.
    int column = 0, row = 0, pageOffset = 0;
    bool pendingNewPage = false;
    bool anyPage = false;
    // Pages finished over all passes, returned in the result.
    int pages = 0;
};

[[nodiscard]] QString folded(const QString& caption)
{
    // Case folding makes the group keys agree with the case-insensitive caption comparisons used
    // elsewhere.
    return caption.toCaseFolded();
}

QString GraphJob::userMessage(GraphFileError error) const
{
    // The copy is the whole file, so its line numbers are the file's.
    if (!job.OriginalDataFile.isEmpty())
        error.file = QDir::toNativeSeparators(job.OriginalDataFile);
    return error.message();
}

QString GraphJob::captionOf(int g) const
{
    const GraphIndexRow& r = index.row(g);
    // The first argument is passed as 1 in every call here.
    return plotbase::GraphCaption(1, r.Title, r.Subtitle, options.SortOrder);
}

bool GraphJob::passes(int g) const
{
    // A non-zero Filter takes every group. Filter 0 takes only the groups chosen in the selection
    // file.
    const bool selected = options.Filter != 0 || chosenGroups.contains(folded(captionOf(g)));
    return selected && (index.status(g) == 1 || includeAll || job.PrintSingle > 0);
}

void GraphJob::prepare()
{
    if (std::optional<GraphFileError> error = file.open(job.TempDataFile))
        throw Failure {userMessage(*error)};
    // A copy of a file cut short fails where it ends, or walks whole when the cut lies where
    // a record ends: the index beside the user's file tells how many graphs are gone.
    const std::optional<GraphIndexFile::Identity> copy
        = GraphIndexFile::IdentityOf(job.TempDataFile);
    // When the copy's identity is known, CutShort turns an indexing error into one that accounts
    // for the graphs the user's index lists.
    if (std::optional<GraphFileError> error = BuildGraphIndex(job.TempDataFile, index, count))
        throw Failure {userMessage(
            copy ? GraphIndexFile::CutShort(job.OriginalDataFile, *copy, *error) : *error)};
    // An index that builds can still be short: the graph count is checked against the user's
    // index.
    if (copy)
        if (std::optional<GraphFileError> cut
            = GraphIndexFile::CutShort(job.OriginalDataFile, *copy, count))
            throw Failure {userMessage(*cut)};
    printGraphFile = FileUtils::GetFileNameOfPath(job.OriginalDataFile);
    includeAll = options.FailuresOnly == 0;

    // One graph: Filter -1 takes every group, and both group scalings are turned off, so no
    // prescan runs.
    if (job.PrintSingle > 0) {
        options.Filter = -1;
        options.HorizScaling = 0;
        options.VertScaling = 0;
    }
    if (options.Filter == 0) {
        QStringList captions;
        for (const plotbase::GraphGroupLine& line : plotbase::FillGraphList(index))
            captions << line.Caption;
        QList<bool> chosen;
        // Captions come from FillGraphList; only those marked in the selection file enter
        // chosenGroups.
        Settings::LoadListSelections(job.SELFileName, captions, chosen);
        for (qsizetype i = 0; i < chosen.size(); ++i)
            if (chosen.at(i))
                chosenGroups.insert(folded(captions.at(i)));
    }
    // Each group's graphs are found once a job.
    for (int g = 1; g <= count; ++g)
        groups[folded(captionOf(g))].append(g);
    // The list is filled backwards so each graph sees the next passing one. For example, with 4
    // graphs where 2 and 4 pass, the entries are [1]=2, [2]=4, [3]=4, [4]=0.
    nextPrinted = QList<int>(count + 2, 0);
    int next = 0;
    for (int g = count; g >= 1; --g) {
        nextPrinted[g] = next;
        if (passes(g))
            next = g;
    }
    margins = job.Orientation == 0 ? job.PortraitMargins : job.LandscapeMargins;
}

JobResult GraphJob::run()
{
    JobResult result;
    // The printer counts orientation 1 portrait and 2 landscape, against the job's 0 and 1. The
    // guard restores 2 - Orientation, which is the other value, the one it had before.
    const bool orientationChanged = printer.orientation() != job.Orientation + 1;
    if (orientationChanged)
        printer.setOrientation(job.Orientation + 1);
    const auto restore = qScopeGuard([&] {
        if (orientationChanged)
            printer.setOrientation(2 - job.Orientation);
    });
    // The job's font is used only if the printer lists it; otherwise the surface keeps its own.
    if (printer.fontNames().contains(job.Font.trimmed()))
        s.setFontName(job.Font);
    colours = options.Colours;
    // Without colour the table is replaced by the default print colours.
    if (!job.Color)
        plotbase::DefaultPrintColours(colours);

    try {
        prepare();
        QString error;
        if (!printer.begin(&error)) {
            // begin failing with no message counts as a cancel rather than a failure.
            result.outcome = error.isEmpty() ? JobResult::Cancelled : JobResult::Failed;
            result.error = error;
            return result;
        }
        const int copies = std::max(1, job.Copies);
        // When the device makes the copies itself, one pass is printed; otherwise each copy is a
        // pass of its own.
        const int passes = printer.printsCopies() ? 1 : copies;
        if (printer.printsCopies())
            printer.setCopies(copies);
        studyName = Print::StudyName();
        for (int pass = 0; pass < passes; ++pass)
            printPass();
        // Failing at end goes through the same abort as any other failure.
        if (!printer.end(&error))
            throw Failure {error};
    } catch (const Failure& failure) {
        printer.abort();
        result.outcome = JobResult::Failed;
        result.error = failure.message;
        return result;
    } catch (const GraphFileError& error) {
        printer.abort();
        result.outcome = JobResult::Failed;
        result.error = userMessage(error);
        return result;
    }
    result.pages = pages;
    return result;
}

void GraphJob::printPass()
{
    // Each pass starts a fresh grid. The cleared caption makes the first graph start its group
    // again, so its prescan runs in every pass.
    column = row = pageOffset = 0;
    groupCaption.clear();
    groupXMin = groupXMax = 0;
    const int first = job.PrintSingle > 0 ? job.PrintSingle : 1;
    // A PrintSingle beyond count makes last smaller than first, so nothing prints.
    const int last = job.PrintSingle > 0 ? std::min(job.PrintSingle, count) : count;
    bool pageFull = false;
    bool printedAny = false;
    for (int g = first; g <= last; ++g) {
        if (!passes(g))
            continue;
        pageFull = printGraphPages(g);
        printedAny = true;
    }
    // A pass whose last graph filled a page has already printed that page's heading.
    if (printedAny && !pageFull)
        finishPage();
    // The next copy starts on a page of its own.
    if (printedAny)
        pendingNewPage = true;
}

void GraphJob::newPageIfPending()
{
    // New pages are deferred until a graph needs one, so no blank page follows the last graph.
    if (!pendingNewPage)
        return;
    QString error;
    if (!printer.newPage(&error))
        throw Failure {error};
    pendingNewPage = false;
}

bool GraphJob::printGraphPages(int g)
{
    newPageIfPending();
    anyPage = true;
    double titleBottom = 0;
    // The title block goes only above the first cell of a page. Its bottom moves the grid down.
    if (column == 0 && row == 0)
        titleBottom = PageText::PrintPageTitle(printer, job, QString());

    // With any group scaling or Isolate, a caption that differs from the current group's, ignoring
    // case, starts a new group.
    if (options.HorizScaling || options.VertScaling || options.Isolate) {
        const QString caption = captionOf(g);
        if (caption.compare(groupCaption, Qt::CaseInsensitive) != 0)
            startGroup(g, caption);
    } else {
        // Modes 0 and 1 force the axis type. Mode 2 leaves the record's flag from the previous
        // graph in place.
        if (options.YScaling != 2)
            record.LogScale = options.YScaling == 1;
        if (options.YOffset != 2)
            record.FloatingAxis = options.YOffset == 1;
    }
    readGraph(g);
    printGraphCell(g, titleBottom);

    bool pageFull = false;
    if (++column >= options.Across) {
        column = 0;
        if (++row >= options.Down)
            pageFull = true;
    }
    // Isolate ends the page early when the next graph to print belongs to another group.
    if (options.Isolate && g < count && !pageFull) {
        const int next = nextPrinted.value(g);
        if (next > 0 && captionOf(next).compare(groupCaption, Qt::CaseInsensitive) != 0)
            pageFull = true;
    }
    // The cell position resets, and the new page waits for the next graph.
    if (pageFull) {
        column = row = 0;
        finishPage();
        pendingNewPage = true;
    }
    return pageFull;
}

void GraphJob::startGroup(int, const QString& caption)
{
    groupCaption = caption;
    // The log flag is reset for each group and may be overridden by commonValueAxis.
    record.LogScale = options.YScaling == 1;
    const QList<int>& members = groups.value(folded(caption));
    if (options.HorizScaling)
        PrescanTimeRange(file, index, members, includeAll, today, groupXMin, groupXMax);
    if (options.VertScaling) {
        // The user limit is left out (false), and all of the group's graphs are scanned, not only
        // the selected ones.
        groupValues = PrescanValueRange(file, index, members, false, includeAll);
        commonValueAxis();
    }
}

void GraphJob::commonValueAxis()
{
    const float yMin = groupValues.YMin;
    const float yMax = groupValues.YMax;
    // v0 is the top value label of the graph with the largest one; no labels gives 0.
    const float v0 = groupValues.Labels.isEmpty()
        ? 0.0f
        : float(StringUtils::ToDouble(StringUtils::Trim(groupValues.Labels.first())));
    bool log = false;
    // Log needs yMin of 0 or more. Mode 2 goes log when the values span more than a factor of 20.
    // For example, yMin 0.5 and yMax 12 give 10 < 12, so log.
    if (yMin >= 0) {
        if (options.YScaling == 1)
            log = true;
        else if (options.YScaling == 2)
            log = float(yMin * 20) < yMax;
    }
    bool floating = false;
    if (options.YOffset == 1) {
        floating = !log;
    } else if (options.YOffset == 2) {
        // The axis stays fixed at 0..v0 when the values span at least 65% of yMax, yMax reaches
        // 75% of v0, and yMin is at most 20% of v0. For example, v0 100, yMin 10 and yMax 90 pass
        // all three tests.
        const bool fixed = float(yMax * 0.65f) <= yMax - yMin && float(v0 * 0.75f) <= yMax
            && float(v0 * 0.2f) >= yMin;
        floating = !fixed && !log;
    }
    record.LogScale = log;
    record.FloatingAxis = floating;
    if (log) {
        // The limits are passed as fractions of v0; a v0 of 0 gives 0 for both.
        plotbase::SetLogAxisRange(record, v0, v0 != 0 ? yMin / v0 : 0, v0 != 0 ? yMax / v0 : 0,
            groupValues.HasNonPositive);
    } else if (floating) {
        // A mean of 0 or below pulls the axis down to include 0.
        double low = groupValues.HasNonPositive ? std::min(yMin, 0.0f) : yMin;
        record.DisplayMin = record.DisplayMax = 0;
        record.DivisionCount = 0;
        plotbase::NiceLinearAxis(
            low, yMax, record.DisplayMin, record.DisplayMax, record.DivisionCount);
    } else {
        record.DisplayMin = 0;
        record.DisplayMax = v0;
        record.DivisionCount = 0;
    }
}

void GraphJob::readGraph(int g)
{
    ReadGraphOptions read(options.SortOrder);
    read.xMinForced = groupXMin;
    read.xMaxForced = groupXMax;
    read.includeUserLimit = false;
    read.today = today;
    // With vertical scaling the axis comes from commonValueAxis, so reading must neither prepare
    // one nor switch to log on its own.
    if (options.VertScaling) {
        read.prepareValueAxis = false;
        read.allowAutoLog = false;
    } else {
        read.prepareValueAxis = true;
        read.allowAutoLog = true;
        read.yScalingMode = options.YScaling;
        read.yOffsetMode = options.YOffset;
    }
    if (std::optional<GraphFileError> error
        = ReadGraph(record, legendRows, file, index.position(g), printGraphFile, read))
        throw Failure {userMessage(*error)};
    if (!options.VertScaling) {
        // Without group scaling each graph gets its own axis: a nice range from its values when
        // floating, otherwise 0 up to its top label.
        if (record.FloatingAxis) {
            double low = record.ValueMin;
            record.DisplayMin = record.DisplayMax = 0;
            record.DivisionCount = 0;
            plotbase::NiceLinearAxis(
                low, record.ValueMax, record.DisplayMin, record.DisplayMax, record.DivisionCount);
        } else {
            record.DisplayMin = 0;
            record.DisplayMax = record.TopLabelValue();
            record.DivisionCount = 0;
        }
    }
}

void GraphJob::printGraphCell(int g, double titleBottom)
{
    float valueScale = 1;
    if (options.VertScaling) {
        const double groupTop = groupValues.Labels.isEmpty()
            ? 0
            : StringUtils::ToDouble(StringUtils::Trim(groupValues.Labels.first()));
        // Values are fractions of the graph's own top label, so they are rescaled onto the group's
        // axis. For example, a top label of 50 against a group top of 200 gives 0.25.
        if (groupTop != 0)
            valueScale = float(record.TopLabelValue() / groupTop);
        if (record.LogScale) {
            plotbase::MakeLogAxisLabels(true, record.ValueLabelCount, record.ValueLabels,
                record.LowDecade, record.HighDecade);
        } else {
            record.ValueLabelCount = groupValues.Count;
            record.ValueLabels = groupValues.Labels;
        }
    }
    const bool titles = options.ShowTitles != 0;
    // The page's coordinate system is set at its first cell. The cell runs down to -0.55 when a
    // title line is shown and to -0.4 otherwise.
    if (column == 0 && row == 0) {
        Print::SetGraphGridScale(printer, CellTop, CellLeft, CellRight, titles ? -0.55 : -0.4,
            options.Across, options.Down, Gap, -Gap, margins, titleBottom);
        originLeft = s.scaleLeft();
        originTop = s.scaleTop();
    }
    s.setFontTransparent(true);
    s.setForeColor(0);
    // Lowering the scale origin moves drawing right by one pitch a column. A row is 1.85 + 0.15 =
    // 2.0 high, or 2.15 with the title line.
    s.setScaleLeft(float(originLeft - PitchAcross * column));
    s.setScaleTop(float(originTop + (titles ? 2.15f : 2.0f) * row));

    RenderGraph::GraphArea graphArea {-0.25f, 1.45f, 1.3f, -1.85f};
    RenderGraph::DrawGraph(
        s, record, colours, 0, false, graphArea, valueScale, options.SymbolSize, options.LineThick);
    RenderGraph::GraphArea legendArea {CellLeft, 1.45f, 0.3f, -1.85f};
    RenderGraph::DrawLegend(s, record, colours, legendRows, false, legendArea, false);

    if (titles) {
        const QSizeF paper = printer.paperSize();
        // A starting size from the paper share of one cell, then fitted into a box 1.3 wide and
        // 0.15 high. The height is negative because the axis points up.
        s.setFontSize(
            float(std::min(paper.width() / options.Across, paper.height() / options.Down) / 500.0));
        s.setFontBold(true);
        const QString text = QStringLiteral("Graph ") + QString::number(g);
        s.setFontSize(Textsize::FitTextToBox(s, text, 1.3, -0.15, false));
        s.setCurrentX(0.25 - s.textWidth(text) / 2);
        s.setCurrentY(-0.4);
        s.print(text);
        s.setFontBold(false);
    }
    // The origin is put back so the next cell and the heading start from the page's system.
    s.setScaleLeft(originLeft);
    s.setScaleTop(originTop);
}

void GraphJob::finishPage()
{
    // The area is in the page's graph-unit system, which stays in force after the cells.
    const PageArea area = Print::PageAreaFromMargins(printer, margins);
    // The heading line prints the number at every position, so the bottom
    // positions need no print of their own.
    Print::PrintPageHeading(s, job.StartNumber + pageOffset, job.PageNumbers, job.PagePosition,
        area, QString(), job.Header, studyName);
    ++pageOffset;
    // pageOffset restarts each pass, so every copy carries the same numbers; pages keeps counting.
    ++pages;
}

} // namespace

JobResult PrintGraphJob(PrintDevice& printer, const PrintJobSettings& job,
    PlotsPrintSettings& options, const QDate& today)
{
    // Each call builds a fresh GraphJob, so no state carries between jobs.
    GraphJob graphJob(printer, job, options, today);
    return graphJob.run();
}

} // namespace Plotsprt
