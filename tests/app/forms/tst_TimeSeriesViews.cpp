// Tests of opening time-series and scatter-plot views: reusing an open window,
// making a new one for each kind of view, the legacy open dialog and the views
// of the earlier product.
#include "TestEnvironment.h"
#include "app/forms/TimeSeriesViews.h"
#include "app/forms/TimeSeriesWindow.h"
#include "app/forms/frmMain.h"
#include "platform/ScriptedPrompts.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTest>

namespace {

// A time-series window that records what it is told, as "scatter 0",
// "congraph 1", "major Glucose", "caption", "add Glucose~Aspirin",
// "getmajor", "open /x.ts".
class FakePlot : public QWidget, public TimeSeriesWindow {
public:
    // The log pointer is not owned: it points at the test's own log, which every FakePlot in a
    // test writes to, so one list shows the order of calls across windows. picks is only what
    // GetMajor returns.
    explicit FakePlot(QStringList* log, bool picks = true) : log(log), picks(picks) { }
    QWidget* widget() override { return this; }
    void setCongraph(bool on) override { *log << QStringLiteral("congraph %1").arg(on); }
    void setScatterGraph(bool on) override
    {
        scatter = on;
        *log << QStringLiteral("scatter %1").arg(on);
    }
    void setMajorItem(const QString& item) override
    {
        major = item;
        *log << "major " + item;
    }
    QString MajorItem() const override { return major; }
    bool ScatterGraph() const override { return scatter; }
    void SetCaption() override
    {
        setWindowTitle("Time Series Plot for " + major);
        *log << "caption";
    }
    // The entry is prefixed with the object name. Windows made by the factory have none, so they
    // log "add …". The windows opened beforehand in openWindowsAreReused are named "w1 ", "w2 "
    // and so on, so they log "w1 add …", which is how that test tells which window took the item.
    void Add(QString& itemSpec) override { *log << objectName() + "add " + itemSpec; }
    bool GetMajor() override
    {
        *log << "getmajor";
        // major is set to "Picked" whether or not the pick succeeds. Only the log shows that the
        // caller stopped after a failed pick.
        major = "Picked";
        return picks;
    }
    bool OpenFile(const QString& file) override
    {
        *log << "open " + file;
        return true;
    }

    QStringList* log;
    bool picks;
    QString major;
    bool scatter = false;
};

QString spec(const QString& view, const QString& item = QString())
{
    // Pads the view to 30 characters so the item starts at column 30. For example, "Time Series
    // for Con" (19 characters) gets 11 spaces and then "Glucose~Aspirin". A view longer than 30 is
    // not cut, because leftJustified truncates only when asked.
    return view.leftJustified(30, QLatin1Char(' ')) + item;
}

} // namespace

class tst_TimeSeriesViews : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TestEnvironment::init(); }
    void init()
    {
        log.clear();
        made = 0;
        picks = true;
        // The lambda captures this and reads picks when each window is made, not when the factory
        // is set. That is why newWindows can change this->picks after init has run.
        MainTravenor::SetTimeSeriesWindowFactory([this]() -> TimeSeriesWindow* {
            ++made;
            return new FakePlot(&log, picks);
        });
    }
    void cleanup()
    {
        // The empty factory drops the lambda that points at this test object. The wait then checks
        // that each test left no top-level window behind.
        MainTravenor::SetTimeSeriesWindowFactory({});
        QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty());
    }

    void newWindows_data()
    {
        QTest::addColumn<QString>("view");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("picks");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QStringList>("calls"); // empty: no window made
        QTest::newRow("box whisker") << "Box Whisker for Con"
                                     << ""
                                     << "" << true << true << QStringList {};
        QTest::newRow("stiff pattern with a file") << "Stiff Pattern"
                                                   << ""
                                                   << "/p/a.stf" << true << true << QStringList {};
        // The view text is matched with its letter case. Lower-case "time series" makes no window,
        // yet the call still returns true.
        QTest::newRow("letter case must match") << "time series for con"
                                                << ""
                                                << "" << true << true << QStringList {};
        // With "for Con", congraph is on and the major item is the part before the tilde
        // ("Glucose").
        QTest::newRow("adverse event over drugs")
            << "Time Series for Con"
            << "Glucose~Aspirin"
            << "" << true << true
            << QStringList {
                   "scatter 0", "congraph 1", "major Glucose", "caption", "add Glucose~Aspirin"};
        // With "for Well", congraph is off and the major item is the part after the tilde
        // ("Aspirin").
        QTest::newRow("drug over adverse events")
            << "Time Series for Well"
            << "Glucose~Aspirin"
            << "" << true << true
            << QStringList {
                   "scatter 0", "congraph 0", "major Aspirin", "caption", "add Glucose~Aspirin"};
        QTest::newRow("scatter plot") << "Scatter Plot for Con"
                                      << "Glucose~Aspirin"
                                      << "" << true << true
                                      << QStringList {"scatter 1", "congraph 1", "major Glucose",
                                             "caption", "add Glucose~Aspirin"};
        // A view with neither "for Con/Well" nor an item sets only the scatter flag and has the
        // window ask for its major item.
        QTest::newRow("no item: the user picks one")
            << "Time Series"
            << ""
            << "" << true << true << QStringList {"scatter 0", "getmajor", "caption"};
        // When the pick fails, the call returns false, the log ends at "getmajor" with no caption,
        // and no window stays open (see the subwindow count below).
        QTest::newRow("no item picked")
            << "Scatter Plot"
            << ""
            << "" << false << false << QStringList {"scatter 1", "getmajor"};
        // A saved file replaces the congraph, major, caption and add steps: only the scatter flag
        // is set before the file is opened.
        QTest::newRow("saved view")
            << "Time Series for Con"
            << ""
            << "/p/plot.TS" << true << true << QStringList {"scatter 0", "open /p/plot.TS"};
    }
    void newWindows()
    {
        QFETCH(QString, view);
        QFETCH(QString, item);
        QFETCH(QString, file);
        QFETCH(bool, picks);
        QFETCH(bool, result);
        QFETCH(QStringList, calls);
        // The fetched local shadows the member, so the member the factory reads is set explicitly.
        this->picks = picks;
        frmMain main;
        QCOMPARE(MainTravenor::ShowPlotWindow(main, spec(view, item), file), result);
        QCOMPARE(log, calls);
        // An empty call list means the factory was never asked for a window. Any other row makes
        // exactly one.
        QCOMPARE(made, calls.isEmpty() ? 0 : 1);
        // A window is left open unless the user picked nothing.
        const QList<QMdiSubWindow*> windows = main.mdiArea()->subWindowList();
        // For example, "no item picked" logs two calls but returns false, so it expects 0
        // subwindows. "saved view" expects 1.
        QCOMPARE(windows.size(), calls.isEmpty() || !result ? 0 : 1);
        if (!windows.isEmpty()) {
            // A window that is left open must also be the active, visible subwindow.
            QCOMPARE(main.mdiArea()->activeSubWindow(), windows.first());
            QVERIFY(!windows.first()->isHidden());
        }
    }

    // An open window for the view, or the time-series plot of the item, gets
    // the item text; no window is made.
    void openWindowsAreReused_data()
    {
        QTest::addColumn<QString>("view");
        QTest::addColumn<QStringList>("captions"); // open windows; "-" minimised
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<int>("made");
        // The caption says "glucose" while the item says "Glucose", and the plot is still reused.
        // Unlike the view text, the item in a caption is compared without regard to letter case.
        QTest::newRow("the item's time-series plot")
            << "Time Series for Con"
            << QStringList {"Inter-Drug Tables", "Time Series Plot for glucose"}
            << QStringList {"w2 add Glucose~Aspirin"} << 0;
        QTest::newRow("captioned as the view")
            << "Scatter Plot for Con" << QStringList {"Scatter Plot for Con"}
            << QStringList {"w1 add Glucose~Aspirin"} << 0;
        // Both windows qualify, and the one first in the subwindow list (w1) is taken.
        QTest::newRow("the first of two")
            << "Time Series for Con"
            << QStringList {"Time Series Plot for Glucose", "Time Series for Con"}
            << QStringList {"w1 add Glucose~Aspirin"} << 0;
        // A minimised window whose caption matches is not reused, so the factory makes a new one.
        QTest::newRow("minimised, captioned as the view: passed over")
            << "Time Series for Con" << QStringList {"-Time Series for Con"}
            << QStringList {"scatter 0", "congraph 1", "major Glucose", "caption",
                   "add Glucose~Aspirin"}
            << 1;
        // A time-series plot of the item is reused only for time-series views, not for a scatter
        // view.
        QTest::newRow("a scatter view does not take a time-series plot")
            << "Scatter Plot for Con" << QStringList {"Time Series Plot for Glucose"}
            << QStringList {"scatter 1", "congraph 1", "major Glucose", "caption",
                   "add Glucose~Aspirin"}
            << 1;
        // The item is compared whole: a plot of an item that merely begins
        // with the requested one is another item's plot.
        QTest::newRow("an item that begins like the request")
            << "Time Series for Con" << QStringList {"Time Series Plot for Glucose tolerance"}
            << QStringList {"scatter 0", "congraph 1", "major Glucose", "caption",
                   "add Glucose~Aspirin"}
            << 1;
        QTest::newRow("another item's plot")
            << "Time Series for Con" << QStringList {"Time Series Plot for Insulin"}
            << QStringList {"scatter 0", "congraph 1", "major Glucose", "caption",
                   "add Glucose~Aspirin"}
            << 1;
    }
    void openWindowsAreReused()
    {
        QFETCH(QString, view);
        QFETCH(QStringList, captions);
        QFETCH(QStringList, calls);
        QFETCH(int, made);
        frmMain main;
        main.show();
        QList<QMdiSubWindow*> open;
        for (int i = 0; i < captions.size(); ++i) {
            auto* plot = new FakePlot(&log);
            // The trailing space separates the name from "add" in the log entry that Add writes.
            plot->setObjectName(QStringLiteral("w%1 ").arg(i + 1));
            QString caption = captions.at(i);
            const bool minimised = caption.startsWith('-');
            plot->setWindowTitle(minimised ? caption.mid(1) : caption);
            const QString prefix = QStringLiteral("Time Series Plot for ");
            // The major item is set from the caption text after the same prefix that SetCaption
            // writes. For example, "Time Series Plot for Insulin" gives "Insulin".
            if (plot->windowTitle().startsWith(prefix))
                plot->major = plot->windowTitle().mid(prefix.size());
            QMdiSubWindow* w = main.mdiArea()->addSubWindow(plot);
            w->show();
            if (minimised)
                w->showMinimized();
            open << w;
        }
        // No subwindow is active before the call, so the check below proves that reuse activated
        // the taken window.
        main.mdiArea()->setActiveSubWindow(nullptr);
        QVERIFY(MainTravenor::ShowPlotWindow(main, spec(view, "Glucose~Aspirin"), QString()));
        QCOMPARE(log, calls);
        QCOMPARE(this->made, made);
        if (made == 0) {
            // From "w2 add Glucose~Aspirin", mid(1,1) gives "2", which maps to index 1 in open.
            const int taken = calls.first().mid(1, 1).toInt() - 1;
            QCOMPARE(main.mdiArea()->activeSubWindow(), open.at(taken));
        }
        main.close();
    }

    // File > Open of the earlier product: the kind of view by the extension,
    // and the dialog's folder carried from and back to the study.
    void openDialog_data()
    {
        QTest::addColumn<QString>("chosen"); // "" cancels
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QStringList>("carried");
        // The extension is matched regardless of letter case: ".TS" opens as a time series.
        QTest::newRow("time series in capitals")
            << "/plots/GLUCOSE.TS" << QStringList {"scatter 0", "open /plots/GLUCOSE.TS"}
            << QStringList {"from study", "to study"};
        QTest::newRow("scatter plot")
            << "/plots/a.sp" << QStringList {"scatter 1", "open /plots/a.sp"}
            << QStringList {"from study", "to study"};
        // Even when nothing opens, the dialog's folder is carried back to the study.
        QTest::newRow("trilinear diagram: nothing opens")
            << "/plots/a.Tri" << QStringList {} << QStringList {"from study", "to study"};
        QTest::newRow("other extension")
            << "/plots/a.txt" << QStringList {} << QStringList {"from study", "to study"};
        // A cancel carries the folder only from the study, never back to it.
        QTest::newRow("cancelled") << "" << QStringList {} << QStringList {"from study"};
    }
    void openDialog()
    {
        QFETCH(QString, chosen);
        QFETCH(QStringList, calls);
        QFETCH(QStringList, carried);
        frmMain main;
        QStringList carriedLog;
        frmMain::StudyAccess access;
        access.carryFileOpenDir
            = [&](bool fromStudy) { carriedLog << (fromStudy ? "from study" : "to study"); };
        main.setStudyAccess(access);
        ScriptedPrompts prompts;
        if (!chosen.isEmpty())
            prompts.chooseFile(chosen);
        main.mnuOpen_Click();
        QCOMPARE(log, calls);
        QCOMPARE(carriedLog, carried);
        // Exactly one file request is made in every row, including a cancel, with the same title
        // and filter.
        QCOMPARE(prompts.fileRequests.size(), 1);
        QCOMPARE(prompts.fileRequests.first().title, QStringLiteral("Open Travenor Output"));
        QVERIFY(prompts.fileRequests.first().filter.startsWith("All Travenor Outputs"));
    }

    // The earlier product's views, reached by no menu: only the two
    // time-series kinds make a window.
    void legacyViews_data()
    {
        QTest::addColumn<QString>("member");
        QTest::addColumn<QStringList>("calls");
        // Box whisker, statistics, stiff pattern and trilinear views log no calls, so the factory
        // makes no window for them.
        QTest::newRow("box whisker con") << "mnuBoxWhiskerCon_Click" << QStringList {};
        QTest::newRow("box whisker well") << "mnuBoxWhiskerWell_Click" << QStringList {};
        QTest::newRow("statistics con") << "mnuGeneralStatsCon_Click" << QStringList {};
        QTest::newRow("statistics well") << "mnuGeneralStatsWell_Click" << QStringList {};
        QTest::newRow("stiff pattern") << "mnuStiffPattern_Click" << QStringList {};
        QTest::newRow("trilinear") << "mnuTrilinear_Click" << QStringList {};
        QTest::newRow("time series")
            << "mnuTimeSeries_Click" << QStringList {"scatter 0", "getmajor", "caption"};
        QTest::newRow("scatter plot")
            << "mnuScatterPlot_Click" << QStringList {"scatter 1", "getmajor", "caption"};
    }
    void legacyViews()
    {
        QFETCH(QString, member);
        QFETCH(QStringList, calls);
        frmMain main;
        // invokeMethod fails unless the named member is invokable through the meta-object. The
        // QVERIFY therefore also checks that each legacy handler exists under that name.
        QVERIFY(QMetaObject::invokeMethod(&main, member.toLatin1().constData()));
        QCOMPARE(log, calls);
    }

    void withoutARegisteredWindowNothingOpens()
    {
        // This replaces the factory that init installed, so no window can be made.
        MainTravenor::SetTimeSeriesWindowFactory({});
        frmMain main;
        // ShowPlotWindow still returns true when no window can be made.
        QVERIFY(MainTravenor::ShowPlotWindow(main, spec("Time Series"), QString()));
        QVERIFY(main.mdiArea()->subWindowList().isEmpty());
    }

private:
    // The log is shared by every FakePlot, including the factory's windows, and is cleared in
    // init.
    QStringList log;
    // Counts the windows the factory made in the current test.
    int made = 0;
    // Read by the factory lambda each time it makes a window. It is reset to true in init.
    bool picks = true;
};

QTEST_MAIN(tst_TimeSeriesViews)
#include "tst_TimeSeriesViews.moc"
