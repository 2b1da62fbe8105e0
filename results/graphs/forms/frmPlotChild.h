// frmPlotChild: the result-graph window. It shows the graphs of one graph file
// (inter.plt or intra.plt in the working folder) one at a time, with the legend
// beside the graph, a scroll bar and a status bar below, and a Display menu
// with the significant-only filter, the value-axis scaling and offset modes and
// the steps between graphs. Graph numbers run from 1; 0 means no graph
// qualifies, and the window then shows its empty state.
//
// The window keeps only the file's index: every paint reads the shown graph
// from the file again. A file that has gone, cannot be read or is malformed
// gives the empty state and one message naming the file and the reason (not
// one per paint); a file that has gone or is no longer the one indexed also
// takes its graphs out of the scroll bar and the Go To list.
//
// A large graph file with no index file that fits it (results of a version that made
// none, or an index removed) opens at once on the graphs its first records hold; the
// whole index is made on a thread of its own and written beside the file, and the window
// takes it when it is done. An index is only ever the file's it was made from: a run
// started from the window stops the unfinished one before it replaces the file, and one
// whose file was replaced while it was made is neither written nor taken (the window
// starts again on the file as it is).
#pragma once

#include "app/HelpTopic.h"
#include "app/RunKind.h"

#include "app/forms/MdiChildMenus.h"
#include "results/graphs/GraphIndex.h"
#include "results/graphs/GraphRecord.h"

#include <QHash>
#include <QWidget>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class GraphPicture;
class frmMain;
class QAction;
class QLabel;
class QMenu;
class QScrollBar;
class QStatusBar;
class QThread;

class frmPlotChild : public QWidget, public MdiChildMenus {
    Q_OBJECT
    // Read by the analysis run, which keeps the window that started it open.
    Q_PROPERTY(bool boolRunning READ boolRunning WRITE setBoolRunning)
public:
    // The help topic F1 opens from anywhere in the window: the page on the graphs.
    static constexpr HelpTopic HelpContextID = HelpTopic::GraphWindow;

    // Loads the window on graphFile ("inter.plt", "intra.plt") of the working
    // folder. The window's menus repeat the main window's and reach its
    // handlers (none when main is null).
    // kind: the run whose graphs the file holds.
    frmPlotChild(frmMain* main, RunKind kind, const QString& graphFile, QWidget* parent = nullptr);
    ~frmPlotChild() override;

    [[nodiscard]] QList<QMenu*> childMenus() const override;
    // A menu item by its control name ("mnuGoto"), or nullptr.
    [[nodiscard]] QAction* menuItem(const QString& name) const;
    // The size a new window opens at (the main window's area may bound it).
    [[nodiscard]] QSize sizeHint() const override;

    // Set while an analysis run started from this window is in progress: the
    // window neither paints nor moves, and the run does not close it.
    [[nodiscard]] bool boolRunning() const { return m_running; }
    void setBoolRunning(bool running) { m_running = running; }

    [[nodiscard]] int LogYAxis() const { return m_logYAxis; }
    void setLogYAxis(int mode) { m_logYAxis = mode; }
    [[nodiscard]] int OffYAxis() const { return m_offYAxis; }
    void setOffYAxis(int mode) { m_offYAxis = mode; }
    void setThisPlotLog(bool on) { m_graph.LogScale = on; }
    void setThisPlotFloat(bool on) { m_graph.FloatingAxis = on; }
    [[nodiscard]] int YstageSet() const { return m_ystageSet; }
    void setYstageSet(int stage) { m_ystageSet = stage; }
    [[nodiscard]] bool failuresOnly() const;
    void setFailuresOnly(bool on);

    // Re-reads the file's stamp and index and goes to the first graph that
    // qualifies.
    void Refresh_Plot();
    // Graph files of this size or more with no index file beside them open on their
    // first graphs while the index is made behind; smaller ones are walked at once.
    static void SetIndexBehindFrom(qint64 bytes);
    // Called on the indexing thread once its walk has begun (the file open, its first
    // record walked), with the flag that tells the thread to stop: tests hold it there.
    static void SetIndexingHook(std::function<void(const std::atomic<bool>& stop)> hook);
    // The whole index is being made behind the window.
    [[nodiscard]] bool indexing() const { return m_indexThread != nullptr; }
    // Chooses the graph to show, reads and draws it (or the empty state).
    void Form_Paint();
    // Lays out the pictures and the bottom strip; keeps the minimum size.
    void Form_Resize();
    // The window became the active child: it names the shared sort order and
    // shows its nearest qualifying graph.
    void Form_Activate();

    // The print commands of every graph window (File > Page Layout, Print,
    // Print Current Graph and Ctrl+P, Ctrl+Shift+P); without them the items
    // are disabled and the keys only signal. Set before windows are made.
    struct PrintCommands {
        std::function<void(frmPlotChild&)> pageLayout;
        std::function<void(frmPlotChild&)> print;
        std::function<void(frmPlotChild&)> printCurrent;
    };
    static void setPrintCommands(PrintCommands commands);

    [[nodiscard]] QString graphFile() const { return m_graphFile; }
    // The sort order of the graph file's result stamp (0 adverse-event major).
    [[nodiscard]] int resultSortOrder() const { return m_sortOrder; }
    [[nodiscard]] int currentGraph() const { return m_currentGraph; }
    [[nodiscard]] int graphCount() const { return m_graphCount; }
    [[nodiscard]] const GraphIndex& graphIndex() const { return m_index; }
    [[nodiscard]] const GraphRecord& graphRecord() const { return m_graph; }
    [[nodiscard]] QScrollBar* scrollBar() const { return scrPos; }
    [[nodiscard]] QWidget* scrollStrip() const { return picScroll; }
    [[nodiscard]] QStatusBar* statusBar() const { return sbrStatus; }
    // The current graph's layer order (legend clicks change it).
    [[nodiscard]] int layerOrder() const { return m_layerOrder; }
    void setLayerOrder(int order) { m_layerOrder = order; }

    // The Display menu's items, by name.
    QAction* mnuCheckFailures = nullptr;
    QAction* mnuLinear = nullptr;
    QAction* mnuLogarithmic = nullptr;
    QAction* mnuAutoScale = nullptr;
    QAction* mnuOffFixed = nullptr;
    QAction* mnuOffFloat = nullptr;
    QAction* mnuOffAuto = nullptr;
    QAction* mnuForward = nullptr;
    QAction* mnuBack = nullptr;
    QAction* mnuNextMajor = nullptr;
    QAction* mnuPreviousMajor = nullptr;
    QAction* mnuGoto = nullptr;
    QAction* mnuColours = nullptr;

    // Called when the first status pane's text must follow the filter.
    void showFilterPane();

signals:
    // Ctrl+P and Ctrl+Shift+P: the print dialog and the current graph's print.
    void printRequested();
    void printCurrentRequested();

public slots:
    void mnuLinear_Click();
    void mnuLogarithmic_Click();
    void mnuAutoScale_Click();
    void mnuOffFixed_Click();
    void mnuOffFloat_Click();
    void mnuOffAuto_Click();
    void mnuCheckFailures_Click();
    void mnuForward_Click();
    void mnuBack_Click();
    void mnuNextMajor_Click();
    void mnuPreviousMajor_Click();
    void mnuPrint_Click();
    void mnuPrintCurrent_Click();
    void mnuGoto_Click();
    void mnuColours_Click();
    // A press on the graph picture at a point of the picture (pixels): steps
    // back (left button) or forward (right) in the graph area, moves the value
    // axis on in the value-axis strip, nothing below the time axis. A press in
    // a window that is not the active child only activates it.
    void picGraph_MouseDown(Qt::MouseButton button, QPointF at);
    // A left click on the legend picture inside the band between leftBound
    // and rightBound (legend units): the hit entry's colour through the colour
    // dialog and its layer on top; any left click then saves the colours and
    // redraws every graph window.
    void Legend_Click(Qt::MouseButton button, QPointF at, double leftBound, double rightBound);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    [[nodiscard]] bool event(QEvent* event) override;
    [[nodiscard]] bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void scrPos_Change(int value);
    void scrPos_Scroll(int value);
    void scrPos_Action(int action);
    // The window's frame in the area became active: by a mouse press on its
    // way to the window (see activatedFirst), or otherwise.
    void frameStateChanged(Qt::WindowStates before, Qt::WindowStates now);

private:
    static PrintCommands& printCommands();
    void buildMenus();
    [[nodiscard]] bool activatedFirst();
    // Runs an analysis through the main window. A run of this window's own
    // kind marks it busy, so the run keeps and refreshes it; a run of the other
    // kind may close it.
    void RunAnalysisFromWindow(RunKind kind);
    void Form_Load();
    void Form_Unload();
    void picScroll_Resize();
    void ShowGraph(int graph);
    void UpdateNavigationState();
    void DrawEmptyMessage(const QString& mainText, const QString& subText, qint32 backColour);
    void setScrollValue(int value); // the program's own move: never a step
    void stepTo(int target);
    void scaling(int mode);
    void offset(int mode);
    void reportFailure(
        const QString& text, const QString& title = QStringLiteral("Graphs Not Available"));
    void tellIndexRefusal(const QString& path);
    // True when the graph file now holds another study's results (a run of a
    // study in the same folder replaced it): the window drops its index, says
    // so once and shows no graph, never the other study's under this caption.
    [[nodiscard]] bool showsAnotherStudy(const QString& path);
    void reportFailure(const GraphFileError& error);
    // Lets go of the index of a file that is no longer the one indexed (gone,
    // replaced, or another study's): no graph of it stays in the scroll bar or
    // the Go To list.
    void forgetGraphs();
    [[nodiscard]] int find(int direction, int level, int current) const;
    void startIndexing(const QString& path);
    void stopIndexing();
    // Waits for the indexing thread and lets go of it and its job.
    void endIndexing();

    // The index made on the indexing thread.
    struct IndexJob {
        std::atomic<bool> stop {false}; // the window no longer wants it
        GraphIndex index;
        int count = 0;
        std::optional<GraphFileError> error;
        bool fits = false; // the file is still the one walked
    };
    void indexBuilt(const std::shared_ptr<IndexJob>& job);

    frmMain* m_main = nullptr;        // the main window, not owned
    RunKind m_runKind;                // the run whose graphs the window shows
    QList<QMenu*> m_menus;            // menu-bar menus, in order
    QHash<QString, QAction*> m_items; // menu items by control name
    QLabel* lblTitle = nullptr;
    GraphPicture* picGraph = nullptr;
    GraphPicture* picLegend = nullptr;
    QWidget* picScroll = nullptr;
    QScrollBar* scrPos = nullptr;
    QStatusBar* sbrStatus = nullptr;
    QLabel* statusPane = nullptr;

    bool m_running = false;
    GraphRecord m_graph; // the graph on display
    GraphIndex m_index;  // one row per graph of the file
    int m_graphCount = 0;
    QString m_graphFile;    // bare file name
    int m_currentGraph = 0; // 1 .. count, 0 none
    int m_layerOrder = 0;
    bool m_userScroll = false;     // the next scroll-bar change is the user's
    int m_previousScrollValue = 0; // the bar's value after the last handled change
    bool m_scrollBusy = false;     // the scroll handler is running
    bool m_paintReady = false;     // loading has finished
    int m_pendingAction = 0;       // the scroll bar's last step kind
    int m_logYAxis = 0;            // 0 linear, 1 logarithmic, 2 auto
    int m_offYAxis = 0;            // 0 fixed, 1 floating, 2 auto
    int m_ystageSet = 0;           // per-graph override: 0 none, 1 log, 2 float, 3 fixed
    int m_legendRows = 13;
    int m_sortOrder = 0;
    QString m_reportedFailure;  // the last failure shown, so it is shown once
    QString m_toldIndexRefusal; // what stands in the index's place, told once
    QString m_unreadable;       // why the file or the graph could not be read, drawn instead
    bool m_activeOnce = false;
    bool m_activatingPress = false;       // a mouse press is making the window active
    bool m_indexPartial = false;          // m_index holds the file's first graphs only
    std::shared_ptr<IndexJob> m_indexJob; // the index being made behind, if any
    QThread* m_indexThread = nullptr;     // the thread making it, owned
};
