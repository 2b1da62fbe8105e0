// frmPlotChild: the result-graph window.
#include "results/graphs/forms/frmPlotChild.h"

#include "app/CloseHold.h"
#include "app/File.h"
#include "app/INISettings.h"
#include "app/ProgramState.h"
#include "app/ResultOwner.h"
#include "app/forms/Balloon.h"
#include "app/forms/ChildWindowMenus.h"
#include "app/forms/HelpService.h"
#include "app/forms/MenuTable.h"
#include "app/forms/MousePointer.h"
#include "app/forms/Twips.h"
#include "app/forms/WindowHook.h"
#include "app/forms/frmMain.h"
#include "platform/Prompt.h"
#include "results/graphs/AxisScaling.h"
#include "results/graphs/GraphCaptions.h"
#include "results/graphs/GraphClicks.h"
#include "results/graphs/GraphColours.h"
#include "results/graphs/GraphDrawing.h"
#include "results/graphs/GraphIndexFile.h"
#include "results/graphs/GraphReader.h"
#include "results/graphs/GraphSearch.h"
#include "results/graphs/LegendEntries.h"
#include "results/graphs/LegendPanel.h"
#include "results/graphs/forms/GraphPicture.h"
#include "results/graphs/forms/PlotWindows.h"
#include "results/graphs/forms/frmGotoGraph.h"
#include "results/graphs/forms/frmSetColours.h"
#include "results/tables/ResultTableDatabase.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QThread>
#include <QTimer>

#include <cmath>

namespace {

constexpr double MinimumWidth = 6000;  // twips, outer
constexpr double MinimumHeight = 3740; // twips, outer
constexpr double StripHeight = 255;    // twips: the scroll bar and status bar
constexpr double LegendShare = 0.2;    // of the outer width
constexpr double StatusLeft = 30;      // twips
constexpr double OpeningWidth = 10500; // twips: room for a year of months on the time axis
constexpr double OpeningHeight = 6600; // twips

[[nodiscard]] QString setting(const QString& section, const QString& key, const QString& fallback)
{
    return INISettings::ReadINIValue(section, key, fallback, 8).toString();
}

[[nodiscard]] bool same(const QString& a, const char* b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

using enum Visibility;
using enum Availability;

// The graph window's own menu; the others are shared with the main window.
const MenuEntry displayMenu[] = {
    {1, "mnuDisplay", "Dis&play", "", Shown, Enabled, HelpTopic::DisplayMenu, {}},
    {2, "mnuColours", "Set &Colors...", "", Shown, Enabled, HelpTopic::GraphColours, {}},
    {2, "mnuCheckFailures", "&Display Significant Only", "", Shown, Enabled,
        HelpTopic::GraphSignificantOnly, {}},
    {2, "mnuScaling", "&Scaling", "", Shown, Enabled, HelpTopic::GraphScaling, {}},
    {3, "mnuLinear", "Li&near", "", Shown, Enabled, HelpTopic::GraphScaling, {}},
    {3, "mnuLogarithmic", "&Logarithmic", "", Shown, Enabled, HelpTopic::GraphScaling, {}},
    {3, "mnuAutoScale", "&Auto", "", Shown, Enabled, HelpTopic::GraphScaling, {}},
    {2, "mnuOffset", "&Offset", "", Shown, Enabled, HelpTopic::GraphOffset, {}},
    {3, "mnuOffFixed", "Fixed at &0", "", Shown, Enabled, HelpTopic::GraphOffset, {}},
    {3, "mnuOffFloat", "&Floating", "", Shown, Enabled, HelpTopic::GraphOffset, {}},
    {3, "mnuOffAuto", "&Auto", "", Shown, Enabled, HelpTopic::GraphOffset, {}},
    {2, "mnuSep8", "-", "", Shown, Enabled, HelpTopic::None, {}},
    {2, "mnuForward", "&Forward", "Ctrl+F", Shown, Enabled, HelpTopic::GraphForward, {}},
    {2, "mnuBack", "&Back", "Ctrl+B", Shown, Enabled, HelpTopic::GraphBack, {}},
    {2, "mnuNextMajor", "&Next Drug", "Ctrl+X", Shown, Enabled, HelpTopic::NextDrug, {}},
    {2, "mnuPreviousMajor", "&Previous Drug", "Ctrl+V", Shown, Enabled, HelpTopic::PreviousDrug,
        {}},
    {2, "mnuSep16", "-", "", Shown, Enabled, HelpTopic::None, {}},
    {2, "mnuGoto", "&Go To...", "Ctrl+G", Shown, Enabled, HelpTopic::GraphGoTo, {}},
};

} // namespace

frmPlotChild::frmPlotChild(frmMain* main, RunKind kind, const QString& graphFile, QWidget* parent)
    : QWidget(parent), m_main(main), m_runKind(kind), m_graphFile(graphFile)
{
    setObjectName(QStringLiteral("frmPlotChild"));
    setAttribute(Qt::WA_DeleteOnClose);
    HelpService::setContext(this, HelpContextID);

    lblTitle = new QLabel(this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    picLegend = new GraphPicture(QStringLiteral("picLegend"), this);
    picGraph = new GraphPicture(QStringLiteral("picGraph"), this);
    picScroll = new QWidget(this);
    picScroll->setObjectName(QStringLiteral("picScroll"));
    sbrStatus = new QStatusBar(picScroll);
    sbrStatus->setObjectName(QStringLiteral("sbrStatus"));
    sbrStatus->setSizeGripEnabled(false);
    statusPane = new QLabel(sbrStatus);
    statusPane->setObjectName(QStringLiteral("pane1"));
    sbrStatus->addWidget(statusPane, 1);
    sbrStatus->installEventFilter(this);
    statusPane->installEventFilter(this);
    scrPos = new QScrollBar(Qt::Horizontal, picScroll);
    scrPos->setObjectName(QStringLiteral("scrPos"));
    scrPos->setRange(1, 1);
    scrPos->setSingleStep(1);
    scrPos->setPageStep(3);
    scrPos->setTracking(false); // a drag changes the value when released
    // The window's one control that takes the keyboard: the arrows, Page Up,
    // Page Down, Home and End step through the graphs, and the window's own
    // keys below reach it through the bar.
    scrPos->setFocusPolicy(Qt::StrongFocus);
    scrPos->installEventFilter(this);
    connect(scrPos, &QScrollBar::valueChanged, this, &frmPlotChild::scrPos_Change);
    connect(scrPos, &QScrollBar::sliderMoved, this, &frmPlotChild::scrPos_Scroll);
    connect(scrPos, &QScrollBar::actionTriggered, this, &frmPlotChild::scrPos_Action);

    picGraph->installEventFilter(this);
    picLegend->installEventFilter(this);

    // Ctrl+P and Ctrl+Shift+P wherever the focus is in the window (the Alt
    // state is not looked at).
    const auto printKey
        = [this](const char* name, QList<QKeySequence> keys, void (frmPlotChild::*handler)()) {
              auto* key = new QAction(this);
              key->setObjectName(QLatin1String(name));
              key->setShortcuts(keys);
              key->setShortcutContext(Qt::WidgetWithChildrenShortcut);
              connect(key, &QAction::triggered, this, handler);
              addAction(key);
          };
    printKey("keyPrint",
        {QKeySequence(Qt::CTRL | Qt::Key_P), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_P)},
        &frmPlotChild::mnuPrint_Click);
    printKey("keyPrintCurrent",
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P),
            QKeySequence(Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::Key_P)},
        &frmPlotChild::mnuPrintCurrent_Click);

    buildMenus();
    MainPlot::RegisterPlotWindow(this);
    Form_Load();
    WindowHook::HookWindow(this);
    WindowHook::HookWindow(picScroll);
}

namespace {

// A walk runs at some hundreds of MB a second: below this a file is walked at once.
qint64 IndexBehindFrom = qint64(32) << 20;
std::function<void(const std::atomic<bool>&)> IndexingHook;

} // namespace

void frmPlotChild::SetIndexBehindFrom(qint64 bytes)
{
    IndexBehindFrom = bytes;
}

void frmPlotChild::SetIndexingHook(std::function<void(const std::atomic<bool>& stop)> hook)
{
    IndexingHook = std::move(hook);
}

frmPlotChild::~frmPlotChild()
{
    stopIndexing();
    WindowHook::UnhookWindow(picScroll);
    WindowHook::UnhookWindow(this);
    MainPlot::UnregisterPlotWindow(this);
}

void frmPlotChild::buildMenus()
{
    // Print, Print Current Graph and Page Layout are enabled by the printing
    // commands once they are given as hooks; Ctrl+P and Ctrl+Shift+P are this
    // window's own keys, named in the captions.
    const std::vector<MenuEntry> table = ChildWindowMenus::Table(
        {"&Print...\tCtrl+P", "Print Cu&rrent Graph\tShift+Ctrl+P", displayMenu});
    const MenuTableBuild built = MenuTable::Build(this, table);
    m_menus = built.menus;
    m_items = built.items;
    const auto item = [this](const char* name) { return m_items.value(QString::fromLatin1(name)); };
    mnuCheckFailures = item("mnuCheckFailures");
    mnuLinear = item("mnuLinear");
    mnuLogarithmic = item("mnuLogarithmic");
    mnuAutoScale = item("mnuAutoScale");
    mnuOffFixed = item("mnuOffFixed");
    mnuOffFloat = item("mnuOffFloat");
    mnuOffAuto = item("mnuOffAuto");
    mnuForward = item("mnuForward");
    mnuBack = item("mnuBack");
    mnuNextMajor = item("mnuNextMajor");
    mnuPreviousMajor = item("mnuPreviousMajor");
    mnuGoto = item("mnuGoto");
    mnuColours = item("mnuColours");

    mnuCheckFailures->setCheckable(true);
    connect(mnuCheckFailures, &QAction::triggered, this, [this] {
        // The item has already toggled itself.
        setFailuresOnly(!failuresOnly());
        mnuCheckFailures_Click();
    });
    for (QList<QAction*> group : {QList<QAction*> {mnuLinear, mnuLogarithmic, mnuAutoScale},
             QList<QAction*> {mnuOffFixed, mnuOffFloat, mnuOffAuto}}) {
        auto* exclusive = new QActionGroup(this);
        for (QAction* a : group) {
            a->setCheckable(true);
            exclusive->addAction(a);
        }
        group.first()->setChecked(true);
    }
    connect(mnuLinear, &QAction::triggered, this, &frmPlotChild::mnuLinear_Click);
    connect(mnuLogarithmic, &QAction::triggered, this, &frmPlotChild::mnuLogarithmic_Click);
    connect(mnuAutoScale, &QAction::triggered, this, &frmPlotChild::mnuAutoScale_Click);
    connect(mnuOffFixed, &QAction::triggered, this, &frmPlotChild::mnuOffFixed_Click);
    connect(mnuOffFloat, &QAction::triggered, this, &frmPlotChild::mnuOffFloat_Click);
    connect(mnuOffAuto, &QAction::triggered, this, &frmPlotChild::mnuOffAuto_Click);
    connect(mnuForward, &QAction::triggered, this, &frmPlotChild::mnuForward_Click);
    connect(mnuBack, &QAction::triggered, this, &frmPlotChild::mnuBack_Click);
    connect(mnuNextMajor, &QAction::triggered, this, &frmPlotChild::mnuNextMajor_Click);
    connect(mnuPreviousMajor, &QAction::triggered, this, &frmPlotChild::mnuPreviousMajor_Click);
    connect(mnuGoto, &QAction::triggered, this, &frmPlotChild::mnuGoto_Click);
    connect(mnuColours, &QAction::triggered, this, &frmPlotChild::mnuColours_Click);

    ChildWindowMenus::Hooks hooks;
    hooks.close = [this] { ChildWindowMenus::CloseFrame(this); };
    if (printCommands().pageLayout)
        hooks.pageLayout = [this] { printCommands().pageLayout(*this); };
    if (printCommands().print)
        hooks.print = [this] { mnuPrint_Click(); };
    if (printCommands().printCurrent)
        hooks.printCurrent = [this] { mnuPrintCurrent_Click(); };
    hooks.runAnalysis = [this](RunKind kind) { RunAnalysisFromWindow(kind); };
    ChildWindowMenus::Connect(m_main, this, m_items, hooks);
}

QList<QMenu*> frmPlotChild::childMenus() const
{
    return m_menus;
}

QAction* frmPlotChild::menuItem(const QString& name) const
{
    return m_items.value(name);
}

QSize frmPlotChild::sizeHint() const
{
    return Twips::toPixels(OpeningWidth, OpeningHeight);
}

bool frmPlotChild::failuresOnly() const
{
    return mnuCheckFailures->isChecked();
}

void frmPlotChild::setFailuresOnly(bool on)
{
    mnuCheckFailures->setChecked(on);
}

void frmPlotChild::showFilterPane()
{
    statusPane->setText(MainPlot::FilterPaneText(*this));
}

int frmPlotChild::find(int direction, int level, int current) const
{
    return MainPlot::FindGraph(direction, level, failuresOnly(), current, m_index);
}

// ---- loading, refreshing, painting ------------------------------------------

void frmPlotChild::Form_Load()
{
    m_running = false;
    m_paintReady = false;
    // The settings store never fails a read, so no setting needs a retry.
    plotbase::ReadPlotColours(MainPlot::GraphColours(), QString());
    setFailuresOnly(same(setting("Plots", "Show", "All"), "Failures"));
    showFilterPane();

    const QString scalingText = setting("Plots", "YScaling", "Linear");
    if (same(scalingText, "Auto"))
        mnuAutoScale_Click();
    else if (same(scalingText, "Logarithmic"))
        mnuLogarithmic_Click();
    else
        mnuLinear_Click();
    const QString offsetText = setting("Plots", "YOffset", "Fixed");
    if (same(offsetText, "Auto"))
        mnuOffAuto_Click();
    else if (same(offsetText, "Floating"))
        mnuOffFloat_Click();
    else
        mnuOffFixed_Click();

    // The graphs show in Arial (drawn in its installed twin, FontFaces); the
    // graphs' print font (PlotsPrint Font) is the printer's only.
    const QString font = QStringLiteral("Arial");
    m_scrollBusy = m_userScroll = false;
    picGraph->surface().setBackColor(MainPlot::GraphColours()[GraphColourTable::GraphBackground]);
    picGraph->surface().setFontName(font);
    picLegend->surface().setFontName(font);
    Refresh_Plot();
    m_paintReady = true;
    m_userScroll = true;
    ChildWindowMenus::RefreshRecentFiles(m_main, this, m_items);
}

void frmPlotChild::reportFailure(const GraphFileError& error)
{
    // A broken file is not a file without findings: the picture says so too,
    // naming the file and the line; the message tells the rest.
    const QString name = QFileInfo(error.file).fileName();
    m_unreadable = error.line > 0 ? QStringLiteral("%1, line %2").arg(name).arg(error.line) : name;
    // A file cut short whose graphs before the cut are still shown: not every
    // graph is unavailable, and the user is told which are there.
    if (error.graphsWhole > 0 && m_graphCount > 0) {
        const QString analysis = m_runKind == RunKind::Inter ? QStringLiteral("inter-drug")
                                                             : QStringLiteral("intra-drug");
        reportFailure(error.message()
                + QStringLiteral(".\r\n\r\nThe window shows the graphs before the cut; run "
                                 "the %1 analysis again to see them all.")
                      .arg(analysis),
            QStringLiteral("Some Graphs Not Available"));
        return;
    }
    reportFailure(error.message() + QLatin1Char('.'));
}

void frmPlotChild::reportFailure(const QString& text, const QString& title)
{
    if (text == m_reportedFailure)
        return;
    m_reportedFailure = text;
    // The message may come with no command under way (a file found cut short
    // while the window pages): F1 on it opens the page that says why a result
    // file cannot be shown, not the main window's or the graph window's.
    const Prompt::HelpScope help(HelpTopics::number(HelpTopic::ResultsNotAvailable));
    Prompt::exclamation(title, text);
}

void frmPlotChild::tellIndexRefusal(const QString& path)
{
    // Told once while the thing stands there, not at every refresh; the graphs are read
    // without the index all the same.
    const QString refusal = GraphIndexFile::IndexRefusal(path);
    if (refusal == m_toldIndexRefusal)
        return;
    m_toldIndexRefusal = refusal;
    if (refusal.isEmpty())
        return;
    const Prompt::HelpScope help(HelpTopics::number(HelpContextID));
    Prompt::information(windowTitle(), refusal);
}

bool frmPlotChild::showsAnotherStudy(const QString& path)
{
    const ResultOwner owner = ResultTableDatabase::ReadStampOwner(path);
    if (ResultOwner::IsCurrent(owner))
        return false;
    forgetGraphs();
    reportFailure(QStringLiteral("The graph file %1 now holds the results of the study %2, "
                                 "not of this study.")
                      .arg(QDir::toNativeSeparators(path), owner.studyFile));
    if (m_paintReady) {
        DrawEmptyMessage(QStringLiteral("No graphs of this study to view."),
            QStringLiteral("The graph file holds the results of the study %1.")
                .arg(owner.studyFile),
            MainPlot::GraphColours()[GraphColourTable::GraphBackground]);
        picGraph->update();
        picLegend->update();
        UpdateNavigationState();
    }
    return true;
}

void frmPlotChild::forgetGraphs()
{
    stopIndexing();
    m_indexPartial = false;
    m_index = GraphIndex();
    m_graphCount = 0;
    m_currentGraph = 0;
    const QSignalBlocker blocker(scrPos);
    scrPos->setMaximum(1);
}

void frmPlotChild::Refresh_Plot()
{
    MousePointer::setHourglass();
    m_reportedFailure.clear(); // a refresh reports its file's state afresh
    m_unreadable.clear();
    const QString path = QDir(ProgramState::Current().userDataFolder).filePath(m_graphFile);
    if (showsAnotherStudy(path)) {
        MousePointer::setDefault();
        return;
    }
    QString version;
    // A stamp that cannot be read is told inside and leaves the sort order as
    // it was; a file cut short inside its first line is told as such by the
    // read of its graphs below, not as a stamp it never finished.
    if (!ResultTableDatabase::EndsInFirstLine(path))
        (void)File::ReadResultFileStamp(path, QString(), version, m_sortOrder);
    const QString major = plotbase::MajorItemName(1, m_sortOrder);
    mnuNextMajor->setText(QStringLiteral("&Next ") + major);
    mnuPreviousMajor->setText(QStringLiteral("&Previous ") + major);

    stopIndexing();
    tellIndexRefusal(path);
    GraphIndex index;
    int count = 0;
    std::optional<GraphFileError> error;
    bool behind = false; // the whole index is to be made behind the window
    if (!GraphIndexFile::Read(path, index, count)) {
        if (QFileInfo(path).size() >= IndexBehindFrom) {
            // The records up to the first graph the window would show.
            const bool failures = failuresOnly();
            error = GraphIndexFile::FirstGraphs(
                path, index, count, [failures](qint32 status) { return !failures || status == 1; });
            behind = !error;
        } else {
            error = GraphIndexFile::LoadGraphIndex(path, index, count);
        }
    }
    m_indexPartial = behind;
    if (error) {
        // A file cut short still shows the graphs left whole before the cut.
        const bool cut = error->graphsWhole >= 0;
        m_index = cut ? index : GraphIndex();
        m_graphCount = cut ? count : 0;
        reportFailure(*error);
    } else {
        m_index = index;
        m_graphCount = count;
        m_reportedFailure.clear();
    }
    {
        const QSignalBlocker blocker(scrPos);
        scrPos->setMaximum(std::max(m_graphCount, 1));
    }
    m_currentGraph = find(MainPlot::NearestGraph, MainPlot::ItemLevel, 0);
    if (m_currentGraph != 0)
        setScrollValue(m_currentGraph);
    m_previousScrollValue = m_currentGraph;
    MousePointer::setDefault();
    if (behind)
        startIndexing(path);
    if (m_paintReady)
        Form_Paint();
}

void frmPlotChild::startIndexing(const QString& path)
{
    auto job = std::make_shared<IndexJob>();
    m_indexJob = job;
    m_indexThread = QThread::create([job, path, hook = IndexingHook] {
        bool begun = false;
        const auto goOn = [&] {
            if (!begun && hook)
                hook(job->stop);
            begun = true;
            return !job->stop;
        };
        std::optional<GraphIndexFile::Identity> walked;
        job->error = GraphIndexFile::Build(path, job->index, job->count, walked, goOn);
        if (job->error || job->stop)
            return;
        job->fits = walked && GraphIndexFile::IdentityOf(path) == walked;
        // Written beside the file, a later opening reads it instead of walking the file.
        // One not written costs only a walk later.
        if (job->fits)
            (void)GraphIndexFile::Write(path, job->index, *walked);
    });
    connect(m_indexThread, &QThread::finished, this, [this, job] { indexBuilt(job); });
    m_indexThread->start();
}

void frmPlotChild::stopIndexing()
{
    if (!m_indexThread)
        return;
    m_indexJob->stop = true;
    endIndexing();
}

void frmPlotChild::endIndexing()
{
    m_indexThread->wait();
    delete m_indexThread;
    m_indexThread = nullptr;
    m_indexJob.reset();
}

void frmPlotChild::indexBuilt(const std::shared_ptr<IndexJob>& job)
{
    if (job != m_indexJob)
        return; // stopped and given up before its end was heard
    endIndexing();
    if (!job->error && !job->fits) {
        // The file was replaced during the walk: its index is not this file's. A run in
        // progress refreshes the window when it ends.
        if (!m_running)
            Refresh_Plot();
        return;
    }
    m_indexPartial = false;
    if (job->error) {
        // A file cut short still shows the graphs left whole before the cut.
        const bool cut = job->error->graphsWhole >= 0;
        m_index = cut ? std::move(job->index) : GraphIndex();
        m_graphCount = cut ? job->count : 0;
        if (m_currentGraph > m_graphCount)
            m_currentGraph = 0;
        reportFailure(*job->error);
    } else {
        // The rows the window holds are the first rows of the whole index: the graph on
        // display keeps its number.
        m_index = std::move(job->index);
        m_graphCount = job->count;
    }
    {
        const QSignalBlocker blocker(scrPos);
        scrPos->setMaximum(std::max(m_graphCount, 1));
    }
    if (m_paintReady)
        Form_Paint();
}

void frmPlotChild::Form_Activate()
{
    if (m_running)
        return;
    m_currentGraph = find(MainPlot::NearestGraph, MainPlot::ItemLevel, scrPos->value());
    if (m_currentGraph != 0)
        ShowGraph(m_currentGraph);
    else
        Form_Paint();
}

void frmPlotChild::setScrollValue(int value)
{
    const QSignalBlocker blocker(scrPos);
    scrPos->setValue(value);
}

void frmPlotChild::Form_Paint()
{
    if (m_running || !m_paintReady)
        return;
    if (showsAnotherStudy(QDir(ProgramState::Current().userDataFolder).filePath(m_graphFile)))
        return;
    const int previous = m_currentGraph;
    m_currentGraph = find(MainPlot::NearestGraph, MainPlot::ItemLevel, m_currentGraph);
    if (m_currentGraph > 0) {
        if (m_currentGraph != previous) {
            m_ystageSet = 0;
            if (m_logYAxis == 1)
                m_graph.LogScale = true;
            else if (m_logYAxis == 0)
                m_graph.LogScale = false;
        }
        setScrollValue(m_currentGraph);
    }

    const GraphColourTable& colours = MainPlot::GraphColours();
    bool drawn = false;
    if (m_currentGraph > 0) {
        ReadGraphOptions options(m_sortOrder);
        options.prepareValueAxis = true;
        options.allowAutoLog = m_ystageSet == 0;
        options.yScalingMode = m_logYAxis;
        options.yOffsetMode = m_offYAxis;
        const QString path = QDir(ProgramState::Current().userDataFolder).filePath(m_graphFile);
        if (std::optional<GraphFileError> error
            = ReadGraph(m_graph, m_legendRows, path, m_index.position(m_currentGraph), options)) {
            // A record that ends where the file now ends: the file was cut short since
            // its index was made, which the index beside it tells.
            error = GraphIndexFile::CutShort(path, *error);
            // A failure of the file itself (gone, replaced while read, shorter than
            // the index, cut short) leaves the index describing a file that is not there.
            if (error->line <= 0)
                forgetGraphs();
            reportFailure(*error);
        } else {
            m_unreadable.clear();
            if (m_ystageSet == 1 && m_graph.ValueMin < 0) {
                // No logarithm below zero: the reader has chosen the floating
                // axis, and that is the stage the graph is in.
                m_ystageSet = 2;
            }
            if (m_ystageSet == 2) {
                m_graph.FloatingAxis = true;
            } else if (m_ystageSet == 3) {
                m_graph.FloatingAxis = m_graph.ValueMin < 0;
                if (m_graph.FloatingAxis)
                    m_ystageSet = 2;
            }
            if (m_graph.FloatingAxis) {
                double low = m_graph.ValueMin;
                // A range the rounding cannot divide leaves no division at all.
                m_graph.DisplayMin = m_graph.DisplayMax = 0;
                m_graph.DivisionCount = 0;
                plotbase::NiceLinearAxis(low, m_graph.ValueMax, m_graph.DisplayMin,
                    m_graph.DisplayMax, m_graph.DivisionCount);
            } else {
                m_graph.DisplayMin = 0;
                m_graph.DisplayMax = m_graph.TopLabelValue();
                m_graph.DivisionCount = 0;
            }
            RenderGraph::GraphArea graphArea;
            RenderGraph::DrawGraph(
                picGraph->surface(), m_graph, colours, m_layerOrder, false, graphArea, 1.0f, 5, 1);
            RenderGraph::GraphArea legendArea;
            picLegend->surface().resetScale();
            RenderGraph::DrawLegend(
                picLegend->surface(), m_graph, colours, m_legendRows, false, legendArea, true);
            drawn = true;
        }
    }
    if (!drawn && !m_unreadable.isEmpty()) {
        DrawEmptyMessage(QStringLiteral("The graphs could not be read."), m_unreadable,
            colours[GraphColourTable::GraphBackground]);
        m_currentGraph = 0;
    } else if (!drawn) {
        DrawEmptyMessage(QStringLiteral("No graphs of this type to view."),
            QStringLiteral("There are no significant differences."),
            colours[failuresOnly() ? GraphColourTable::SignificantBackground
                                   : GraphColourTable::GraphBackground]);
        if (m_currentGraph > 0)
            m_currentGraph = 0; // the graph could not be read: nothing is shown
    }
    picGraph->update();
    picLegend->update();
    UpdateNavigationState();
}

void frmPlotChild::DrawEmptyMessage(
    const QString& mainText, const QString& subText, qint32 backColour)
{
    DrawingSurface& t = picGraph->surface();
    t.setBackColor(backColour);
    t.clear();
    picLegend->surface().clear();
    t.resetScale();
    const double base = std::min(t.width(), t.height());
    t.setFontBold(true);
    t.setFontSize(base / 375);
    t.setCurrentX((t.width() - t.textWidth(mainText)) / 2);
    t.setCurrentY(t.height() / 2.2);
    t.print(mainText);
    if (!subText.trimmed().isEmpty()) {
        const double top = t.height() / 2.1 + 2 * t.textHeight(mainText);
        t.setFontSize(base / 500);
        t.setCurrentX((t.width() - t.textWidth(subText)) / 2);
        t.setCurrentY(top);
        t.print(subText);
    }
    t.setFontBold(false);
}

void frmPlotChild::UpdateNavigationState()
{
    const int value = scrPos->value();
    const bool any = m_currentGraph != 0;
    const int previous = any ? find(MainPlot::PreviousGraph, MainPlot::ItemLevel, value) : 0;
    const int next = any ? find(MainPlot::NextGraph, MainPlot::ItemLevel, value) : 0;
    mnuBack->setEnabled(previous != 0 && previous != value);
    mnuForward->setEnabled(next != 0 && next != value);
    mnuNextMajor->setEnabled(mnuForward->isEnabled());
    mnuPreviousMajor->setEnabled(mnuBack->isEnabled());
    scrPos->setEnabled(any);
}

// ---- navigation ---------------------------------------------------------------

void frmPlotChild::ShowGraph(int graph)
{
    if (scrPos->value() != graph) {
        setScrollValue(graph);
        scrPos_Change(graph);
    } else {
        m_currentGraph = graph;
        Form_Paint();
    }
}

void frmPlotChild::stepTo(int target)
{
    m_userScroll = false;
    if (target != 0)
        ShowGraph(target);
    m_userScroll = true;
}

void frmPlotChild::mnuForward_Click()
{
    stepTo(find(MainPlot::NextGraph, MainPlot::ItemLevel, scrPos->value()));
}

void frmPlotChild::mnuBack_Click()
{
    stepTo(find(MainPlot::PreviousGraph, MainPlot::ItemLevel, scrPos->value()));
}

void frmPlotChild::mnuNextMajor_Click()
{
    int target = find(MainPlot::NextGraph, MainPlot::GroupLevel, scrPos->value());
    if (target == 0)
        target = find(MainPlot::NearestGraph, MainPlot::ItemLevel, scrPos->value());
    stepTo(target);
}

void frmPlotChild::mnuPreviousMajor_Click()
{
    int target = find(MainPlot::PreviousGraph, MainPlot::GroupLevel, scrPos->value());
    if (target == 0)
        target = find(MainPlot::NearestGraph, MainPlot::ItemLevel, scrPos->value());
    stepTo(target);
}

void frmPlotChild::scrPos_Action(int action)
{
    m_pendingAction = action;
}

void frmPlotChild::scrPos_Change(int value)
{
    if (!m_paintReady || m_scrollBusy)
        return;
    m_scrollBusy = true;
    m_ystageSet = 0;
    if (m_logYAxis == 1)
        m_graph.LogScale = true;
    else if (m_logYAxis == 0)
        m_graph.LogScale = false;

    using namespace MainPlot;
    int target = 0;
    if (m_userScroll) {
        m_userScroll = false;
        const int p = m_previousScrollValue;
        const bool f = failuresOnly();
        switch (m_pendingAction) {
        case QAbstractSlider::SliderPageStepAdd: // the trough: a group, or a significant graph
            target = f ? find(NextGraph, ItemLevel, p) : find(NextGraph, GroupLevel, p);
            break;
        case QAbstractSlider::SliderPageStepSub:
            target = f ? find(PreviousGraph, ItemLevel, p) : find(PreviousGraph, GroupLevel, p);
            break;
        case QAbstractSlider::SliderSingleStepAdd:
            target = find(NextGraph, ItemLevel, p);
            break;
        case QAbstractSlider::SliderSingleStepSub:
            target = find(PreviousGraph, ItemLevel, p);
            break;
        default:
            target = find(NearestGraph, ItemLevel, value);
            break;
        }
    } else {
        target = find(NearestGraph, ItemLevel, value);
    }
    m_pendingAction = 0;
    // No graph qualifies: the bar keeps a value within its range.
    if (target > 0)
        setScrollValue(target);
    m_userScroll = true;
    m_currentGraph = target;
    m_previousScrollValue = scrPos->value();
    if (target >= 1 && target <= m_graphCount) {
        PlotWindows::ShowScrollTip(*this,
            MainPlot::PositionText(m_index.majorCaption(target), m_index.minorCaption(target)));
    }
    Form_Paint();
    m_scrollBusy = false;
}

void frmPlotChild::scrPos_Scroll(int value)
{
    const int g = find(MainPlot::NearestGraph, MainPlot::ItemLevel, value);
    if (g > 0) {
        PlotWindows::ShowScrollTip(
            *this, MainPlot::PositionText(m_index.majorCaption(g), m_index.minorCaption(g)));
    }
    m_userScroll = false; // the release snaps to the nearest graph
}

// ---- modes and filter -----------------------------------------------------------

void frmPlotChild::scaling(int mode)
{
    static const char* const words[] = {"Linear", "Logarithmic", "Auto"};
    m_logYAxis = mode;
    INISettings::SaveINISetting(
        QStringLiteral("Plots"), QStringLiteral("YScaling"), QString::fromLatin1(words[mode]));
    MainPlot::ApplyPlotOptions(m_logYAxis, m_offYAxis, 1, 1);
}

void frmPlotChild::offset(int mode)
{
    static const char* const words[] = {"Fixed", "Floating", "Auto"};
    m_offYAxis = mode;
    INISettings::SaveINISetting(
        QStringLiteral("Plots"), QStringLiteral("YOffset"), QString::fromLatin1(words[mode]));
    MainPlot::ApplyPlotOptions(m_logYAxis, m_offYAxis, 1, 1);
}

void frmPlotChild::mnuLinear_Click()
{
    scaling(0);
}
void frmPlotChild::mnuLogarithmic_Click()
{
    scaling(1);
}
void frmPlotChild::mnuAutoScale_Click()
{
    scaling(2);
}
void frmPlotChild::mnuOffFixed_Click()
{
    offset(0);
}
void frmPlotChild::mnuOffFloat_Click()
{
    offset(1);
}
void frmPlotChild::mnuOffAuto_Click()
{
    offset(2);
}

void frmPlotChild::mnuCheckFailures_Click()
{
    const bool on = !failuresOnly();
    setFailuresOnly(on);
    INISettings::SaveINISetting(QStringLiteral("Plots"), QStringLiteral("Show"),
        on ? QStringLiteral("Failures") : QStringLiteral("All"));
    MainPlot::ApplyPlotOptions(-1, -1, on ? -1 : 0, 1);
}

// ---- menus shared with the main window -----------------------------------------

void frmPlotChild::RunAnalysisFromWindow(RunKind kind)
{
    const bool mine = kind == m_runKind;
    if (mine) {
        m_running = true;
        // The run replaces the file the unfinished index is being made of.
        stopIndexing();
    }
    // A run of the other kind may close this window: nothing of it is used
    // after the run unless it is still there.
    const QPointer<frmPlotChild> self(this);
    if (m_main)
        m_main->runCommand(kind == RunKind::Inter ? Command::RunInter : Command::RunIntra);
    if (!self)
        return;
    m_running = false;
    if (!mine)
        return;
    // A run that did not refresh the window (declined, or failed) leaves it on the first
    // graphs of a walk it stopped: the window starts again on the file as it is now.
    if (m_indexPartial)
        Refresh_Plot();
    else
        Form_Paint();
}

void frmPlotChild::mnuGoto_Click()
{
    if (!MainPlot::ResourcesAvailable()) {
        MainPlot::ShowResourcesMessage();
        return;
    }
    const int chosen
        = frmGotoGraph::ShowGotoGraph(m_index, m_sortOrder, failuresOnly(), m_currentGraph, this);
    if (chosen > 0) {
        const int g = MainPlot::FindGraph(
            MainPlot::NearestGraph, MainPlot::ItemLevel, false, chosen, m_index);
        // A graph the filter would hide: the filter goes off in every window.
        if (g >= 1 && g <= m_graphCount && m_index.status(g) == 0) {
            setFailuresOnly(false);
            showFilterPane();
            INISettings::SaveINISetting(
                QStringLiteral("Plots"), QStringLiteral("Show"), QStringLiteral("All"));
            MainPlot::ApplyPlotOptions(m_logYAxis, m_offYAxis, 0, 1);
        }
        if (g != 0) {
            m_userScroll = false;
            ShowGraph(g);
            m_userScroll = true;
        }
    }
}

void frmPlotChild::mnuColours_Click()
{
    frmSetColours::ShowSetColours(this);
}

// ---- mouse -------------------------------------------------------------------------

// A press in a window that is not the active child only brings it forward.
// The area makes the window active as the press gives it the focus, before the
// press reaches the pictures: the activation notes that a press made it, and
// that press is then spent.
bool frmPlotChild::activatedFirst()
{
    if (m_activatingPress) {
        m_activatingPress = false;
        return false;
    }
    auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget());
    QMdiArea* area = frame ? frame->mdiArea() : nullptr;
    if (!area || area->activeSubWindow() == frame)
        return true;
    area->setActiveSubWindow(frame);
    return false;
}

bool frmPlotChild::event(QEvent* event)
{
    if (event->type() == QEvent::ParentChange)
        if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget()))
            connect(frame, &QMdiSubWindow::windowStateChanged, this,
                &frmPlotChild::frameStateChanged, Qt::UniqueConnection);
    return QWidget::event(event);
}

void frmPlotChild::frameStateChanged(Qt::WindowStates before, Qt::WindowStates now)
{
    if ((before & Qt::WindowActive) || !(now & Qt::WindowActive)
        || QGuiApplication::mouseButtons() == Qt::NoButton)
        return;
    // The press on its way; a press elsewhere (the title bar) is over once
    // the events queued meanwhile have run.
    m_activatingPress = true;
    QTimer::singleShot(0, this, [this] { m_activatingPress = false; });
}

void frmPlotChild::picGraph_MouseDown(Qt::MouseButton button, QPointF at)
{
    if (!activatedFirst() || m_running)
        return;
    // A press on the pixel an axis is drawn through is a press on that axis.
    const DrawingSurface& surface = picGraph->surface();
    QPointF p = surface.fromDevice(at.x(), at.y());
    if (std::fabs(p.x()) <= std::fabs(surface.unitsPerPixelX()) / 2)
        p.setX(0);
    if (std::fabs(p.y()) <= std::fabs(surface.unitsPerPixelY()) / 2)
        p.setY(0);
    switch (GraphClicks::RegionOf(p.x(), p.y())) {
    case GraphClicks::PressRegion::GraphArea: {
        if (button != Qt::LeftButton && button != Qt::RightButton)
            return;
        m_userScroll = false;
        const int g
            = find(button == Qt::RightButton ? MainPlot::NextGraph : MainPlot::PreviousGraph,
                MainPlot::ItemLevel, scrPos->value());
        if (g != 0)
            ShowGraph(g);
        m_userScroll = true;
        return;
    }
    case GraphClicks::PressRegion::BelowTimeAxis:
        return;
    case GraphClicks::PressRegion::ValueAxisStrip: {
        // With no graph shown there is no axis to change (and no record to read).
        if (m_currentGraph == 0)
            return;
        const GraphClicks::ValueAxis next
            = GraphClicks::NextValueAxis({m_graph.LogScale, m_graph.FloatingAxis, m_ystageSet});
        m_graph.LogScale = next.log;
        m_graph.FloatingAxis = next.floating;
        m_ystageSet = next.stage;
        // The stage set, the paint reads the graph without the automatic
        // logarithm and draws it on the axis of its stage.
        Form_Paint();
        return;
    }
    }
}

void frmPlotChild::Legend_Click(
    Qt::MouseButton button, QPointF at, double leftBound, double rightBound)
{
    if (button != Qt::LeftButton)
        return;
    DrawingSurface& legend = picLegend->surface();
    const QPointF p = legend.fromDevice(at.x(), at.y());
    GraphColourTable& colours = MainPlot::GraphColours();
    if (p.x() > leftBound && p.x() < rightBound) {
        const GraphKind kind = GraphKindOf(m_graph.PlotFile);
        // A window that shows no graph has no legend to hit.
        if (m_currentGraph != 0) {
            const double top = legend.scaleTop(), height = legend.scaleHeight();
            const int n = m_legendRows;
            GraphClicks::LegendLayout layout;
            layout.kind = kind;
            layout.rows = n;
            layout.textHeight = legend.textHeight(QStringLiteral("B"));
            layout.rowOverflow = RenderGraph::LegendRowHeight(legend, float(n));
            layout.percentile = !m_graph.PercentileText.isEmpty();
            layout.centreOf = [top, height, n](double i) {
                return double(
                    RenderGraph::SlotCenter(float(top), float(height), float(i), float(n)));
            };
            if (const std::optional<GraphClicks::LegendHit> hit
                = GraphClicks::LegendEntryAt(layout, p.y())) {
                m_layerOrder = GraphClicks::LayerOrderAfter(m_layerOrder, hit->column);
                MainPlot::PickColour(colours[hit->slot]);
                Form_Paint();
            }
        }
        // An inter-drug graph always goes back to the first order.
        if (kind == GraphKind::Inter)
            m_layerOrder = 1;
    }
    plotbase::SavePlotColours(colours, QString());
    MainPlot::ApplyPlotOptions(-1, -1, 1, 1);
}

// ---- printing keys ---------------------------------------------------------------

frmPlotChild::PrintCommands& frmPlotChild::printCommands()
{
    static PrintCommands commands;
    return commands;
}

void frmPlotChild::setPrintCommands(PrintCommands commands)
{
    printCommands() = std::move(commands);
}

void frmPlotChild::mnuPrint_Click()
{
    // The program stays open until the print and its dialogs are done.
    const CloseHold printing;
    emit printRequested();
    if (showsAnotherStudy(QDir(ProgramState::Current().userDataFolder).filePath(m_graphFile)))
        return;
    if (printCommands().print)
        printCommands().print(*this);
}

void frmPlotChild::mnuPrintCurrent_Click()
{
    const CloseHold printing;
    emit printCurrentRequested();
    if (showsAnotherStudy(QDir(ProgramState::Current().userDataFolder).filePath(m_graphFile)))
        return;
    if (printCommands().printCurrent)
        printCommands().printCurrent(*this);
}

bool frmPlotChild::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == picGraph || watched == picLegend)
        && event->type() == QEvent::MouseButtonPress) {
        const auto* press = static_cast<QMouseEvent*>(event);
        if (watched == picGraph) {
            picGraph_MouseDown(press->button(), press->position());
        } else if (activatedFirst()) {
            const double width = picLegend->surface().scaleWidth();
            Legend_Click(press->button(), press->position(), 0.07 * width, 0.93 * width);
        }
        return true;
    }
    // A scroll bar's controls run backwards for the arrow keys (Right steps
    // back), as a scroll bar turns them for the wheel: Right steps forward.
    if (watched == scrPos && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() == Qt::NoModifier
            && (key->key() == Qt::Key_Left || key->key() == Qt::Key_Right)) {
            const bool forward = (key->key() == Qt::Key_Right) != isRightToLeft();
            scrPos->triggerAction(forward ? QAbstractSlider::SliderSingleStepAdd
                                          : QAbstractSlider::SliderSingleStepSub);
            return true;
        }
    }
    if ((watched == sbrStatus || watched == statusPane)
        && event->type() == QEvent::MouseButtonPress) {
        if (activatedFirst())
            mnuCheckFailures_Click();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// ---- layout ------------------------------------------------------------------------

void frmPlotChild::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Form_Resize();
}

void frmPlotChild::Form_Resize()
{
    const double tx = Twips::perPixelX(), ty = Twips::perPixelY();
    QWidget* outer
        = parentWidget() && qobject_cast<QMdiSubWindow*>(parentWidget()) ? parentWidget() : this;
    const double outerWidth = outer->width() * tx;
    const double outerHeight = outer->height() * ty;
    const double margin = StripHeight / 5;

    if (outerWidth >= MinimumWidth - tx && outerHeight >= MinimumHeight - ty) {
        const double clientWidth = width() * tx;
        const double legendWidth = LegendShare * outerWidth;
        const double pictureHeight = (height() + 1) * ty - StripHeight - margin;
        picLegend->setGeometry(Twips::toPixels(margin, 0, legendWidth, pictureHeight));
        const double graphLeft = legendWidth + margin + margin;
        picGraph->setGeometry(Twips::toPixels(
            graphLeft, 0, clientWidth - legendWidth - 3 * margin - 1, pictureHeight));
        lblTitle->setGeometry(0, Twips::toPixelsY(45), width(), Twips::toPixelsY(290));
        const int strip = Twips::toPixelsY(StripHeight);
        picScroll->setGeometry(0, height() - strip, width(), strip);
        picScroll_Resize();
        Form_Paint();
        return;
    }
    const Qt::WindowStates state = outer->windowState();
    if (state & (Qt::WindowMinimized | Qt::WindowMaximized))
        return;
    // One dimension at a time: a window too narrow but tall enough keeps its height.
    if (outerWidth < MinimumWidth)
        outer->resize(int(std::ceil(MinimumWidth / tx)), outer->height());
    if (outer->height() * ty < MinimumHeight)
        outer->resize(outer->width(), int(std::ceil(MinimumHeight / ty)));
}

void frmPlotChild::picScroll_Resize()
{
    const double tx = Twips::perPixelX();
    QWidget* outer
        = parentWidget() && qobject_cast<QMdiSubWindow*>(parentWidget()) ? parentWidget() : this;
    const int strip = picScroll->height();
    const int statusLeft = Twips::toPixelsX(StatusLeft);
    const int statusWidth = Twips::toPixelsX(LegendShare * outer->width() * tx);
    sbrStatus->setGeometry(statusLeft, 0, statusWidth, strip);
    showFilterPane();
    const int left = statusLeft + statusWidth;
    if (picScroll->width() > left)
        scrPos->setGeometry(left, 0, width() - left, strip + 1);
    scrPos->setVisible(true);
    if (scrPos->value() > scrPos->maximum()) {
        m_userScroll = false;
        setScrollValue(scrPos->maximum());
        m_userScroll = true;
    }
}

// ---- closing -------------------------------------------------------------------------

void frmPlotChild::closeEvent(QCloseEvent* event)
{
    Form_Unload();
    QWidget::closeEvent(event);
}

void frmPlotChild::Form_Unload()
{
    Balloon::Unload();
    QWidget* outer
        = parentWidget() && qobject_cast<QMdiSubWindow*>(parentWidget()) ? parentWidget() : this;
    if (!(outer->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized))) {
        const QRect r = outer->geometry();
        const double tx = Twips::perPixelX(), ty = Twips::perPixelY();
        INISettings::SaveINISetting(QStringLiteral("Plots"), QStringLiteral("Position"),
            QStringLiteral("%1,%2,%3,%4")
                .arg(r.x() * tx)
                .arg(r.y() * ty)
                .arg(r.width() * tx)
                .arg(r.height() * ty));
    }
    plotbase::SavePlotColours(MainPlot::GraphColours(), QString());
    MainPlot::UnregisterPlotWindow(this);
}
