// Tests of the time-series window: the dispatcher's road into it, its caption
// and close question, the series commands keeping legend and document in step,
// the legend's mouse handling, popups, menus and tooltip, the marker strip,
// adding series through the pickers, and its layout.
#include "SeriesFixture.h"
#include "StudyFixture.h"
#include "TestEnvironment.h"
#include "analysis/forms/AnalysisCommands.h"
#include "analysis/forms/frmCons.h"
#include "app/AppGlobals.h"
#include "app/INISettings.h"
#include "app/forms/TimeSeriesViews.h"
#include "app/forms/Twips.h"
#include "app/forms/frmMain.h"
#include "platform/ScriptedPrompts.h"
#include "studydb/clsDBWrapper.h"
#include "timeseries/forms/LegendSymbolDelegate.h"
#include "timeseries/forms/SeriesPickers.h"
#include "timeseries/forms/TimePlotPicture.h"
#include "timeseries/forms/TimeSeriesService.h"
#include "timeseries/forms/frmEditPlot.h"
#include "timeseries/forms/frmTimeChild.h"
#include "timeseries/model/PlotDocumentStore.h"
#include "timeseries/model/TimeSeriesBase.h"
#include "timeseries/operations/SeriesOperations.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

using SeriesFixture::FakeSource;

namespace {

QString view(const QString& kind, const QString& item)
{
    return kind.leftJustified(30, QLatin1Char(' ')) + item;
}

// Sets a time-series window on the adverse event Aspirin with one series,
// "Aspirin~Drug A".
void showAspirinWithDrugA(frmTimeChild& w)
{
    w.setCongraph(true);
    w.setMajorItem("Aspirin");
    w.SetCaption();
    QString spec = "Aspirin~Drug A";
    w.Add(spec);
}

QListWidget* legend(frmTimeChild& w, int side)
{
    return w.findChild<QListWidget*>(QStringLiteral("lstLegend%1").arg(side));
}

QStringList entries(frmTimeChild& w, int side)
{
    QStringList out;
    QListWidget* list = legend(w, side);
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text().trimmed();
    return out;
}

// Sets a plot of a drug with the series A, B and C on the left axis and X on
// the right.
void setThreeLeftOneRight(frmTimeChild& w)
{
    w.setMajorItem("Drug");
    w.SetCaption();
    for (const char* name : {"A", "B", "C"})
        w.AppendLine(name, "Drug");
    w.ActiveLegend = 1;
    w.AppendLine("X", "Drug");
}

// The legend, the document's counts and the axes' line numbers agree.
void checkInStep(frmTimeChild& w)
{
    for (int side : {0, 1}) {
        QCOMPARE(legend(w, side)->count(), int(w.Document.TimeSeriesCount[side]));
        QCOMPARE(int(SideAxis(w.Document.PlotInfo, side).AxisNumber),
            int(w.Document.TimeSeriesCount[side]));
    }
}

// Saves the plot to a scratch file, so that closing finds it unchanged and
// asks nothing.
void markSaved(frmTimeChild& w)
{
    static QTemporaryDir dir;
    w.Document.FileName = dir.filePath(QStringLiteral("plot.TS"));
    QString error;
    QVERIFY(PlotDocumentStore::SaveDocument(w.Document, w.Document.FileName, error));
}

// The y (twips) of the middle of a row of a legend list.
double rowMiddle(frmTimeChild& w, int row0)
{
    return (row0 + 0.5) * w.LegendItemHeight;
}

// What a Plot Options dialog opened by an action showed: the caption of the
// page shown (empty when none opened) and which pages it offered. The
// dialog is cancelled.
struct PlotOptionsSeen {
    QString page;
    QList<bool> offered;
};

PlotOptionsSeen plotOptionsOpenedBy(const std::function<void()>& action)
{
    PlotOptionsSeen seen;
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&seen] {
        auto* dialog = qobject_cast<frmEditPlot*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        auto* pages = dialog->findChild<QTabWidget*>(QStringLiteral("cmdTab"));
        seen.page = pages->tabText(pages->currentIndex());
        for (int i = 0; i < pages->count(); ++i)
            seen.offered << pages->isTabEnabled(i);
        dialog->cmdCancel_Click();
    });
    watch.start();
    action();
    return seen;
}

} // namespace

class tst_frmTimeChild : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        TestEnvironment::init();
        RegisterTimeSeriesWindow();
        TimeSeriesService::SetReader(SeriesFixture::readRows);
    }
    void init()
    {
        source = std::make_unique<FakeSource>();
        TimeSeriesService::SetSource(source.get());
        TimeSeriesService::SetDefaultSymbolSize(5);
        study = std::make_unique<StudyFixture>();
        DBWrapper().setClsDB32(study->shared());
        picks.clear();
        pickRequests.clear();
        SeriesPickers::SetPicker([this](const SeriesPickers::Request& r) {
            pickRequests << r;
            if (picks.isEmpty())
                return std::optional<QStringList>();
            return std::optional<QStringList>(picks.takeFirst());
        });
    }
    void cleanup()
    {
        SeriesPickers::SetPicker({});
        DBWrapper().setClsDB32({});
        study.reset();
        QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty());
    }

    // The view dispatcher makes the window, sets it up for the item and adds
    // the first series; a second request for the item reaches the same
    // window, and an item that only begins like it gets a window of its own.
    void dispatcherRoad()
    {
        ScriptedPrompts prompts;
        frmMain main;
        main.show();
        QVERIFY(
            MainTravenor::ShowPlotWindow(main, view("Time Series for Con", "Aspirin~Drug A"), {}));
        QCOMPARE(main.mdiArea()->subWindowList().size(), 1);
        auto* w = qobject_cast<frmTimeChild*>(main.mdiArea()->subWindowList().first()->widget());
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("Time Series Plot for Aspirin"));
        QCOMPARE(entries(*w, 0), QStringList {"Drug A"});
        QCOMPARE(w->Document.TimeSeriesLines(0, 1).Constituent, QStringLiteral("Aspirin"));
        QCOMPARE(w->findChild<QPlainTextEdit*>("txtUserText")->toPlainText(), w->windowTitle());
        checkInStep(*w);

        QVERIFY(
            MainTravenor::ShowPlotWindow(main, view("Time Series for Con", "ASPIRIN~Drug B"), {}));
        QCOMPARE(main.mdiArea()->subWindowList().size(), 1);
        QCOMPARE(entries(*w, 0), (QStringList {"Drug A", "Drug B"}));

        QVERIFY(MainTravenor::ShowPlotWindow(main, view("Time Series for Con", "Asp~Drug A"), {}));
        QCOMPARE(main.mdiArea()->subWindowList().size(), 2);
        QCOMPARE(entries(*w, 0).size(), 2);
        QVERIFY(prompts.shown.isEmpty());
        // Closing asks about the changed plots; No closes them.
        prompts.answer(Prompt::No);
        prompts.answer(Prompt::No);
        main.close();
    }

    // Without sources of its own the window reads the open study: a series
    // gets one point per report date of its adverse event and drug.
    void seriesFromTheStudy()
    {
        TimeSeriesService::SetSource(nullptr);
        TimeSeriesService::SetReader({});
        const qint32 ae = study->addAE("Aspirin", true);
        const qint32 other = study->addAE("Other", true);
        const qint32 drug = study->addDrug("Drug A", true, false, false);
        study->addReport(ae, drug, QDate(2020, 1, 15), 3, 100);
        study->addReport(ae, drug, QDate(2020, 7, 15), 5, 100);
        study->addReport(ae, drug, QDate(2021, 1, 15), 8, 100);
        study->addReport(other, drug, QDate(2021, 3, 15), 1, 100);
        ScriptedPrompts prompts;
        frmTimeChild w;
        showAspirinWithDrugA(w);
        TimeSeriesService::SetReader(SeriesFixture::readRows);
        QVERIFY2(prompts.shown.isEmpty(), qPrintable(prompts.titles().join(",")));
        const PlotLine& line = w.Document.TimeSeriesLines(0, 1);
        QVERIFY(line.ContainsData);
        QCOMPARE(line.pointCount(), 3);
        QCOMPARE(line.Points.at(3).Concentration, 8.0);
        w.Document.FileName = "x";
    }

    // A series read from the study: the fitted time axis holds every point,
    // and the off-scale list names each point's own report date, also where
    // 365-day decimal years put 31 December on the next year's whole number
    // or give 29 February the value of 1 March.
    void everyReportOnItsAxisAndDate_data()
    {
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("second");
        QTest::addColumn<QStringList>("listed");
        QTest::newRow("first report on 31 December 2011") << QDate(2011, 12,
            31) << QDate(2012, 2, 15) << QStringList {"on 12/31/2011 was 3", "on 02/15/2012 was 5"};
        QTest::newRow("last report on 31 December 2099")
            << QDate(2099, 10, 15) << QDate(2099, 12, 31)
            << QStringList {"on 10/15/2099 was 3", "on 12/31/2099 was 5"};
        QTest::newRow("first report on 29 February 2004") << QDate(2004, 2,
            29) << QDate(2004, 4, 10) << QStringList {"on 02/29/2004 was 3", "on 04/10/2004 was 5"};
        QTest::newRow("years apart, from 31 December 2011") << QDate(2011, 12,
            31) << QDate(2015, 6, 1) << QStringList {"on 12/31/2011 was 3", "on 06/01/2015 was 5"};
    }
    void everyReportOnItsAxisAndDate()
    {
        QFETCH(QDate, first);
        QFETCH(QDate, second);
        QFETCH(QStringList, listed);
        TimeSeriesService::SetSource(nullptr);
        TimeSeriesService::SetReader({});
        // New plots scale their left axis from 0 to 1, below every count.
        const auto setLeftMax = [](const QString& mode, const QString& value) {
            INISettings::SaveINISetting(
                "TimeSeries", "LeftMax", mode, QString(), INISettings::UseStore);
            INISettings::SaveINISetting(
                "TimeSeries", "LeftMaxVal", value, QString(), INISettings::UseStore);
        };
        setLeftMax("Manual", "1");
        const auto restore = qScopeGuard([&] {
            setLeftMax("Fit Data", "100");
            TimeSeriesService::SetReader(SeriesFixture::readRows);
        });
        const qint32 ae = study->addAE("Aspirin", true);
        const qint32 drug = study->addDrug("Drug A", true, false, false);
        study->addReport(ae, drug, first, 3, 100);
        study->addReport(ae, drug, second, 5, 100);
        ScriptedPrompts prompts;
        frmMain main;
        main.show();
        QVERIFY(
            MainTravenor::ShowPlotWindow(main, view("Time Series for Con", "Aspirin~Drug A"), {}));
        auto* w = qobject_cast<frmTimeChild*>(main.mdiArea()->subWindowList().first()->widget());
        QVERIFY(w);
        QVERIFY2(prompts.shown.isEmpty(), qPrintable(prompts.titles().join(",")));
        const TimeAxis& time = w->Document.PlotInfo.TimeAxis;
        const PlotLine& line = w->Document.TimeSeriesLines(0, 1);
        QCOMPARE(line.pointCount(), 2);
        for (int p = 1; p <= 2; ++p)
            QVERIFY2(time.MinVal <= line.Points[p].DecimalDate
                    && line.Points[p].DecimalDate <= time.MaxVal,
                qPrintable(QString::number(line.Points[p].DecimalDate, 'g', 17)));
        auto* offScale = w->findChild<QComboBox*>(QStringLiteral("cboOffScale"));
        QCOMPARE(offScale->count(), listed.size());
        for (int i = 0; i < listed.size(); ++i)
            QVERIFY2(offScale->itemText(i).startsWith("Drug A " + listed[i]),
                qPrintable(offScale->itemText(i)));
        markSaved(*w);
        main.close();
    }

    // A refused study check takes the first series back: the window stays empty.
    // A plot read from the study has the axis units " ": Plot Options opened
    // and cancelled without an edit asks nothing.
    void plotOptionsOfAStudyPlot()
    {
        TimeSeriesService::SetSource(nullptr);
        TimeSeriesService::SetReader({});
        const auto restore
            = qScopeGuard([] { TimeSeriesService::SetReader(SeriesFixture::readRows); });
        const qint32 ae = study->addAE("Aspirin", true);
        const qint32 drug = study->addDrug("Drug A", true, false, false);
        study->addReport(ae, drug, QDate(2020, 1, 15), 3, 100);
        study->addReport(ae, drug, QDate(2020, 7, 15), 5, 100);
        ScriptedPrompts prompts;
        frmTimeChild w;
        showAspirinWithDrugA(w);
        QCOMPARE(w.Document.PlotInfo.LeftAxis.Units, QStringLiteral(" "));
        const PlotOptionsSeen seen = plotOptionsOpenedBy([&] { w.mnuOptions_Click(); });
        QCOMPARE(seen.page, QStringLiteral("&Vertical Axes"));
        QCOMPARE(seen.offered, (QList<bool> {true, true, true}));
        QCOMPARE(prompts.titles(), QStringList());
        markSaved(w);
    }

    void declinedCheckTakesTheSeriesBack()
    {
        DBWrapper().setClsDB32({});
        ScriptedPrompts prompts;
        frmTimeChild w;
        showAspirinWithDrugA(w);
        QCOMPARE(prompts.titles(), QStringList {"Missing Database"});
        QCOMPARE(w.Document.TimeSeriesCount[0], qint16(0));
        checkInStep(w);
        QVERIFY(w.childMenus().at(1)->menuAction()->isVisible()); // the empty Edit menu
        QVERIFY(!w.childMenus().at(2)->menuAction()->isVisible());
    }

    // A failing study query is told once and leaves the plot as it was.
    void failedReadLeavesThePlot()
    {
        ScriptedPrompts prompts;
        frmTimeChild w;
        showAspirinWithDrugA(w);
        QCOMPARE(w.Document.TimeSeriesCount[0], qint16(1));
        source->fail = true;
        QVERIFY(!w.RefreshView("database"));
        QCOMPARE(prompts.titles(), QStringList {"Database Error"});
        QCOMPARE(w.Document.TimeSeriesCount[0], qint16(1));
        // Adding fails the same way: nothing added, one message.
        picks << QStringList {"Drug B", "Drug C"};
        w.AddSeries(false, false);
        QCOMPARE(prompts.titles().size(), 2);
        QCOMPARE(entries(w, 0), QStringList {"Drug A"});
        checkInStep(w);
        markSaved(w); // closes without a question
    }

    // Which blocks of a refresh run: the study read, the axis settings handed
    // in, or only the repaint; a declined study check repaints nothing.
    void refreshView_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<bool>("axes");
        QTest::addColumn<bool>("study");
        QTest::addColumn<bool>("result");
        QTest::addColumn<int>("reads");
        QTest::addColumn<int>("paints");
        QTest::addColumn<bool>("axesTaken");
        QTest::newRow("DATABASE, any case")
            << "DATABASE" << false << true << true << 1 << 1 << false;
        QTest::newRow("Axes taken back") << "Axes" << true << true << true << 0 << 1 << true;
        QTest::newRow("Axes without settings: repaint")
            << "Axes" << false << true << true << 0 << 1 << false;
        QTest::newRow("declined check") << "Database" << false << false << false << 0 << 0 << false;
    }
    void refreshView()
    {
        QFETCH(QString, what);
        QFETCH(bool, axes);
        QFETCH(bool, study);
        QFETCH(bool, result);
        QFETCH(int, reads);
        QFETCH(int, paints);
        QFETCH(bool, axesTaken);
        ScriptedPrompts prompts;
        frmTimeChild w;
        showAspirinWithDrugA(w);
        QString one = "~";
        w.Add(one); // one character: nothing added
        QCOMPARE(w.Document.TimeSeriesCount[0], qint16(1));
        if (!study)
            DBWrapper().setClsDB32({});
        PlotInfo settings = w.Document.PlotInfo;
        settings.LeftAxis.ShowRegressionLine = true;
        const int readsBefore = source->requests.size();
        auto* picture = w.findChild<TimePlotPicture*>("picMem");
        const int paintsBefore = picture->renderCount();
        QCOMPARE(w.RefreshView(what, axes ? &settings : nullptr), result);
        QCOMPARE(source->requests.size() - readsBefore, reads);
        QCOMPARE(picture->renderCount() - paintsBefore, paints);
        QCOMPARE(w.Document.PlotInfo.LeftAxis.ShowRegressionLine, axesTaken);
        markSaved(w);
    }

    // Plot Options opens on the window's own axis settings and hands each
    // Apply back to the window, which keeps what was applied.
    void plotOptionsEditTheWindowsAxes()
    {
        ScriptedPrompts prompts;
        frmTimeChild w;
        showAspirinWithDrugA(w);
        w.Document.PlotInfo.LeftAxis.Ticks = TicksManual;
        w.Document.PlotInfo.LeftAxis.ManualTicksVal = 4;
        QString shownTicks;
        double keptBeforeOK = 0;
        QTimer::singleShot(0, this, [&] {
            auto* dialog = qobject_cast<frmEditPlot*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            auto* ticks = dialog->findChild<QLineEdit*>(QStringLiteral("txtTicks_0"));
            shownTicks = ticks->text();
            ticks->setText(QStringLiteral("6"));
            dialog->cmdApply_Click();
            keptBeforeOK = w.Document.PlotInfo.LeftAxis.ManualTicksVal;
            dialog->cmdOK_Click();
        });
        w.action(QStringLiteral("mnuOptions"))->trigger();
        QCOMPARE(shownTicks, QStringLiteral("4"));
        QCOMPARE(keptBeforeOK, 6.0);
        QCOMPARE(w.Document.PlotInfo.LeftAxis.ManualTicksVal, 6.0);
        QVERIFY(prompts.shown.isEmpty());
        markSaved(w);
    }

    void caption_data()
    {
        QTest::addColumn<bool>("scatter");
        QTest::addColumn<bool>("con");
        QTest::addColumn<bool>("scatterCon");
        QTest::addColumn<QString>("caption");
        QTest::newRow("time series") << false << true << true << "Time Series Plot for AE";
        QTest::newRow("scatter, AE vs AE")
            << true << true << true << "Scatter Plot for AE (Y) vs. X1 (X)";
        QTest::newRow("scatter, AE at drug")
            << true << true << false << "Scatter Plot for AE at X1\tmore (X)";
        QTest::newRow("drug against AE") << true << false << true << "Scatter Plot for X1 at AE\tg";
        QTest::newRow("drug vs drug")
            << true << false << false << "Scatter Plot for AE\tg vs. X1\tmore";
    }
    void caption()
    {
        QFETCH(bool, scatter);
        QFETCH(bool, con);
        QFETCH(bool, scatterCon);
        QFETCH(QString, caption);
        frmTimeChild w;
        w.setScatterGraph(scatter);
        w.setCongraph(con);
        w.setMajorItem("AE\tg");
        w.setScatterConGraph(scatterCon);
        w.setScatterMajorItem("X1\tmore");
        w.SetCaption();
        QCOMPARE(w.windowTitle(), caption);
        QCOMPARE(w.Document.UserText, caption);
    }

    // ScatterMajorItem goes where ScatterConGraph points at the moment.
    void scatterMajorItemFollowsTheFlagOfTheMoment()
    {
        frmTimeChild w;
        w.setScatterMajorItem("Drug");
        w.setScatterConGraph(true);
        QCOMPARE(w.Document.PlotInfo.ScatterAxisWell, QStringLiteral("Drug"));
        QVERIFY(w.ScatterMajorItem().isEmpty());
    }

    void closeQuestion_data()
    {
        QTest::addColumn<bool>("scatter");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<QString>("text");
        QTest::newRow("time series, design title")
            << false << "" << int(Prompt::No) << true
            << "This Time Series plot (Title) has changed.  Do you wish to save your changes?";
        QTest::newRow("scatter, own title, cancelled")
            << true << "  Trial 3 " << int(Prompt::Cancel) << false
            << "This Scatter plot (Trial 3) has changed.  Do you wish to save your changes?";
        QTest::newRow("no title, Yes saves nothing: stays")
            << false << " " << int(Prompt::Yes) << false
            << "This Time Series plot has changed.  Do you wish to save your changes?";
    }
    void closeQuestion()
    {
        QFETCH(bool, scatter);
        QFETCH(QString, title);
        QFETCH(int, answer);
        QFETCH(bool, closes);
        QFETCH(QString, text);
        DBWrapper().setClsDB32({}); // no study: the design title stays
        auto* w = new frmTimeChild;
        QPointer<frmTimeChild> alive(w);
        w->setScatterGraph(scatter);
        w->SetCaption();
        if (!title.isEmpty())
            w->findChild<QLineEdit*>("txtTitle")->setText(title);
        w->AppendLine("AE", "Drug");
        ScriptedPrompts prompts;
        prompts.answer(Prompt::Answer(answer));
        w->show();
        w->close();
        QCOMPARE(prompts.shown.size(), 1);
        QCOMPARE(prompts.shown.first().text, text);
        QCOMPARE(prompts.shown.first().buttons, Prompt::Buttons::YesNoCancel);
        QCOMPARE(prompts.shown.first().icon, Prompt::Icon::Question);
        QCOMPARE(alive.isNull() || !alive->isVisible(), closes);
        if (alive) {
            alive->Document.FileName = "saved";
            delete alive;
        }
    }

    // File > Close in the main window's menu bar closes the window's frame,
    // after the question on closing when the plot changed; the main window's
    // own menus come back. Cancel keeps the window, its frame and its menus.
    void fileCloseClosesTheFrame_data()
    {
        QTest::addColumn<bool>("changed");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closes");
        QTest::newRow("unchanged: no question") << false << int(Prompt::Cancel) << true;
        QTest::newRow("changed, No") << true << int(Prompt::No) << true;
        QTest::newRow("changed, Cancel") << true << int(Prompt::Cancel) << false;
    }
    void fileCloseClosesTheFrame()
    {
        QFETCH(bool, changed);
        QFETCH(int, answer);
        QFETCH(bool, closes);
        ScriptedPrompts prompts;
        frmMain main;
        main.show();
        QVERIFY(
            MainTravenor::ShowPlotWindow(main, view("Time Series for Con", "Aspirin~Drug A"), {}));
        QMdiSubWindow* frame = main.mdiArea()->subWindowList().value(0);
        QVERIFY(frame);
        auto* w = qobject_cast<frmTimeChild*>(frame->widget());
        if (!changed)
            markSaved(*w);
        prompts.answer(Prompt::Answer(answer));
        const auto menuNamed = [&main](const QString& name) -> QMenu* {
            for (QAction* a : main.menuBar()->actions())
                if (a->menu() && a->menu()->objectName() == name)
                    return a->menu();
            return nullptr;
        };
        QMenu* file = menuNamed(QStringLiteral("mnuFile"));
        QVERIFY(file && w->childMenus().contains(file));
        QAction* close = nullptr;
        for (QAction* a : file->actions())
            if (a->objectName() == QLatin1String("mnuClose"))
                close = a;
        QVERIFY(close);
        close->trigger();
        QCOMPARE(prompts.shown.size(), changed ? 1 : 0);
        QList<QAction*> expected;
        if (closes) {
            QTRY_VERIFY(main.mdiArea()->subWindowList().isEmpty());
            for (QMenu* m : main.ownMenuList())
                expected << m->menuAction();
        } else {
            QCOMPARE(main.mdiArea()->subWindowList(), QList<QMdiSubWindow*> {frame});
            QVERIFY(w->isVisible());
            QCOMPARE(frame->windowTitle(), QStringLiteral("Time Series Plot for Aspirin"));
            for (QMenu* m : w->childMenus())
                expected << m->menuAction();
            markSaved(*w);
        }
        QCOMPARE(main.menuBar()->actions(), expected);
        main.close();
    }

    void unchangedPlotClosesWithoutQuestion()
    {
        ScriptedPrompts prompts;
        auto* w = new frmTimeChild;
        w->SetCaption();
        w->show();
        QVERIFY(w->close());
        QVERIFY(prompts.shown.isEmpty());
    }

    // Every series command leaves the legend, the counts and the axis numbers
    // in step.
    void seriesCommands()
    {
        frmTimeChild w;
        w.setCongraph(false);
        setThreeLeftOneRight(w);
        checkInStep(w);
        QVERIFY(!w.childMenus().at(1)->menuAction()->isVisible());
        QVERIFY(w.childMenus().at(2)->menuAction()->isVisible());
        QCOMPARE(int(w.Document.TimeSeriesLines(0, 3).Symbol), 5 * 256 + 3);

        w.MoveLine(1, 0, 3, 0);
        QCOMPARE(entries(w, 0), (QStringList {"B", "A", "C"}));
        checkInStep(w);
        w.MoveLine(1, 1, 1, 0); // the only right series to the top of the left
        QCOMPARE(entries(w, 0), (QStringList {"X", "B", "A", "C"}));
        QVERIFY(entries(w, 1).isEmpty());
        QVERIFY(w.Document.PlotInfo.RightAxis.Units.isEmpty());
        checkInStep(w);
        QVERIFY(w.childMenus().at(2)->menuAction()->isVisible()); // the Edit menu stays

        legend(w, 0)->item(0)->setSelected(true);
        legend(w, 0)->item(2)->setSelected(true);
        w.DeleteSelectedLines(0);
        QCOMPARE(entries(w, 0), (QStringList {"B", "C"}));
        QCOMPARE(w.Document.TimeSeriesLines(0, 2).Constituent, QStringLiteral("C"));
        checkInStep(w);

        w.action("mnuPopSelectAlli")->trigger();
        w.action("mnuPopDeletei")->trigger();
        checkInStep(w);
        QVERIFY(w.childMenus().at(1)->menuAction()->isVisible()); // "&Edit" with "&Add Series..."
        QCOMPARE(w.action("mnuAdd")->text(), QStringLiteral("&Add Series..."));
    }

    // "Delete Series" of the popup removes the selected entries of the list
    // clicked; its Edit-menu twin those of both lists.
    void deleteTwins()
    {
        frmTimeChild w;
        w.SetCaption();
        for (const char* name : {"A", "B"})
            w.AppendLine(name, "Drug");
        w.ActiveLegend = 1;
        for (const char* name : {"X", "Y"})
            w.AppendLine(name, "Drug");
        for (int side : {0, 1})
            legend(w, side)->item(0)->setSelected(true);
        w.ActiveLegend = 0;
        w.action("mnuPopDelete")->trigger();
        QCOMPARE(entries(w, 0), QStringList {"B"});
        QCOMPARE(entries(w, 1), (QStringList {"X", "Y"}));
        legend(w, 0)->item(0)->setSelected(true);
        w.action("mnuPopDeletei")->trigger();
        QVERIFY(entries(w, 0).isEmpty());
        QCOMPARE(entries(w, 1), QStringList {"Y"});
        QCOMPARE(legend(w, 0)->currentRow(), -1);
        checkInStep(w);
        markSaved(w);
    }

    // Dragging entries with the mouse moves series within and between lists.
    void dragMovesSeries_data()
    {
        QTest::addColumn<int>("fromSide");
        QTest::addColumn<int>("fromRow");
        QTest::addColumn<int>("toSide");
        QTest::addColumn<double>("toRow"); // row (0-based) of the release, may be fractional
        QTest::addColumn<QStringList>("left");
        QTest::addColumn<QStringList>("right");
        const QStringList unchanged {"A", "B", "C"};
        QTest::newRow("first onto the third")
            << 0 << 0 << 0 << 2.0 << QStringList {"B", "A", "C"} << QStringList {"X"};
        QTest::newRow("first onto the second")
            << 0 << 0 << 0 << 1.0 << unchanged << QStringList {"X"};
        QTest::newRow("first onto itself") << 0 << 0 << 0 << 0.0 << unchanged << QStringList {"X"};
        QTest::newRow("below the last")
            << 0 << 0 << 0 << 5.0 << QStringList {"B", "C", "A"} << QStringList {"X"};
        QTest::newRow("above the list") << 0 << 0 << 0 << -1.0 << unchanged << QStringList {"X"};
        QTest::newRow("right to left, second place")
            << 1 << 0 << 0 << 1.0 << QStringList {"A", "X", "B", "C"} << QStringList {};
    }
    void dragMovesSeries()
    {
        QFETCH(int, fromSide);
        QFETCH(int, fromRow);
        QFETCH(int, toSide);
        QFETCH(double, toRow);
        QFETCH(QStringList, left);
        QFETCH(QStringList, right);
        frmTimeChild w;
        setThreeLeftOneRight(w);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QWidget* from = legend(w, fromSide)->viewport();
        QWidget* to = legend(w, toSide)->viewport();
        const int rowPx = Twips::toPixelsY(w.LegendItemHeight);
        const QPoint press(20, int((fromRow + 0.5) * rowPx));
        QTest::mousePress(from, Qt::LeftButton, {}, press);
        QCOMPARE(from->cursor().shape(), Qt::SizeVerCursor);
        // The release is reported to the list where the drag began.
        const QPoint target = to->mapTo(&w, QPoint(20, int((toRow + 0.5) * rowPx)));
        QTest::mouseRelease(from, Qt::LeftButton, {}, from->mapFrom(&w, target));
        QCOMPARE(entries(w, 0), left);
        QCOMPARE(entries(w, 1), right);
        QCOMPARE(w.DragRow, -1);
        QVERIFY(from->cursor().shape() != Qt::SizeVerCursor);
        checkInStep(w);
        markSaved(w);
    }

    // A drag moves the series the user took and leaves it the one selection of
    // both lists, current in its list, whatever the pointer passed over and
    // whatever was selected before; the Edit menu then acts on it alone.
    void dragKeepsTheSeriesChosen_data()
    {
        QTest::addColumn<int>("toSide");
        QTest::addColumn<double>("toRow");        // row (0-based) of the release, may be fractional
        QTest::addColumn<bool>("othersSelected"); // B and X selected before, A taken with them
        QTest::addColumn<QStringList>("left");
        QTest::addColumn<QStringList>("right");
        QTest::newRow("down the list")
            << 0 << 2.0 << false << QStringList {"B", "A", "C"} << QStringList {"X"};
        QTest::newRow("down the list, others selected")
            << 0 << 2.0 << true << QStringList {"B", "A", "C"} << QStringList {"X"};
        QTest::newRow("below the last")
            << 0 << 5.0 << true << QStringList {"B", "C", "A"} << QStringList {"X"};
        QTest::newRow("to the other list")
            << 1 << 1.0 << true << QStringList {"B", "C"} << QStringList {"X", "A"};
    }
    void dragKeepsTheSeriesChosen()
    {
        QFETCH(int, toSide);
        QFETCH(double, toRow);
        QFETCH(bool, othersSelected);
        QFETCH(QStringList, left);
        QFETCH(QStringList, right);
        frmTimeChild w;
        setThreeLeftOneRight(w);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QWidget* from = legend(w, 0)->viewport();
        QWidget* to = legend(w, toSide)->viewport();
        const int rowPx = Twips::toPixelsY(w.LegendItemHeight);
        const auto at = [&](double row) { return QPoint(20, int((row + 0.5) * rowPx)); };
        if (othersSelected) {
            QTest::mouseClick(from, Qt::LeftButton, {}, at(1));
            QTest::mouseClick(from, Qt::LeftButton, Qt::ControlModifier, at(0));
            legend(w, 1)->item(0)->setSelected(true);
        }
        // The drag passes over the rows between on its way; the release is
        // reported to the list where it began.
        QTest::mousePress(from, Qt::LeftButton, {}, at(0));
        for (double row = 0.5; row < toRow; row += 0.5)
            QTest::mouseMove(from, from->mapFrom(&w, to->mapTo(&w, at(row))));
        QTest::mouseRelease(from, Qt::LeftButton, {}, from->mapFrom(&w, to->mapTo(&w, at(toRow))));
        QCOMPARE(entries(w, 0), left);
        QCOMPARE(entries(w, 1), right);
        const auto selected = [&w] {
            QStringList names;
            for (int side : {0, 1})
                for (const QListWidgetItem* item : legend(w, side)->selectedItems())
                    names << item->text().trimmed();
            return names;
        };
        QCOMPARE(selected(), QStringList {"A"});
        QCOMPARE(legend(w, toSide)->currentItem()->text().trimmed(), QStringLiteral("A"));
        QCOMPARE(w.ActiveLegend, toSide);
        checkInStep(w);

        // Opening the Edit menu, then Delete Series (Ctrl+X).
        w.mnuEdit_Click();
        QCOMPARE(selected(), QStringList {"A"});
        w.action("mnuPopDeletei")->trigger();
        left.removeAll("A");
        right.removeAll("A");
        QCOMPARE(entries(w, 0), left);
        QCOMPARE(entries(w, 1), right);
        markSaved(w);
    }

    // Right releases: the empty list's popup, an entry's popup (adding the
    // entry to the selection), nothing below the last entry.
    void popups()
    {
        frmTimeChild w;
        QStringList shown;
        w.setPopupShower([&](QMenu* menu, const QPoint&) { shown << menu->objectName(); });
        w.SetCaption();
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QWidget* left = legend(w, 0)->viewport();
        QTest::mouseRelease(left, Qt::RightButton, {}, QPoint(20, 5));
        QCOMPARE(shown, QStringList {"mnuEmpty"});
        QCOMPARE(w.action("mnuEmptyAdd")->text(), QStringLiteral("Select Plot Type"));
        w.setMajorItem("Drug");
        for (const char* name : {"A", "B", "C", "D"})
            w.AppendLine(name, "Drug");
        legend(w, 0)->item(0)->setSelected(true);
        const int rowPx = Twips::toPixelsY(w.LegendItemHeight);
        QTest::mouseRelease(left, Qt::RightButton, {}, QPoint(20, int(2.5 * rowPx)));
        QCOMPARE(shown.last(), QStringLiteral("mnuPopup"));
        QVERIFY(legend(w, 0)->item(0)->isSelected());
        QVERIFY(legend(w, 0)->item(2)->isSelected());
        QCOMPARE(w.CurrentLine[0], 3);
        QCOMPARE(w.action("mnuPopSelect")->text(), QStringLiteral("Set Constituents..."));
        QVERIFY(!w.action("mnuPopDates")->isVisible());
        // Below the last entry: no popup, the selection as it was.
        shown.clear();
        QTest::mouseRelease(left, Qt::RightButton, {}, QPoint(20, int(5.5 * rowPx)));
        QVERIFY(shown.isEmpty());
        QCOMPARE(w.CurrentLine[0], 6);
        QCOMPARE(legend(w, 0)->selectedItems().size(), 2);
        // The empty right list's popup now offers to add.
        QTest::mouseRelease(legend(w, 1)->viewport(), Qt::RightButton, {}, QPoint(20, 5));
        QCOMPARE(shown, QStringList {"mnuEmpty"});
        QCOMPARE(w.action("mnuEmptyAdd")->text(), QStringLiteral("Add Series..."));
        QCOMPARE(w.ActiveLegend, 1);

        // Shift+F10 from the empty right list opens the popup of the left
        // list's current entry and makes the left list active.
        shown.clear();
        legend(w, 0)->setCurrentRow(1, QItemSelectionModel::NoUpdate);
        w.ActiveLegend = 1;
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w)); // keys reach an active window only
        legend(w, 1)->setFocus();
        QTest::keyClick(legend(w, 1), Qt::Key_F10, Qt::ShiftModifier);
        QCOMPARE(shown, QStringList {"mnuPopup"});
        QCOMPARE(w.ActiveLegend, 0);
        QCOMPARE(w.CurrentLine[0], 2);
        markSaved(w);
    }

    // The Edit and View menus act on the list in use.
    void menusOpening()
    {
        frmTimeChild w;
        w.setScatterGraph(true);
        w.setCongraph(false);
        w.setMajorItem("Drug");
        w.SetCaption();
        w.mnuView_Click();
        QVERIFY(!w.action("mnuPopPickSamplesi")->isEnabled());
        QVERIFY(!w.action("mnuSummary")->isEnabled());
        w.ActiveLegend = 1;
        w.AppendLine("A", "Drug");
        w.AppendLine("B", "Drug");
        w.ActiveLegend = 0;
        w.mnuEdit_Click();
        QCOMPARE(w.ActiveLegend, 1);
        QCOMPARE(legend(w, 1)->currentRow(), 0);
        QVERIFY(legend(w, 1)->item(0)->isSelected());
        QCOMPARE(w.CurrentLine[1], 1);
        QCOMPARE(w.action("mnuPopSelecti")->text(), QStringLiteral("Set Cons&tituents..."));
        QCOMPARE(w.action("mnuSetMajor")->text(), QStringLiteral("Change Well"));
        QVERIFY(w.action("mnuPopDatesi")->isVisible());
        QCOMPARE(w.action("mnuPopDatesi")->text(), QStringLiteral("Set &Dates for Plot..."));
        // A scatter series shows its regression line: the check follows it.
        QVERIFY(w.action("mnuPopShowRegressioni")->isChecked());
        w.mnuView_Click();
        QVERIFY(w.action("mnuSummary")->isEnabled());
        markSaved(w);
    }

    // The tooltip shows the regression of the series under the pointer.
    void tooltip()
    {
        frmTimeChild w;
        w.SetCaption();
        w.AppendLine("A", "Drug");
        w.AppendLine("B", "Drug");
        PlotLine& b = w.Document.TimeSeriesLines(0, 2);
        b.RegressionSlope = 1.234567;
        b.RegressionYIntercept = -0.5;
        b.CorrelationCoefficient = 0.9876543;
        w.lstLegend_MouseMove(0, 100, rowMiddle(w, 1));
        QCOMPARE(
            legend(w, 0)->toolTip(), QStringLiteral(" slope: 1.2346  y-int: -0.5  cc: 0.98765"));
        w.lstLegend_MouseMove(0, 100, rowMiddle(w, 0));
        QCOMPARE(legend(w, 0)->toolTip(), QStringLiteral(" no regression line"));
        w.lstLegend_MouseMove(0, 100, rowMiddle(w, 5));
        QVERIFY(legend(w, 0)->toolTip().isEmpty());
        markSaved(w);
    }

    // The marker strip draws each visible row's marker beside it, also after
    // the list has scrolled, at one size whatever the series' size class.
    void symbolStrip()
    {
        frmTimeChild w;
        w.SetCaption();
        for (int i = 1; i <= 12; ++i)
            w.AppendLine(QStringLiteral("S%1").arg(i), "Drug");
        for (int i = 1; i <= 12; ++i) {
            PlotLine& line = w.Document.TimeSeriesLines(0, i);
            line.Colour = Surface::rgb(i * 20, 0, 0);
            line.Symbol = qint16((i % 2 ? 3 : 9) * 256 + 100); // filled squares
        }
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QListWidget* list = legend(w, 0);
        list->scrollToItem(list->item(3), QAbstractItemView::PositionAtTop);
        QTRY_COMPARE(list->indexAt(QPoint(1, 1)).row(), 3);
        const QImage shot = list->viewport()->grab().toImage();
        const auto* delegate = qobject_cast<LegendSymbolDelegate*>(list->itemDelegate());
        QVERIFY(delegate);
        const int rowPx = list->visualItemRect(list->item(3)).height();
        QVector<int> sizes;
        for (int r = 0; r < 3; ++r) {
            // The centre of row r's strip holds the colour of series 4 + r.
            const QPoint centre(delegate->stripWidth() / 2, r * rowPx + rowPx / 2);
            QCOMPARE(QColor(shot.pixel(centre)).red(), (4 + r) * 20);
            int width = 0;
            for (int x = 0; x < delegate->stripWidth(); ++x)
                if (QColor(shot.pixel(x, centre.y())).red() == (4 + r) * 20)
                    ++width;
            sizes << width;
        }
        QCOMPARE(sizes.at(0), sizes.at(1)); // size classes 9 and 3 look alike
        QVERIFY(sizes.at(0) > 0);
        markSaved(w);
    }

    // The plot is drawn into its picture when the document or the size
    // changes; a paint alone copies it.
    void plotIsCached()
    {
        frmTimeChild w;
        w.SetCaption();
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto* picture = w.findChild<TimePlotPicture*>("picMem");
        const int before = picture->renderCount();
        picture->repaint();
        QCOMPARE(picture->renderCount(), before);
        w.Form_Paint();
        QCOMPARE(picture->renderCount(), before + 1);
    }

    // A right click beside or below the plot opens Plot Options on the page
    // of that axis, offering the pages of the plot's kind.
    void rightClickOnThePlot_data()
    {
        QTest::addColumn<bool>("scatter");
        QTest::addColumn<int>("button");
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        QTest::addColumn<QString>("page"); // empty: no dialog
        QTest::addColumn<QList<bool>>("offered");
        const QList<bool> timeSeries {true, true, false};
        const QList<bool> scatterPlot {true, false, true};
        QTest::newRow("left of the plot")
            << false << 2 << -0.1 << 0.5 << "&Vertical Axes" << timeSeries;
        QTest::newRow("exactly X 0") << false << 2 << 0.0 << 0.5 << "" << timeSeries;
        QTest::newRow("exactly X 1") << false << 2 << 1.0 << 0.5 << "" << timeSeries;
        QTest::newRow("right: axis not shown") << false << 2 << 1.1 << 0.5 << "" << timeSeries;
        QTest::newRow("below, X 0: time axis")
            << false << 2 << 0.0 << -0.1 << "&Time Axis" << timeSeries;
        QTest::newRow("below, scatter X axis")
            << true << 2 << 0.0 << -0.1 << "&Scatter Plot X Axis" << scatterPlot;
        QTest::newRow("left of a scatter plot")
            << true << 2 << -0.1 << 0.5 << "&Vertical Axes" << scatterPlot;
        QTest::newRow("inside") << false << 2 << 0.5 << 0.5 << "" << timeSeries;
        QTest::newRow("left button") << false << 1 << -0.1 << 0.5 << "" << timeSeries;
    }
    void rightClickOnThePlot()
    {
        QFETCH(bool, scatter);
        QFETCH(int, button);
        QFETCH(double, x);
        QFETCH(double, y);
        QFETCH(QString, page);
        QFETCH(QList<bool>, offered);
        ScriptedPrompts prompts;
        frmTimeChild w;
        w.setScatterGraph(scatter);
        w.SetCaption();
        w.Document.PlotInfo.LeftAxis.ShowAxis = true;
        const PlotOptionsSeen seen = plotOptionsOpenedBy([&] { w.picMem_MouseUp(button, x, y); });
        QCOMPARE(seen.page, page);
        if (!page.isEmpty())
            QCOMPARE(seen.offered, offered);
    }

    // Typing in the user-text box measures the text on the plot's surface;
    // a right click on the plot afterwards still finds its axes.
    void rightClickAfterTyping()
    {
        ScriptedPrompts prompts;
        frmTimeChild w;
        w.SetCaption();
        w.Document.PlotInfo.LeftAxis.ShowAxis = true;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.Form_Paint();
        auto* picture = w.findChild<TimePlotPicture*>("picMem");
        const QPoint leftOfThePlot = picture->Surface().toDevice(-0.05, 0.5).toPoint();
        QVERIFY(picture->rect().contains(leftOfThePlot));
        auto* box = w.findChild<QPlainTextEdit*>("txtUserText");
        box->setFocus();
        QTest::keyClicks(box, "Seen by");
        QTest::keyClick(box, Qt::Key_Return);
        QTest::keyClicks(box, "the study team");
        const PlotOptionsSeen seen = plotOptionsOpenedBy(
            [&] { QTest::mouseClick(picture, Qt::RightButton, {}, leftOfThePlot); });
        QCOMPARE(seen.page, QStringLiteral("&Vertical Axes"));
    }

    void ctrlPPrints()
    {
        frmTimeChild w;
        int printed = 0;
        w.setPrintHook([&] { ++printed; });
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w)); // keys reach an active window only
        legend(w, 0)->setFocus();
        QTest::keyClick(legend(w, 0), Qt::Key_P, Qt::ControlModifier);
        QTest::keyClick(legend(w, 0), Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(printed, 2);
    }

    // --- adding series ---

    void insertBeforeTheCurrentSeries()
    {
        frmTimeChild w;
        w.setCongraph(true);
        w.setMajorItem("AE");
        w.SetCaption();
        for (const char* name : {"D1", "D2", "D3", "D4", "D5"})
            w.AppendLine("AE", name);
        legend(w, 0)->item(3)->setSelected(true);
        w.CurrentLine[0] = 3;
        picks << QStringList {"N1", "N2"};
        w.AddSeries(false, false);
        QCOMPARE(entries(w, 0), (QStringList {"D1", "D2", "N1", "N2", "D3", "D4", "D5"}));
        QVERIFY(!legend(w, 0)->item(2)->isSelected());
        QVERIFY(!legend(w, 0)->item(3)->isSelected());
        QVERIFY(legend(w, 0)->item(5)->isSelected()); // D4's mark moved with it
        QCOMPARE(w.Document.TimeSeriesLines(0, 3).Constituent, QStringLiteral("AE"));
        QCOMPARE(pickRequests.size(), 1);
        QVERIFY(!pickRequests.first().Constituents); // drugs for an adverse-event plot
        checkInStep(w);
        markSaved(w);
    }

    void appendBelowTheLast()
    {
        frmTimeChild w;
        w.setMajorItem("Drug");
        w.SetCaption();
        for (const char* name : {"A", "B", "C", "D"})
            w.AppendLine(name, "Drug");
        w.CurrentLine[0] = 7; // the empty area below the last series
        w.NextSeriesNumber = 13;
        picks << QStringList {"E", "F", "G"};
        w.AddSeries(false, false);
        QCOMPARE(entries(w, 0), (QStringList {"A", "B", "C", "D", "E", "F", "G"}));
        QCOMPARE(w.CurrentLine[0], 5);
        QCOMPARE(w.Document.TimeSeriesLines(0, 5).Colour, SeriesOperations::PaletteColour(13));
        QCOMPARE(w.Document.TimeSeriesLines(0, 6).Colour, SeriesOperations::PaletteColour(1));
        QCOMPARE(int(w.Document.TimeSeriesLines(0, 5).Symbol), 5 * 256 + 14);
        QCOMPARE(int(w.Document.TimeSeriesLines(0, 7).Symbol), 5 * 256 + 16);
        QCOMPARE(w.NextSeriesNumber, 16);
        checkInStep(w);
        markSaved(w);
    }

    // The 7th series gets marker 8, as appended series do.
    void seventhSeriesIsNoOutlier()
    {
        frmTimeChild w;
        w.setMajorItem("Drug");
        w.SetCaption();
        w.NextSeriesNumber = 7;
        picks << QStringList {"A"};
        w.AddSeries(false, false);
        QCOMPARE(int(w.Document.TimeSeriesLines(0, 1).Symbol) & 0xFF, 8);
        markSaved(w);
    }

    void blankNameAddsAnEmptySeries()
    {
        frmTimeChild w;
        w.setMajorItem("Drug");
        w.SetCaption();
        picks << QStringList {"", "B"};
        w.AddSeries(false, false);
        QCOMPARE(w.Document.TimeSeriesCount[0], qint16(2));
        QVERIFY(w.Document.TimeSeriesLines(0, 1).Well.isEmpty());
        QCOMPARE(w.Document.TimeSeriesLines(0, 1).Colour, SeriesOperations::SeriesColour(1));
        QCOMPARE(w.Document.TimeSeriesLines(0, 2).Colour, SeriesOperations::SeriesColour(1));
        QCOMPARE(w.NextSeriesNumber, 2);
        markSaved(w);
    }

    // A scatter plot that follows an adverse event keeps its named series.
    void scatterSeriesStay()
    {
        frmTimeChild w;
        w.setScatterGraph(true);
        w.setCongraph(true);
        w.setMajorItem("AE");
        w.SetCaption();
        picks << QStringList {"D1", "D2"};
        w.AddSeries(false, false);
        QCOMPARE(entries(w, 0), (QStringList {"D1", "D2"}));
        QCOMPARE(w.Document.ScatterLines.upperBound(), 2);
        checkInStep(w);
        markSaved(w);
    }

    void error100TakesTheSeriesBack()
    {
        frmTimeChild w;
        w.setMajorItem("Drug");
        w.SetCaption();
        picks << QStringList {"A", "error100", "C"};
        w.AddSeries(false, false);
        QCOMPARE(entries(w, 0), (QStringList {"A", "C"}));
        checkInStep(w);
        markSaved(w);
    }

    void cancelAddsNothing()
    {
        frmTimeChild w;
        w.setMajorItem("Drug");
        w.SetCaption();
        w.AddSeries(false, false); // no picks: cancelled
        QCOMPARE(w.Document.TimeSeriesCount[0], qint16(0));
        QVERIFY(w.childMenus().at(1)->menuAction()->isVisible());
    }

    void replaceSelected()
    {
        frmTimeChild w;
        w.setMajorItem("Drug");
        w.SetCaption();
        for (const char* name : {"A", "B", "C"})
            w.AppendLine(name, "Drug");
        legend(w, 0)->item(0)->setSelected(true);
        legend(w, 0)->item(2)->setSelected(true);
        picks << QStringList {"a"} << QStringList {"Z"};
        w.AddSeries(true, false); // "a" differs only in case from A
        QCOMPARE(entries(w, 0), (QStringList {"A", "B", "a"}));
        QCOMPARE(pickRequests.first().Single, true);
        QCOMPARE(pickRequests.first().Preselection, QStringLiteral("A"));
        w.AddSeries(true, false);
        QCOMPARE(entries(w, 0), (QStringList {"Z", "B", "Z"}));
        QCOMPARE(w.Document.TimeSeriesLines(0, 3).Constituent, QStringLiteral("Z"));
        // Nothing current or selected: no dialog.
        legend(w, 0)->clearSelection();
        legend(w, 0)->setCurrentRow(-1);
        w.AddSeries(true, false);
        QCOMPARE(pickRequests.size(), 2);
        markSaved(w);
    }

    void setMajor()
    {
        frmTimeChild w;
        w.setCongraph(true);
        w.setMajorItem("AE1");
        w.SetCaption();
        w.AppendLine("AE1", "D1");
        w.Document.PlotInfo.LeftAxis.Units = "mg";
        picks << QStringList {"  AE2 "};
        w.mnuSetMajor_Click();
        QCOMPARE(w.MajorItem(), QStringLiteral("AE2"));
        QCOMPARE(w.windowTitle(), QStringLiteral("Time Series Plot for AE2"));
        QCOMPARE(w.Document.TimeSeriesLines(0, 1).Constituent, QStringLiteral("AE2"));
        QCOMPARE(source->requests.last().Constituent, QStringLiteral("AE2"));
        // Refused in a scatter plot.
        w.setScatterGraph(true);
        picks << QStringList {"AE3"};
        w.mnuSetMajor_Click();
        QCOMPARE(w.MajorItem(), QStringLiteral("AE2"));
        markSaved(w);
    }

    // GetMajor picks the item of a new plot, and the X item of a scatter plot.
    void getMajor_data()
    {
        QTest::addColumn<bool>("scatter");
        QTest::addColumn<QList<QStringList>>("answers");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QString>("caption");
        QTest::newRow("time series")
            << false << QList<QStringList> {{"Aspirin"}} << true << "Time Series Plot for Aspirin";
        QTest::newRow("cancelled") << false << QList<QStringList> {} << false << "";
        QTest::newRow("scatter") << true << QList<QStringList> {{"Aspirin"}, {"Ibuprofen"}} << true
                                 << "Scatter Plot for Aspirin vs. Ibuprofen";
        QTest::newRow("scatter, X cancelled")
            << true << QList<QStringList> {{"Aspirin"}} << false << "";
    }
    void getMajor()
    {
        QFETCH(bool, scatter);
        QFETCH(QList<QStringList>, answers);
        QFETCH(bool, result);
        QFETCH(QString, caption);
        picks = answers;
        frmTimeChild w;
        w.setScatterGraph(scatter);
        QCOMPARE(w.GetMajor(), result);
        for (const auto& r : pickRequests)
            QVERIFY(!r.Constituents); // a drug plot: drugs are picked
        if (result) {
            w.SetCaption();
            QCOMPARE(w.windowTitle(), caption);
        }
    }

    // The real picker: the study's selections stay as they were; the pick
    // comes back in memory and no pick file is written.
    void realPickerLeavesTheStudy()
    {
        SeriesPickers::SetPicker({});
        study->addAE("Headache", false);
        study->addAE("Nausea", true);
        const QString selectedBefore = StudyFixture::column(
            study->db()->connection(), "SELECT Name || Selected FROM AE ORDER BY Name")
                                           .join(",");
        QTimer::singleShot(0, this, [] {
            auto* dialog = qobject_cast<frmCons*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            auto* list = dialog->findChild<QListWidget*>("lstCons");
            list->clearSelection();
            list->item(0)->setSelected(true); // Headache
            QTest::mouseClick(dialog->findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
        });
        frmTimeChild w;
        w.setMajorItem("Drug");
        w.SetCaption();
        w.AddSeries(false, false);
        QCOMPARE(entries(w, 0), QStringList {"Headache"});
        QCOMPARE(StudyFixture::column(
                     study->db()->connection(), "SELECT Name || Selected FROM AE ORDER BY Name")
                     .join(","),
            selectedBefore);
        QVERIFY(!QFile::exists(QDir(AppGlobals::AppFolder()).filePath("travenor.con")));
        // Cancel adds nothing.
        QTimer::singleShot(0, this, [] {
            QWidget* dialog = QApplication::activeModalWidget();
            QVERIFY(dialog);
            QTest::mouseClick(dialog->findChild<QPushButton*>("cmdCancel"), Qt::LeftButton);
        });
        w.AddSeries(false, false);
        QCOMPARE(entries(w, 0), QStringList {"Headache"});
        markSaved(w);
    }

    // The real pickers preselect what the window hands them: the adverse
    // event of the series being replaced, and the drugs of the role whose
    // dialog the drug commands opened last.
    void realPickersPreselect()
    {
        SeriesPickers::SetPicker({});
        study->addAE("Headache", false);
        study->addAE("Nausea", false);
        study->addDrug("Aspirin", true, false, false);
        study->addDrug("Warfarin", false, true, false);
        QStringList selected;
        // Notes what the next dialog shows selected in its list and cancels it.
        const auto noteAndCancel = [this, &selected](const char* listName) {
            QTimer::singleShot(0, this, [&selected, listName] {
                QWidget* dialog = QApplication::activeModalWidget();
                QVERIFY(dialog);
                selected.clear();
                for (const QListWidgetItem* item :
                    dialog->findChild<QListWidget*>(listName)->selectedItems())
                    selected << item->text();
                QTest::mouseClick(dialog->findChild<QPushButton*>("cmdCancel"), Qt::LeftButton);
            });
        };

        frmTimeChild byEvent;
        byEvent.setMajorItem("Drug");
        byEvent.SetCaption();
        byEvent.AppendLine("Nausea", "Drug");
        legend(byEvent, 0)->item(0)->setSelected(true);
        noteAndCancel("lstCons");
        byEvent.AddSeries(true, false);
        QCOMPARE(selected, QStringList {"Nausea"});
        markSaved(byEvent);

        noteAndCancel("lstWells");
        AnalysisCommands::ShowComparatorDrugSelection(DBWrapper());
        QCOMPARE(selected, QStringList {"Warfarin"});
        frmTimeChild byDrug;
        byDrug.setCongraph(true);
        byDrug.setMajorItem("Nausea");
        byDrug.SetCaption();
        noteAndCancel("lstWells");
        byDrug.AddSeries(false, false);
        QCOMPARE(selected, QStringList {"Warfarin"});
        markSaved(byDrug);
    }

    // A new plot asks for its drug in "Select Well", which opens with nothing
    // selected and its first row under the focus frame: Enter there, without
    // a click, takes that row and opens the plot. With no drug to take the
    // dialog says so and stays, and Cancel opens nothing.
    void newPlotTakesTheHighlightedDrug_data()
    {
        QTest::addColumn<QStringList>("drugs");
        QTest::addColumn<QString>("caption"); // of the window opened, "" none
        QTest::addColumn<QStringList>("told");
        QTest::newRow("drugs in the study") << QStringList {"Aspirin", "Warfarin"}
                                            << "Time Series Plot for Aspirin" << QStringList {};
        QTest::newRow("no drug in the study")
            << QStringList {} << "" << QStringList {"There is nothing in the list to choose."};
    }
    void newPlotTakesTheHighlightedDrug()
    {
        QFETCH(QStringList, drugs);
        QFETCH(QString, caption);
        QFETCH(QStringList, told);
        SeriesPickers::SetPicker({});
        for (const QString& drug : drugs)
            study->addDrug(drug, false, false, false);
        ScriptedPrompts prompts;
        frmMain main;
        main.show();
        QStringList selectedAtFirst {"not seen"};
        QTimer::singleShot(0, this, [&selectedAtFirst] {
            QPointer<QWidget> dialog = QApplication::activeModalWidget();
            QVERIFY(dialog);
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Select Well"));
            auto* list = dialog->findChild<QListWidget*>("lstWells");
            QTRY_VERIFY(list->hasFocus());
            selectedAtFirst.clear();
            for (const QListWidgetItem* item : list->selectedItems())
                selectedAtFirst << item->text();
            QTest::keyClick(list, Qt::Key_Return);
            if (dialog && dialog->isVisible())
                QTest::mouseClick(dialog->findChild<QPushButton*>("cmdCancel"), Qt::LeftButton);
        });
        MainTravenor::ShowPlotWindow(main, QStringLiteral("Time Series"), {});
        QCOMPARE(selectedAtFirst, QStringList {});
        const QList<QMdiSubWindow*> windows = main.mdiArea()->subWindowList();
        QCOMPARE(windows.size(), caption.isEmpty() ? 0 : 1);
        if (!caption.isEmpty())
            QCOMPARE(windows.first()->widget()->windowTitle(), caption);
        QStringList texts;
        for (const auto& message : prompts.shown)
            texts << message.text;
        QCOMPARE(texts, told);
        main.close();
    }

    // The layout keeps the lists side by side under the plot whatever the size.
    // Maximising the window, from its normal or its minimised state, leaves a
    // main window that holds it with room to spare as it is.
    void maximisingKeepsTheMainWindow()
    {
        QMainWindow main;
        auto* area = new QMdiArea;
        main.setCentralWidget(area);
        main.resize(1200, 900);
        auto* w = new frmTimeChild;
        w->SetCaption();
        QMdiSubWindow* sub = area->addSubWindow(w);
        main.show();
        sub->show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        const QSize before = main.size();
        sub->showMaximized();
        QTRY_VERIFY(sub->isMaximized());
        QCOMPARE(main.size(), before);
        sub->showMinimized();
        QTRY_VERIFY(sub->isMinimized());
        sub->showMaximized();
        QTRY_VERIFY(sub->isMaximized());
        QCOMPARE(main.size(), before);
        QCOMPARE(sub->size(), area->viewport()->size());
    }

    void layout()
    {
        QMdiArea area;
        area.resize(1000, 800);
        auto* w = new frmTimeChild;
        w->SetCaption();
        QMdiSubWindow* sub = area.addSubWindow(w);
        area.show();
        sub->show();
        sub->resize(200, 150); // below the minimum
        QTRY_VERIFY(sub->width() >= Twips::toPixelsX(4900) - 1);
        QVERIFY(sub->height() >= Twips::toPixelsY(3100) - 1);
        sub->resize(700, 600);
        QListWidget* l0 = legend(*w, 0);
        QListWidget* l1 = legend(*w, 1);
        QTRY_COMPARE(l0->width(), l1->width());
        QCOMPARE(l0->y(), l1->y());
        QVERIFY(l1->x() > l0->x() + l0->width());
        auto* picView = w->findChild<QWidget*>("picView");
        QVERIFY(picView->geometry().bottom() < l0->y());
        auto* combo = w->findChild<QComboBox*>("cboOffScale");
        QVERIFY(combo->y() > l0->geometry().bottom());
        // Ten typed lines stop at seven; the next layout pass takes all ten.
        auto* text = w->findChild<QPlainTextEdit*>("txtUserText");
        const int one = text->height();
        text->setPlainText("1\n2\n3\n4\n5\n6\n7");
        const int seven = text->height();
        QVERIFY(seven > 5 * one);
        text->setPlainText("1\n2\n3\n4\n5\n6\n7\n8\n9\n10");
        QCOMPARE(text->height(), seven);
        w->Form_Resize();
        QVERIFY(text->height() > seven);
    }

    // A plot with two series on each side draws them; the picture is kept in
    // the temporary folder for a look.
    void drawnPlot()
    {
        using SeriesFixture::Row;
        const QList<Row> rising {{20200115, 3}, {20200615, 5}, {20210115, 8}, {20210715, 9}};
        const QList<Row> flat {{20200215, 4}, {20200815, 4.5}, {20210315, 4}, {20210915, 5}};
        source->answers[{"Drug A", "Aspirin"}] = SeriesFixture::rows(rising, "Drug A", "Aspirin");
        source->answers[{"Drug B", "Aspirin"}] = SeriesFixture::rows(flat, "Drug B", "Aspirin");
        source->answers[{"Drug C", "Aspirin"}] = SeriesFixture::rows(flat, "Drug C", "Aspirin");
        frmMain main;
        main.resize(800, 700);
        main.show();
        QVERIFY(
            MainTravenor::ShowPlotWindow(main, view("Time Series for Con", "Aspirin~Drug A"), {}));
        auto* w = qobject_cast<frmTimeChild*>(main.mdiArea()->subWindowList().first()->widget());
        picks << QStringList {"Drug B", "Drug C"};
        w->AddSeries(false, false);
        w->MoveLine(3, 0, 1, 1);
        main.mdiArea()->subWindowList().first()->resize(700, 600);
        QTRY_VERIFY(w->isVisible());
        w->Form_Paint();
        const QImage plot = w->findChild<TimePlotPicture*>("picMem")->image();
        int coloured = 0;
        for (int y = 0; y < plot.height(); y += 2)
            for (int x = 0; x < plot.width(); x += 2) {
                const QColor c(plot.pixel(x, y));
                coloured += c.red() != c.green() || c.green() != c.blue();
            }
        QVERIFY(coloured > 20); // the series' markers and lines
        checkInStep(*w);
        QDir().mkpath(QDir::tempPath());
        w->grab().save(QDir::temp().filePath("frmTimeChild.png"));
        markSaved(*w);
        main.close();
    }

private:
    std::unique_ptr<FakeSource> source;
    std::unique_ptr<StudyFixture> study;
    QList<QStringList> picks;
    QList<SeriesPickers::Request> pickRequests;
};

QTEST_MAIN(tst_frmTimeChild)
#include "tst_frmTimeChild.moc"
