// Tests of the result-graph window on small graph files: loading from the
// settings, the empty state, stepping by menu and scroll bar with and without
// the significant-only filter, modes carried to every graph window, the
// status-bar toggle, the scroll tip, a file that goes away or is cut short, the
// print keys and the minimum size.
#include "GraphFixture.h"
#include "NotAFile.h"
#include "TestEnvironment.h"
#include "WorkFolder.h"
#include "app/INISettings.h"
#include "app/ProgramState.h"
#include "app/ResultOwner.h"
#include "app/forms/Balloon.h"
#include "app/forms/frmBalloon.h"
#include "platform/RecordingSurface.h"
#include "platform/ScriptedPrompts.h"
#include "results/graphs/GotoGraphModel.h"
#include "results/graphs/GraphColours.h"
#include "results/graphs/GraphDrawing.h"
#include "results/graphs/GraphIndexFile.h"
#include "results/graphs/forms/GraphPicture.h"
#include "results/graphs/forms/PlotWindows.h"
#include "results/graphs/forms/frmGotoGraph.h"
#include "results/graphs/forms/frmPlotChild.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScrollBar>
#include <QSemaphore>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <atomic>
#include <memory>

namespace {

// Graphs: group letter and status per graph ("A0", "B1", ...); adverse event
// "AE <letter>", drug "D&<n>": an ampersand that must show as itself.
QStringList graphFile(const QStringList& graphs)
{
    return GraphFixture::letteredGraphs(graphs, QStringLiteral("FOR DRUG D&"));
}

QColor pixel(frmPlotChild& w)
{
    return w.findChild<GraphPicture*>(QStringLiteral("picGraph"))
        ->surface()
        .image()
        .pixelColor(2, 2);
}

// The pixel of a point of the graph's own coordinates.
QPoint graphPoint(frmPlotChild& w, double x, double y)
{
    return w.findChild<GraphPicture*>(QStringLiteral("picGraph"))
        ->surface()
        .toDevice(x, y)
        .toPoint();
}

// The pixel just inside the caption line of legend row i of n, at a share of
// the legend's width.
QPoint legendPoint(frmPlotChild& w, double row, double share, double lines = 0.5)
{
    DrawingSurface& s = w.findChild<GraphPicture*>(QStringLiteral("picLegend"))->surface();
    const double n = 13;
    const double centre = s.scaleTop() + s.scaleHeight() * (row - 0.5) / n;
    return s
        .toDevice(s.scaleLeft() + share * s.scaleWidth(),
            centre + lines * s.textHeight(QStringLiteral("B")))
        .toPoint();
}

QStringList negativeGraph()
{
    GraphFixture::Record r;
    r.mainPoints = {GraphFixture::point(2019.2, -0.3, 1), GraphFixture::point(2019.6, 0.4, 1)};
    r.secondPoints = {GraphFixture::point(2019.2, 0, 1), GraphFixture::point(2019.6, 0, 1)};
    return r.lines();
}

// Rash with Quelbix as the intra-drug engine writes it: rates of 7.8, 9.5 and 11.4 per 1000
// under a limit of 15.3, on an axis labelled 20 to 0, over a second layer of zeros (which
// draws nothing); `zeroRate` puts a rate of 0 between them.
QStringList rashQuelbix(bool zeroRate)
{
    GraphFixture::Record r;
    r.title1 = QStringLiteral("Rash");
    r.title2 = QStringLiteral("FOR DRUG Quelbix");
    r.valueLabels.clear();
    for (int i = 0; i <= 10; ++i)
        r.valueLabels << QStringLiteral("%1.  ").arg(20 - 2 * i, 8);
    QList<double> rates {7.8, 9.5, 11.4};
    if (zeroRate)
        rates.insert(1, 0);
    for (qsizetype i = 0; i < rates.size(); ++i) {
        r.mainPoints << GraphFixture::point(2019.1 + 0.2 * double(i), rates[i] / 20, 1);
        r.secondPoints << GraphFixture::point(2019.1 + 0.2 * double(i), 0, 1);
    }
    r.limitLines = {GraphFixture::limit(2019, 15.3 / 20), GraphFixture::limit(2019.9, 15.3 / 20),
        GraphFixture::limit(2019.05, 1), GraphFixture::limit(2019.9, 1)};
    return r.lines();
}

// A count of 1e22 in 200 at risk: rates of 4.5e22 and 5e22 per 1000 under a limit of 4e22,
// on the axis the engines write for it, 5e22 down to 0.
QStringList hugeRates()
{
    GraphFixture::Record r;
    r.valueLabels.clear();
    for (int k = 10; k >= 1; --k)
        r.valueLabels << QString::number(5 * k) + QString(21, QLatin1Char('0'));
    r.valueLabels << QStringLiteral("        0.");
    for (const double rate : {4.5, 5.0}) {
        r.mainPoints << GraphFixture::point(2019.1 + rate / 10, rate / 5, 1);
        r.secondPoints << GraphFixture::point(2019.1 + rate / 10, 0, 1);
    }
    r.limitLines = {GraphFixture::limit(2019, 0.8), GraphFixture::limit(2019.9, 0.8),
        GraphFixture::limit(2019.05, 1), GraphFixture::limit(2019.9, 1)};
    return r.lines();
}

QColor slotColour(int slot)
{
    return Surface::toQColor(MainPlot::GraphColours()[slot]);
}

} // namespace

class tst_frmPlotChild : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void settingsAtLoad_data();
    void settingsAtLoad();
    void emptyState_data();
    void emptyState();
    void menuSteps_data();
    void menuSteps();
    void opensBeforeItsIndexIsMade_data();
    void opensBeforeItsIndexIsMade();
    void scrollSteps_data();
    void scrollSteps();
    void modesReachEveryWindow();
    void statusBarTogglesFilter();
    void vanishedFileShowsOneMessage();
    void indexThatIsNoFile_data();
    void indexThatIsNoFile();
    void fileCutWhileShownIsToldAsCutShort_data();
    void fileCutWhileShownIsToldAsCutShort();
    void anotherStudysGraphsAreNotShown();
    void damagedFileIsNoFinding_data();
    void damagedFileIsNoFinding();
    void printKeys();
    void minimumSize();
    void opensAtItsOwnSize();
    void pressRegions_data();
    void pressRegions();
    void valueAxisCycles_data();
    void valueAxisCycles();
    void offsetFitsTheValuesDrawn_data();
    void offsetFitsTheValuesDrawn();
    void largeRatesHaveRoundLabels_data();
    void largeRatesHaveRoundLabels();
    void pressWithoutGraphOrInactive();
    void legendClicks_data();
    void legendClicks();
    void legendColourReachesEveryWindow();

private:
    std::unique_ptr<frmPlotChild> open(const QString& file, const QStringList& graphs);
    // The window of a graph file written in the work folder, shown.
    std::unique_ptr<frmPlotChild> openWritten(const QString& file);
    WorkFolder work;
    ScriptedPrompts* prompts = nullptr;
    std::unique_ptr<QWidget> host; // holds the windows, so resizes are immediate
};

void tst_frmPlotChild::initTestCase()
{
    TestEnvironment::init();
}

void tst_frmPlotChild::init()
{
    QVERIFY(work.reset());
    ProgramState::Current().userDataFolder = work.folder();
    prompts = new ScriptedPrompts();
    host = std::make_unique<QWidget>();
    host->resize(1200, 800);
    host->show();
    for (const char* key : {"Show", "YScaling", "YOffset"})
        INISettings::SaveINISetting(QStringLiteral("Plots"), QString::fromLatin1(key), QString());
}

void tst_frmPlotChild::cleanup()
{
    host.reset();
    delete prompts;
    prompts = nullptr;
    Balloon::Unload();
    QVERIFY(MainPlot::OpenPlotWindows().isEmpty());
}

std::unique_ptr<frmPlotChild> tst_frmPlotChild::open(const QString& file, const QStringList& graphs)
{
    if (!GraphFixture::write(work.file(file), graphFile(graphs)))
        return nullptr;
    return openWritten(file);
}

std::unique_ptr<frmPlotChild> tst_frmPlotChild::openWritten(const QString& file)
{
    auto w = std::make_unique<frmPlotChild>(nullptr, RunKind::Intra, file, host.get());
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->resize(800, 500);
    w->show();
    return w;
}

void tst_frmPlotChild::settingsAtLoad_data()
{
    QTest::addColumn<QString>("show");
    QTest::addColumn<QString>("scaling");
    QTest::addColumn<QString>("offset");
    QTest::addColumn<bool>("failures");
    QTest::addColumn<int>("logMode");
    QTest::addColumn<int>("offMode");
    QTest::newRow("defaults") << ""
                              << ""
                              << "" << false << 0 << 0;
    QTest::newRow("any case") << "failures"
                              << "auto"
                              << "FLOATING" << true << 2 << 1;
    QTest::newRow("exact words") << "Failures"
                                 << "Logarithmic"
                                 << "Auto" << true << 1 << 2;
    QTest::newRow("other words") << "Significant"
                                 << "Log"
                                 << "Float" << false << 0 << 0;
}

void tst_frmPlotChild::settingsAtLoad()
{
    QFETCH(QString, show);
    QFETCH(QString, scaling);
    QFETCH(QString, offset);
    QFETCH(bool, failures);
    QFETCH(int, logMode);
    QFETCH(int, offMode);
    if (!show.isEmpty())
        INISettings::SaveINISetting("Plots", "Show", show);
    if (!scaling.isEmpty())
        INISettings::SaveINISetting("Plots", "YScaling", scaling);
    if (!offset.isEmpty())
        INISettings::SaveINISetting("Plots", "YOffset", offset);
    auto w = open("intra.plt", {"A1", "A0"});
    QCOMPARE(w->failuresOnly(), failures);
    QCOMPARE(w->LogYAxis(), logMode);
    QCOMPARE(w->OffYAxis(), offMode);
    QAction* scalingItems[] = {w->mnuLinear, w->mnuLogarithmic, w->mnuAutoScale};
    QAction* offsetItems[] = {w->mnuOffFixed, w->mnuOffFloat, w->mnuOffAuto};
    QVERIFY(scalingItems[logMode]->isChecked());
    QVERIFY(offsetItems[offMode]->isChecked());
    QCOMPARE(w->currentGraph(), 1);
    QCOMPARE(w->statusBar()->findChild<QLabel*>("pane1")->text().startsWith("All"), !failures);
}

void tst_frmPlotChild::emptyState_data()
{
    QTest::addColumn<QStringList>("graphs");
    QTest::addColumn<bool>("failures");
    QTest::addColumn<int>("backgroundSlot");
    QTest::newRow("no graphs") << QStringList {} << false << 0;
    QTest::newRow("filter on, none significant") << QStringList {"A0", "B2"} << true << 1;
}

void tst_frmPlotChild::emptyState()
{
    QFETCH(QStringList, graphs);
    QFETCH(bool, failures);
    QFETCH(int, backgroundSlot);
    if (failures)
        INISettings::SaveINISetting("Plots", "Show", "Failures");
    auto w = open("intra.plt", graphs);
    QCOMPARE(w->currentGraph(), 0);
    QCOMPARE(pixel(*w), slotColour(backgroundSlot));
    for (QAction* a : {w->mnuForward, w->mnuBack, w->mnuNextMajor, w->mnuPreviousMajor})
        QVERIFY(!a->isEnabled());
    QVERIFY(!w->scrollBar()->isEnabled());
    QVERIFY(w->scrollBar()->value() >= w->scrollBar()->minimum());
    QVERIFY(prompts->shown.isEmpty());
}

void tst_frmPlotChild::menuSteps_data()
{
    QTest::addColumn<bool>("failures");
    QTest::addColumn<QString>("steps"); // F forward, B back, N next group, P previous group
    QTest::addColumn<QList<int>>("graphs");
    // Groups A = 1..3, B = 4..6; significant 2 and 5.
    QTest::newRow("items") << false << "FFBB" << QList<int> {2, 3, 2, 1};
    QTest::newRow("groups") << false << "NNPP" << QList<int> {4, 6, 4, 1};
    QTest::newRow("significant items") << true << "FFB" << QList<int> {5, 5, 2};
    QTest::newRow("significant groups") << true << "NP" << QList<int> {5, 2};
}

void tst_frmPlotChild::menuSteps()
{
    QFETCH(bool, failures);
    QFETCH(QString, steps);
    QFETCH(QList<int>, graphs);
    if (failures)
        INISettings::SaveINISetting("Plots", "Show", "Failures");
    auto w = open("intra.plt", {"A0", "A1", "A0", "B0", "B1", "B0"});
    QCOMPARE(w->currentGraph(), failures ? 2 : 1);
    QCOMPARE(w->mnuNextMajor->text(), QStringLiteral("&Next Adverse Event"));
    for (int i = 0; i < steps.size(); ++i) {
        switch (steps[i].toLatin1()) {
        case 'F':
            w->mnuForward->trigger();
            break;
        case 'B':
            w->mnuBack->trigger();
            break;
        case 'N':
            w->mnuNextMajor->trigger();
            break;
        case 'P':
            w->mnuPreviousMajor->trigger();
            break;
        }
        QCOMPARE(w->currentGraph(), graphs[i]);
        QCOMPARE(w->scrollBar()->value(), graphs[i]);
    }
    // At either end the step that would stay is disabled.
    const int last = failures ? 5 : 6;
    QCOMPARE(w->mnuForward->isEnabled(), w->currentGraph() != last);
    QCOMPARE(w->mnuBack->isEnabled(), w->currentGraph() != (failures ? 2 : 1));
    // The tip names the graph, "&" shown literally, and goes after 3 s.
    QVERIFY(Balloon::BalloonShowing());
    QCOMPARE(Balloon::Window()->lblHelp()->text(),
        QStringLiteral("AE %1 / D&%2").arg(graphs.last() > 3 ? "B" : "A").arg(graphs.last()));
    QVERIFY(PlotWindows::ScrollTipTimer().isActive());
    QCOMPARE(PlotWindows::ScrollTipTimer().interval(), 3000);
    QVERIFY(!Balloon::Window()->isActiveWindow());
}

void tst_frmPlotChild::opensBeforeItsIndexIsMade_data()
{
    QTest::addColumn<bool>("failures");
    QTest::addColumn<int>("first"); // the graph shown at once
    // Significant graphs 3 and 5.
    QTest::newRow("every graph") << false << 1;
    QTest::newRow("significant graphs") << true << 3;
}

void tst_frmPlotChild::opensBeforeItsIndexIsMade()
{
    QFETCH(bool, failures);
    QFETCH(int, first);
    if (failures)
        INISettings::SaveINISetting("Plots", "Show", "Failures");
    // Every file counts as large here, and the index is held back until the test lets it go.
    frmPlotChild::SetIndexBehindFrom(0);
    QSemaphore go;
    frmPlotChild::SetIndexingHook([&go](const std::atomic<bool>& stop) {
        while (!stop && !go.tryAcquire(1, 10)) { }
    });
    const auto restore = qScopeGuard([] {
        frmPlotChild::SetIndexBehindFrom(qint64(32) << 20);
        frmPlotChild::SetIndexingHook({});
    });
    auto w = open("intra.plt", {"A0", "A0", "A1", "B0", "B1", "B0"});
    const QString index = GraphIndexFile::IndexPath(work.file("intra.plt"));

    // The first graph to show is on screen with no index of the whole file yet.
    QVERIFY(w->indexing());
    QCOMPARE(w->currentGraph(), first);
    QCOMPARE(w->graphRecord().Title, QStringLiteral("AE A"));
    QCOMPARE(w->graphCount(), first); // the records up to it, no more
    QVERIFY(!QFileInfo::exists(index));

    // Once made, the whole index is the window's and lies beside the file, and the graph
    // on display stays.
    go.release();
    QTRY_VERIFY(!w->indexing());
    QVERIFY(QFileInfo::exists(index));
    QCOMPARE(w->currentGraph(), first);
    w->mnuNextMajor->trigger();
    QCOMPARE(w->currentGraph(), failures ? 5 : 4);
    QCOMPARE(w->graphCount(), 6);
    QCOMPARE(w->scrollBar()->maximum(), 6);
}

void tst_frmPlotChild::scrollSteps_data()
{
    QTest::addColumn<bool>("failures");
    QTest::addColumn<int>("action"); // a QAbstractSlider action; 0: drag the thumb to 4
    QTest::addColumn<int>("expected");
    // Groups A = 1..3, B = 4..6, C = 7..9; significant 2, 3 and 8. Start at 2.
    QTest::newRow("arrow") << false << int(QAbstractSlider::SliderSingleStepAdd) << 3;
    QTest::newRow("trough: one group") << false << int(QAbstractSlider::SliderPageStepAdd) << 4;
    QTest::newRow("trough back: group start")
        << false << int(QAbstractSlider::SliderPageStepSub) << 1;
    QTest::newRow("trough, filter: one significant")
        << true << int(QAbstractSlider::SliderPageStepAdd) << 3;
    QTest::newRow("arrow, filter") << true << int(QAbstractSlider::SliderSingleStepAdd) << 3;
    QTest::newRow("thumb released") << false << 0 << 4;
    QTest::newRow("thumb released, filter: nearest") << true << 0 << 3;
}

void tst_frmPlotChild::scrollSteps()
{
    QFETCH(bool, failures);
    QFETCH(int, action);
    QFETCH(int, expected);
    if (failures)
        INISettings::SaveINISetting("Plots", "Show", "Failures");
    auto w = open("inter.plt", {"A0", "A1", "A1", "B0", "B0", "B0", "C0", "C1", "C0"});
    w->mnuForward->trigger();
    if (!failures)
        QCOMPARE(w->currentGraph(), 2);
    QCOMPARE(w->scrollBar()->value(), failures ? 3 : 2);
    if (failures) {
        w->mnuBack->trigger();
        QCOMPARE(w->currentGraph(), 2);
    }
    QScrollBar* bar = w->scrollBar();
    if (action) {
        bar->triggerAction(QAbstractSlider::SliderAction(action));
    } else {
        bar->setSliderDown(true);
        bar->setSliderPosition(4);
        QVERIFY(Balloon::BalloonShowing()); // the tip follows the drag
        bar->setSliderDown(false);
    }
    QCOMPARE(w->currentGraph(), expected);
    QCOMPARE(bar->value(), expected);
}

void tst_frmPlotChild::modesReachEveryWindow()
{
    auto inter = open("inter.plt", {"A0", "A1"});
    auto intra = open("intra.plt", {"A0", "A0"});
    inter->setYstageSet(3);
    intra->setYstageSet(3);
    intra->mnuLogarithmic->trigger();
    for (frmPlotChild* w : {inter.get(), intra.get()}) {
        QVERIFY(w->mnuLogarithmic->isChecked());
        QCOMPARE(w->LogYAxis(), 1);
        QCOMPARE(w->YstageSet(), 0);
    }
    QCOMPARE(INISettings::ReadINIValue("Plots", "YScaling", "", 8).toString(), "Logarithmic");

    inter->setYstageSet(3);
    intra->setYstageSet(2);
    inter->mnuOffFloat->trigger();
    for (frmPlotChild* w : {inter.get(), intra.get()}) {
        QVERIFY(w->mnuOffFloat->isChecked());
        QCOMPARE(w->OffYAxis(), 1);
        QCOMPARE(w->YstageSet(), 0);
        QVERIFY(w->mnuLogarithmic->isChecked());
    }
    QCOMPARE(INISettings::ReadINIValue("Plots", "YOffset", "", 8).toString(), "Floating");

    // The filter moves each window to its nearest significant graph, or to
    // the empty state.
    inter->mnuCheckFailures->trigger();
    QVERIFY(inter->failuresOnly() && intra->failuresOnly());
    QCOMPARE(inter->currentGraph(), 2);
    QCOMPARE(intra->currentGraph(), 0);
    QCOMPARE(pixel(*intra), slotColour(GraphColourTable::SignificantBackground));
}

void tst_frmPlotChild::statusBarTogglesFilter()
{
    auto w = open("intra.plt", {"A0", "A1"});
    QLabel* pane = w->statusBar()->findChild<QLabel*>("pane1");
    QCOMPARE(pane->text(), QStringLiteral("All Graphs"));
    QTest::mouseClick(pane, Qt::LeftButton);
    QVERIFY(w->failuresOnly());
    QCOMPARE(w->currentGraph(), 2);
    QVERIFY(pane->text().startsWith("Sig"));
    QCOMPARE(INISettings::ReadINIValue("Plots", "Show", "", 8).toString(), "Failures");
    QTest::mouseClick(pane, Qt::LeftButton);
    QVERIFY(!w->failuresOnly());
    QCOMPARE(INISettings::ReadINIValue("Plots", "Show", "", 8).toString(), "All");
}

void tst_frmPlotChild::vanishedFileShowsOneMessage()
{
    auto w = open("intra.plt", {"A0", "A1"});
    QVERIFY(QFile::remove(work.file("intra.plt")));
    w->Form_Paint();
    w->Form_Paint();
    w->mnuForward->trigger();
    QCOMPARE(prompts->shown.size(), 1);
    QVERIFY(prompts->shown[0].text.contains("intra.plt"));
    QCOMPARE(w->currentGraph(), 0);
    QCOMPARE(pixel(*w), slotColour(GraphColourTable::GraphBackground));
    w->Refresh_Plot(); // the index cannot be built either: still one message each time
    QCOMPARE(w->graphCount(), 0);
    QCOMPARE(prompts->shown.size(), 2);
}

// The index beside the graph file is something that is no regular file (a FIFO, a link to
// a device, a folder): the window says so once, naming both, indexes the file itself, Go To
// works on that index, the window closes cleanly, and the thing is left as it was, never
// read nor replaced by an index, whether the index would be made at once or behind the window.
void tst_frmPlotChild::indexThatIsNoFile_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("behind"); // the index is made behind the window, as for a large file
    for (const bool behind : {false, true}) {
        const char* when = behind ? "made behind the window" : "made at once";
        QTest::addRow("FIFO, %s", when) << int(NotAFile::Kind::Fifo) << behind;
        QTest::addRow("link to a device, %s", when) << int(NotAFile::Kind::DeviceLink) << behind;
        QTest::addRow("folder, %s", when) << int(NotAFile::Kind::Folder) << behind;
    }
}

void tst_frmPlotChild::indexThatIsNoFile()
{
    QFETCH(int, kind);
    QFETCH(bool, behind);
    if (behind)
        frmPlotChild::SetIndexBehindFrom(0);
    const auto restore = qScopeGuard([] { frmPlotChild::SetIndexBehindFrom(qint64(32) << 20); });
    const QString graphs = work.file("intra.plt");
    const QString index = GraphIndexFile::IndexPath(graphs);
    MAKE_NOT_A_FILE(NotAFile::Kind(kind), index);
    const QByteArray before = NotAFile::State(index);
    auto w = open("intra.plt", {"A0", "A1", "B0", "B1"});
    QVERIFY(w);
    QTRY_VERIFY(!w->indexing());
    QCOMPARE(w->graphCount(), 4);
    QCOMPARE(prompts->shown.size(), 1);
    QCOMPARE(prompts->shown[0].title, w->windowTitle());
    QCOMPARE(prompts->shown[0].text,
        QStringLiteral("The file %1 beside the graph file %2 is not a regular file and is left "
                       "as it is; the graphs are read without it.")
            .arg(index, graphs));
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<frmGotoGraph*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        dialog->chkFailuresOnly->setChecked(false);
        dialog->lstGotoGraph->setCurrentIndex(dialog->model()->index(2, 0));
        dialog->cmdGoto->click();
    });
    w->menuItem(QStringLiteral("mnuGoto"))->trigger();
    QCOMPARE(w->currentGraph(), 3);
    QCOMPARE(w->graphRecord().Title, QStringLiteral("AE B"));

    // A refresh does not tell it again.
    w->Refresh_Plot();
    QTRY_VERIFY(!w->indexing());
    QCOMPARE(prompts->shown.size(), 1);
    w->close();
    w.reset();
    QCOMPARE(NotAFile::State(index), before);
}

// The file is cut short while the window shows it, its index made of the whole file: the
// graphs before the cut still show, and stepping to the graph the cut falls in, or beyond
// it, tells that the file has been cut short and how many graphs it keeps.
void tst_frmPlotChild::fileCutWhileShownIsToldAsCutShort_data()
{
    QTest::addColumn<qint64>("into"); // bytes into graph 3 the cut leaves
    QTest::newRow("where graph 2 ends") << qint64(0);
    QTest::newRow("inside graph 3") << qint64(30);
}

void tst_frmPlotChild::fileCutWhileShownIsToldAsCutShort()
{
    QFETCH(qint64, into);
    const QString graphs = work.file("intra.plt");
    auto w = open("intra.plt", {"A0", "B0", "C0"});
    QCOMPARE(w->graphCount(), 3);
    QVERIFY(QFileInfo(GraphIndexFile::IndexPath(graphs)).isFile());
    GraphIndex whole;
    int count = 0;
    QVERIFY(!BuildGraphIndex(graphs, whole, count));
    QVERIFY(QFile::resize(graphs, whole.position(3) + into));

    w->mnuForward->trigger();
    QCOMPARE(w->currentGraph(), 2);
    QVERIFY(prompts->shown.isEmpty());
    w->mnuForward->trigger();
    QCOMPARE(prompts->titles(), QStringList {"Graphs Not Available"});
    QCOMPARE(prompts->shown[0].text,
        graphs
            + QStringLiteral(": the file ends after graph 2 of the 3 graphs it was written with: "
                             "it has been cut short."));
    QCOMPARE(w->currentGraph(), 0);
    // Opened again, it is told the same way, and since the graphs left whole
    // before the cut are shown, not as if none were.
    w->Refresh_Plot();
    QCOMPARE(w->graphCount(), 2);
    QCOMPARE(
        prompts->titles(), (QStringList {"Graphs Not Available", "Some Graphs Not Available"}));
    QCOMPARE(prompts->shown[1].text,
        prompts->shown[0].text
            + QStringLiteral("\r\n\r\nThe window shows the graphs before the cut; run the "
                             "intra-drug analysis again to see them all."));
}

// Another study in the same folder ran and replaced the graph file: the
// window shows none of its graphs under this study's caption, says so once,
// and prints nothing.
void tst_frmPlotChild::anotherStudysGraphsAreNotShown()
{
    ProgramState::Current().openStudy = {QStringLiteral("{A}"), QStringLiteral("a.vxs")};
    auto w = open("inter.plt", {"A0", "A1"});
    QCOMPARE(w->graphCount(), 2);
    QCOMPARE(w->currentGraph(), 1);
    QVERIFY(prompts->shown.isEmpty());
    QByteArray other = TestEnvironment::readFile(work.file("inter.plt"));
    other.replace("1.0.0AS00", "1.0.0AS00\t{B}\tb.vxs");
    QVERIFY(TestEnvironment::writeFile(work.file("inter.plt"), other));
    int printed = 0;
    frmPlotChild::setPrintCommands({{}, [&](frmPlotChild&) { ++printed; }, {}});

    w->Form_Paint();
    w->mnuForward->trigger();
    w->mnuPrint_Click();
    QCOMPARE(prompts->titles(), QStringList {"Graphs Not Available"});
    QCOMPARE(prompts->shown[0].text,
        QStringLiteral("The graph file %1 now holds the results of the study b.vxs, not of this "
                       "study.")
            .arg(QDir::toNativeSeparators(work.file("inter.plt"))));
    QCOMPARE(prompts->helpTopics, QList<int> {HelpTopics::number(HelpTopic::ResultsNotAvailable)});
    QCOMPARE(w->currentGraph(), 0);
    QCOMPARE(w->graphCount(), 0);
    QCOMPARE(printed, 0);
    w->Refresh_Plot();
    QCOMPARE(w->graphCount(), 0);
    frmPlotChild::setPrintCommands({});
    ProgramState::Current().openStudy = {};
}

void tst_frmPlotChild::damagedFileIsNoFinding_data()
{
    QTest::addColumn<bool>("indexed"); // the index stands, the shown graph's record fails
    QTest::addColumn<bool>("failures");
    QTest::addColumn<bool>("insideLine"); // the cut lies inside the first record's last line
    QTest::newRow("record cut short") << false << false << false;
    QTest::newRow("record cut short, significant only") << false << true << false;
    QTest::newRow("cut inside a record's last line") << false << false << true;
    QTest::newRow("point of no series") << true << false << false;
}

void tst_frmPlotChild::damagedFileIsNoFinding()
{
    QFETCH(bool, indexed);
    QFETCH(bool, failures);
    QFETCH(bool, insideLine);
    if (failures)
        INISettings::SaveINISetting("Plots", "Show", "Failures");
    // What a file without any graph shows.
    auto empty = open("inter.plt", {});
    const QImage nothing
        = empty->findChild<GraphPicture*>(QStringLiteral("picGraph"))->surface().image();

    QStringList lines = graphFile({"A1", "B1"});
    if (indexed)
        lines.replaceInStrings(
            GraphFixture::point(2019.2, 0.3, 1), GraphFixture::point(2019.2, 0.3, 12));
    else if (!insideLine)
        lines = lines.mid(0, lines.size() - 5);
    QVERIFY(GraphFixture::write(work.file("intra.plt"), lines));
    if (insideLine) {
        // Cut three bytes before the second record: what is left reads as one whole
        // graph unless the part of a line at the end is taken for what it is.
        GraphIndex whole;
        int count = 0;
        QVERIFY(!BuildGraphIndex(work.file("intra.plt"), whole, count));
        QVERIFY(QFile::resize(work.file("intra.plt"), whole.position(2) - 3));
    }
    auto w = openWritten(QStringLiteral("intra.plt"));
    // A file that ends inside a record is told as cut short, and shows the graph before
    // the cut (so that not every graph is unavailable); any other fault names its line.
    const bool cut = !indexed;
    QCOMPARE(prompts->titles(),
        QStringList {cut && !insideLine ? "Some Graphs Not Available" : "Graphs Not Available"});
    QVERIFY2(prompts->shown[0].text.contains(cut ? QStringLiteral("it has been cut short")
                                                 : QStringLiteral("intra.plt, line ")),
        qPrintable(prompts->shown[0].text));
    // F1 on it opens the page that says why a result file cannot be shown.
    QCOMPARE(prompts->helpTopics, QList<int> {HelpTopics::number(HelpTopic::ResultsNotAvailable)});
    QCOMPARE(w->currentGraph(), cut && !insideLine ? 1 : 0);
    // A broken file is no finding: the picture does not say there are no
    // significant differences, and it is not drawn as the significant-only view.
    const QImage shown = w->findChild<GraphPicture*>(QStringLiteral("picGraph"))->surface().image();
    QCOMPARE(shown.size(), nothing.size());
    QVERIFY(shown != nothing);
    // Where a graph is left whole before the cut, it is drawn there.
    if (w->currentGraph() == 0)
        QCOMPARE(pixel(*w), slotColour(GraphColourTable::GraphBackground));
}

// Keys typed into the program's window, as the user types them, reach the
// active graph window wherever its focus is: the print keys, and the scroll
// bar's keys, which step through the graphs.
void tst_frmPlotChild::printKeys()
{
    QVERIFY(GraphFixture::write(work.file("intra.plt"), graphFile({"A0", "A0", "A0", "A0"})));
    QVERIFY(GraphFixture::write(work.file("inter.plt"), graphFile({"A0", "A0"})));
    QMdiArea area(host.get());
    area.resize(1100, 700);
    area.show();
    frmPlotChild* windows[2] = {};
    for (int i = 0; i < 2; ++i) {
        windows[i] = new frmPlotChild(nullptr, i ? RunKind::Inter : RunKind::Intra,
            i ? QStringLiteral("inter.plt") : QStringLiteral("intra.plt"));
        area.addSubWindow(windows[i])->show();
    }
    host->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(host.get()));
    area.setActiveSubWindow(qobject_cast<QMdiSubWindow*>(windows[0]->parentWidget()));
    frmPlotChild* w = windows[0];
    QVERIFY(w->isAncestorOf(QApplication::focusWidget()));
    QWindow* typedInto = host->windowHandle();

    QSignalSpy print(w, &frmPlotChild::printRequested);
    QSignalSpy current(w, &frmPlotChild::printCurrentRequested);
    QSignalSpy otherPrint(windows[1], &frmPlotChild::printRequested);
    QTest::keyClick(typedInto, Qt::Key_P);
    QTest::keyClick(typedInto, Qt::Key_P, Qt::ControlModifier);
    QTest::keyClick(typedInto, Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(print.count(), 1);
    QCOMPARE(current.count(), 1);
    QCOMPARE(otherPrint.count(), 0);

    QCOMPARE(w->currentGraph(), 1);
    QTest::keyClick(typedInto, Qt::Key_Right);
    QCOMPARE(w->currentGraph(), 2);
    QTest::keyClick(typedInto, Qt::Key_Left);
    QCOMPARE(w->currentGraph(), 1);
    QTest::keyClick(typedInto, Qt::Key_Right);
    QCOMPARE(w->currentGraph(), 2);
    QTest::keyClick(typedInto, Qt::Key_End);
    QCOMPARE(w->currentGraph(), 4);
    QTest::keyClick(typedInto, Qt::Key_Home);
    QCOMPARE(w->currentGraph(), 1);
    QCOMPARE(windows[1]->currentGraph(), 1);
}

void tst_frmPlotChild::minimumSize()
{
    auto w = open("intra.plt", {"A0"});
    // 15 twips a pixel: 6000 x 3740 twips is 400 x 250 (249.3) pixels.
    w->resize(300, 600);
    QCOMPARE(w->size(), QSize(400, 600)); // only the width snaps back
    w->resize(399, 600);
    QCOMPARE(w->size(), QSize(399, 600)); // one pixel short counts as wide enough
    w->resize(500, 200);
    QCOMPARE(w->size(), QSize(500, 250)); // only the height snaps back
    w->resize(800, 500);
    QWidget* legend = w->findChild<QWidget*>("picLegend");
    QCOMPARE(legend->width(), 160); // a fifth of the outer width
    QCOMPARE(legend->x(), 3);       // the margin, a fifth of the strip's 17 pixels
}

void tst_frmPlotChild::opensAtItsOwnSize()
{
    // A new window in the main window's area opens at 10500 x 6600 twips, not
    // squeezed to its minimum; a smaller area bounds it.
    QVERIFY(GraphFixture::write(work.file("intra.plt"), graphFile({"A0"})));
    for (const QSize area : {QSize(1100, 800), QSize(600, 400)}) {
        QMdiArea mdi(host.get());
        mdi.resize(area);
        mdi.show();
        auto* w = new frmPlotChild(nullptr, RunKind::Intra, QStringLiteral("intra.plt"));
        QMdiSubWindow* sub = mdi.addSubWindow(w);
        sub->show();
        QCOMPARE(w->sizeHint(), QSize(700, 440));
        QVERIFY2(sub->width() >= std::min(700, area.width()) - 20,
            qPrintable(QString::number(sub->width())));
        QVERIFY(sub->width() <= area.width());
        QVERIFY(sub->height() <= area.height());
        QVERIFY(w->height() > 300);
    }
}

void tst_frmPlotChild::pressRegions_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<int>("graph"); // shown afterwards (from graph 2 of 3)
    QTest::addColumn<int>("stage"); // the value-axis stage afterwards
    const auto row = [](const char* name, double x, double y, Qt::MouseButton b, int g, int st) {
        QTest::newRow(name) << x << y << b << g << st;
    };
    row("graph area, left steps back", 0.5, 0.5, Qt::LeftButton, 1, 0);
    row("graph area, right steps forward", 0.5, 0.5, Qt::RightButton, 3, 0);
    row("graph area, middle does nothing", 0.5, 0.5, Qt::MiddleButton, 2, 0);
    row("titles, right steps forward", 0.5, 1.3, Qt::RightButton, 3, 0);
    row("strip, left cycles", -0.1, 0.5, Qt::LeftButton, 2, 1);
    row("strip, middle cycles", -0.1, 0.5, Qt::MiddleButton, 2, 1);
    row("strip, right cycles", -0.1, 0.5, Qt::RightButton, 2, 1);
    row("on the time axis, cycles", 0.5, 0.0, Qt::LeftButton, 2, 1);
    row("on the value axis, cycles", 0.0, 0.5, Qt::RightButton, 2, 1);
    row("below the time axis, nothing", 0.5, -0.15, Qt::LeftButton, 2, 0);
    row("below, left of the axis, nothing", -0.1, -0.15, Qt::RightButton, 2, 0);
}

void tst_frmPlotChild::pressRegions()
{
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(Qt::MouseButton, button);
    QFETCH(int, graph);
    QFETCH(int, stage);
    auto w = open("intra.plt", {"A0", "A0", "A0"});
    w->mnuForward_Click();
    QCOMPARE(w->currentGraph(), 2);
    QWidget* picture = w->findChild<QWidget*>("picGraph");
    QTest::mousePress(picture, button, {}, graphPoint(*w, x, y));
    QCOMPARE(w->currentGraph(), graph);
    QCOMPARE(w->YstageSet(), stage);
    QCOMPARE(w->graphRecord().LogScale, stage == 1);
}

void tst_frmPlotChild::valueAxisCycles_data()
{
    QTest::addColumn<bool>("negative");
    QTest::addColumn<QList<int>>("stages"); // after each press
    QTest::newRow("positive values: log, floating, fixed, log") << false << QList<int> {1, 2, 3, 1};
    // Below zero there is no logarithm: the floating stage stands in for it,
    // and the fixed stage becomes floating at once.
    QTest::newRow("negative values") << true << QList<int> {2, 2, 2};
}

void tst_frmPlotChild::valueAxisCycles()
{
    QFETCH(bool, negative);
    QFETCH(QList<int>, stages);
    if (negative)
        QVERIFY(GraphFixture::write(work.file("intra.plt"), negativeGraph()));
    auto w = negative ? openWritten(QStringLiteral("intra.plt")) : open("intra.plt", {"A0"});
    QWidget* picture = w->findChild<QWidget*>("picGraph");
    for (int expected : stages) {
        QTest::mousePress(picture, Qt::LeftButton, {}, graphPoint(*w, -0.1, 0.5));
        QCOMPARE(w->YstageSet(), expected);
        QCOMPARE(w->graphRecord().LogScale, expected == 1);
        QCOMPARE(w->graphRecord().FloatingAxis, expected == 2);
    }
    // Another graph, or the same one shown afresh, starts with no stage.
    w->mnuLinear_Click();
    QCOMPARE(w->YstageSet(), 0);
}

// Floating and Auto fit the linear axis to the values drawn, by the menu and by the floating
// stage of the clicks alike; Fixed starts it at 0. The second layer of zeros draws nothing
// and pulls no axis down to 0, nor gives the logarithmic axis a mark for a zero; a rate of
// 0 does both.
void tst_frmPlotChild::offsetFitsTheValuesDrawn_data()
{
    QTest::addColumn<bool>("zeroRate");
    QTest::addColumn<QString>("how"); // the menu item, or "clicks" to the floating stage
    QTest::addColumn<bool>("floating");
    QTest::addColumn<bool>("fromZero"); // the linear axis starts at 0
    QTest::newRow("Fixed at 0") << false << "mnuOffFixed" << false << true;
    QTest::newRow("Floating") << false << "mnuOffFloat" << true << false;
    QTest::newRow("Auto") << false << "mnuOffAuto" << true << false;
    QTest::newRow("the floating stage") << false << "clicks" << true << false;
    QTest::newRow("Floating, a rate of 0") << true << "mnuOffFloat" << true << true;
    QTest::newRow("the floating stage, a rate of 0") << true << "clicks" << true << true;
}

void tst_frmPlotChild::offsetFitsTheValuesDrawn()
{
    QFETCH(bool, zeroRate);
    QFETCH(QString, how);
    QFETCH(bool, floating);
    QFETCH(bool, fromZero);
    QVERIFY(GraphFixture::write(work.file("intra.plt"), rashQuelbix(zeroRate)));
    auto w = openWritten(QStringLiteral("intra.plt"));
    QCOMPARE(w->currentGraph(), 1);

    if (how == QLatin1String("clicks")) {
        QWidget* picture = w->findChild<QWidget*>("picGraph");
        for (int stage : {1, 2}) { // a fixed linear axis goes to logarithmic, then floating
            QTest::mousePress(picture, Qt::LeftButton, {}, graphPoint(*w, -0.1, 0.5));
            QCOMPARE(w->YstageSet(), stage);
        }
    } else {
        w->findChild<QAction*>(how)->trigger();
    }
    const GraphRecord& g = w->graphRecord();
    QCOMPARE(g.FloatingAxis, floating);
    const QString range = QStringLiteral("values %1 to %2, axis %3 to %4")
                              .arg(g.ValueMin)
                              .arg(g.ValueMax)
                              .arg(g.DisplayMin)
                              .arg(g.DisplayMax);
    if (fromZero) {
        QVERIFY2(g.DisplayMin == 0, qPrintable(range));
    } else {
        // Round limits around 7.8 to 15.3, as the help shows them.
        QVERIFY2(g.DisplayMin == 7 && g.DisplayMax == 17, qPrintable(range));
        QFile help(QStringLiteral(VIGITRAX_SOURCE_DIR "/help/pages/graphs.html"));
        QVERIFY2(help.open(QIODevice::ReadOnly), qPrintable(help.fileName()));
        QVERIFY(QString::fromUtf8(help.readAll())
                    .simplified()
                    .contains("get an axis from 7 to 17 rather than 0 to 20"));
    }
    QVERIFY2(qAbs(g.ValueMax - 15.3f) < 1e-4f, qPrintable(range));
    QVERIFY2(qAbs(g.ValueMin - (zeroRate ? 0.0f : 7.8f)) < 1e-4f, qPrintable(range));

    // The logarithmic axis marks a zero only where one is drawn.
    w->mnuLogarithmic->trigger();
    QVERIFY(w->graphRecord().LogScale);
    QCOMPARE(w->graphRecord().ZeroPresent, zeroRate);
}

// The value axis of rates of 10^22 per 1000 is labelled with the round numbers the rates
// and the axis's ends are, Fixed with the file's labels and Floating with its own, as
// the window draws them: never the single-precision neighbours of those numbers
// (49999998890981500000000 for 5e22).
void tst_frmPlotChild::largeRatesHaveRoundLabels_data()
{
    QTest::addColumn<QString>("offset"); // the menu item
    QTest::addColumn<QStringList>("labels");
    QStringList fixed;
    for (int k = 10; k >= 1; --k)
        fixed << QString::number(5 * k) + QString(21, QLatin1Char('0'));
    QStringList floating;
    for (int k = 50; k >= 40; --k)
        floating << QString::number(k) + QString(21, QLatin1Char('0'));
    QTest::newRow("Fixed at 0") << "mnuOffFixed" << fixed;
    QTest::newRow("Floating") << "mnuOffFloat" << floating;
}

void tst_frmPlotChild::largeRatesHaveRoundLabels()
{
    QFETCH(QString, offset);
    QFETCH(QStringList, labels);
    QVERIFY(GraphFixture::write(work.file("intra.plt"), hugeRates()));
    auto w = openWritten(QStringLiteral("intra.plt"));
    QCOMPARE(w->currentGraph(), 1);
    w->findChild<QAction*>(offset)->trigger();
    RecordingSurface drawn;
    RenderGraph::GraphArea area;
    RenderGraph::DrawGraph(
        drawn, w->graphRecord(), MainPlot::GraphColours(), 0, false, area, 1.0f, 5, 1);
    // The value labels: the numbers longer than the time axis's years.
    QStringList shown;
    for (const Surface::DrawOp& op : drawn.ops(Surface::DrawOp::Kind::Text)) {
        const QString text = op.text.trimmed();
        if (text.size() > 4
            && std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); }))
            shown << text;
    }
    // In the order of their numbers, whatever the order they are drawn in.
    const auto byNumber = [](const QString& a, const QString& b) {
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    };
    std::sort(shown.begin(), shown.end(), byNumber);
    std::sort(labels.begin(), labels.end(), byNumber);
    QCOMPARE(shown, labels);
}

void tst_frmPlotChild::pressWithoutGraphOrInactive()
{
    // No graph shown (the filter leaves none): a press in the strip does nothing.
    INISettings::SaveINISetting(
        QStringLiteral("Plots"), QStringLiteral("Show"), QStringLiteral("Failures"));
    {
        auto w = open("intra.plt", {"A0", "B0"});
        QCOMPARE(w->currentGraph(), 0);
        QWidget* picture = w->findChild<QWidget*>("picGraph");
        for (const QPoint at : {QPoint(2, 2), QPoint(2, picture->height() - 3),
                 QPoint(picture->width() / 2, picture->height() / 2)})
            for (Qt::MouseButton b : {Qt::LeftButton, Qt::RightButton})
                QTest::mousePress(picture, b, {}, at);
        QCOMPARE(w->currentGraph(), 0);
        QCOMPARE(w->YstageSet(), 0);
    }
    INISettings::SaveINISetting(QStringLiteral("Plots"), QStringLiteral("Show"), QString());

    // Two windows in an area: a press in the one behind only brings it forward.
    QVERIFY(GraphFixture::write(work.file("intra.plt"), graphFile({"A0", "A0", "A0"})));
    QVERIFY(GraphFixture::write(work.file("inter.plt"), graphFile({"A0", "A0", "A0"})));
    QMdiArea area(host.get());
    area.resize(1100, 700);
    area.show();
    frmPlotChild* windows[2] = {};
    for (int i = 0; i < 2; ++i) {
        windows[i] = new frmPlotChild(nullptr, i ? RunKind::Inter : RunKind::Intra,
            i ? QStringLiteral("inter.plt") : QStringLiteral("intra.plt"));
        area.addSubWindow(windows[i])->show();
    }
    area.tileSubWindows(); // side by side: a press lands where it is aimed
    // The user's press, through the program's window: the area makes the
    // window active as the press gives it the focus, before the press reaches
    // the picture.
    host->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(host.get()));
    area.setActiveSubWindow(qobject_cast<QMdiSubWindow*>(windows[1]->parentWidget()));
    QWidget* picture = windows[0]->findChild<QWidget*>("picGraph");
    const QPoint inGraph = graphPoint(*windows[0], 0.5, 0.5);
    const auto press = [&](Qt::MouseButton button, QWidget* on, QPoint at) {
        const QPoint inHost = on->mapTo(host.get(), at);
        QTest::mousePress(host->windowHandle(), button, {}, inHost);
        QTest::mouseRelease(host->windowHandle(), button, {}, inHost);
    };
    press(Qt::RightButton, picture, inGraph);
    QCOMPARE(area.activeSubWindow()->widget(), windows[0]);
    QCOMPARE(windows[0]->currentGraph(), 1);
    press(Qt::RightButton, picture, inGraph);
    QCOMPARE(windows[0]->currentGraph(), 2);
    // A first press on the value-axis strip of the window behind leaves its
    // axis alone too.
    QWidget* otherPicture = windows[1]->findChild<QWidget*>("picGraph");
    press(Qt::LeftButton, otherPicture, graphPoint(*windows[1], -0.1, 0.5));
    QCOMPARE(area.activeSubWindow()->widget(), windows[1]);
    QCOMPARE(windows[1]->YstageSet(), 0);
    QCOMPARE(windows[1]->currentGraph(), 1);
    area.setActiveSubWindow(qobject_cast<QMdiSubWindow*>(windows[0]->parentWidget()));
    // On the last graph a right press shows it again.
    QTest::mousePress(picture, Qt::RightButton, {}, inGraph);
    auto* graphPicture = windows[0]->findChild<GraphPicture*>("picGraph");
    graphPicture->surface().setBackColor(0x00FF00);
    graphPicture->surface().clear();
    QTest::mousePress(picture, Qt::RightButton, {}, inGraph);
    QCOMPARE(windows[0]->currentGraph(), 3);
    QCOMPARE(pixel(*windows[0]), slotColour(GraphColourTable::GraphBackground));
}

void tst_frmPlotChild::legendClicks_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<double>("row");
    QTest::addColumn<double>("share"); // of the legend's width
    QTest::addColumn<int>("orderBefore");
    QTest::addColumn<bool>("pick"); // a colour is chosen (else the dialog is cancelled)
    QTest::addColumn<int>("slot");  // the slot the dialog was shown for, -1 none
    QTest::addColumn<int>("orderAfter");
    QTest::addColumn<bool>("saved");
    using S = GraphColourTable;
    const auto row = [](const char* name, const char* file, Qt::MouseButton b, double r,
                         double share, int before, bool pick, int slot, int after, bool saved) {
        QTest::newRow(name) << QString::fromLatin1(file) << b << r << share << before << pick
                            << slot << after << saved;
    };
    row("intra rates, order 3", "intra.plt", Qt::LeftButton, 11, 0.5, 3, true, S::Rates, 2, true);
    row("intra rates, order 0", "intra.plt", Qt::LeftButton, 11, 0.5, 0, true, S::Rates, 1, true);
    row("intra limit, order 1", "intra.plt", Qt::LeftButton, 12, 0.5, 1, true, S::Limit, 3, true);
    row("intra background, order kept", "intra.plt", Qt::LeftButton, 10, 0.5, 5, true,
        S::BackgroundTime, 5, true);
    row("cancelled dialog still saves", "intra.plt", Qt::LeftButton, 12, 0.5, 5, false, S::Limit, 4,
        true);
    row("between rows: saved, nothing picked", "intra.plt", Qt::LeftButton, 10.5, 0.5, 2, true, -1,
        2, true);
    row("left of the band: saved only", "intra.plt", Qt::LeftButton, 11, 0.03, 2, true, -1, 2,
        true);
    row("right of the band: saved only", "intra.plt", Qt::LeftButton, 11, 0.97, 2, true, -1, 2,
        true);
    row("right button: nothing", "intra.plt", Qt::RightButton, 11, 0.5, 2, true, -1, 2, false);
    row("middle button: nothing", "intra.plt", Qt::MiddleButton, 11, 0.5, 2, true, -1, 2, false);
}

void tst_frmPlotChild::legendClicks()
{
    QFETCH(QString, file);
    QFETCH(Qt::MouseButton, button);
    QFETCH(double, row);
    QFETCH(double, share);
    QFETCH(int, orderBefore);
    QFETCH(bool, pick);
    QFETCH(int, slot);
    QFETCH(int, orderAfter);
    QFETCH(bool, saved);
    INISettings::SaveINISetting(QStringLiteral("Plots"), QStringLiteral("Colors"), QString());
    auto w = open(file, {"A0"});
    w->setLayerOrder(orderBefore);
    const GraphColourTable before = MainPlot::GraphColours();
    const QColor chosen(12, 34, 56);
    if (pick)
        prompts->chooseColour(chosen);
    QTest::mousePress(w->findChild<QWidget*>("picLegend"), button, {}, legendPoint(*w, row, share));
    QCOMPARE(w->layerOrder(), orderAfter);
    GraphColourTable expected = before;
    if (slot >= 0 && pick)
        expected[slot] = Surface::fromQColor(chosen);
    QCOMPARE(MainPlot::GraphColours(), expected);
    QCOMPARE(prompts->colourRequests.size(), slot >= 0 ? 1 : 0);
    if (slot >= 0)
        QCOMPARE(prompts->colourRequests.first(), Surface::toQColor(before[slot]));
    const QString stored
        = INISettings::ReadINIValue(QStringLiteral("Plots"), QStringLiteral("Colors"), QString(), 8)
              .toString();
    QCOMPARE(!stored.isEmpty(), saved);
}

void tst_frmPlotChild::legendColourReachesEveryWindow()
{
    auto intra = open("intra.plt", {"A0"});
    auto inter = open("inter.plt", {"A0"});
    inter->setLayerOrder(1);
    const QColor chosen(200, 10, 30);
    prompts->chooseColour(chosen);
    // "Limit" of the inter-drug legend (row 14 of 15): the limit lines come on
    // top for the immediate repaint, and the order goes back to 1.
    DrawingSurface& s = inter->findChild<GraphPicture*>("picLegend")->surface();
    const double centre = s.scaleTop() + s.scaleHeight() * (14 - 0.5) / 15;
    const QPoint at = s.toDevice(s.scaleLeft() + 0.5 * s.scaleWidth(),
                           centre + 0.5 * s.textHeight(QStringLiteral("B")))
                          .toPoint();
    QTest::mousePress(inter->findChild<QWidget*>("picLegend"), Qt::LeftButton, {}, at);
    QCOMPARE(MainPlot::GraphColours()[GraphColourTable::Limit], Surface::fromQColor(chosen));
    QCOMPARE(inter->layerOrder(), 1);
    // Both windows have drawn with it: the intra-drug legend's limit swatch.
    const QImage legend = intra->findChild<GraphPicture*>("picLegend")->surface().image();
    bool found = false;
    for (int y = 0; y < legend.height() && !found; ++y)
        for (int x = 0; x < legend.width() && !found; ++x)
            found = legend.pixelColor(x, y) == chosen;
    QVERIFY(found);
}

QTEST_MAIN(tst_frmPlotChild)
#include "tst_frmPlotChild.moc"
