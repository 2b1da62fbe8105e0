// Tests of the time-series window's series read from the open study: a point
// per report date on the fitted time axis, the axis units of a study plot, a
// declined study check or a failing read leaving the plot as it was, and what
// a refresh reads and repaints.
#include "SeriesFixture.h"
#include "StudyFixture.h"
#include "TestEnvironment.h"
#include "TimeChildFixture.h"
#include "app/INISettings.h"
#include "app/forms/TimeSeriesViews.h"
#include "app/forms/frmMain.h"
#include "platform/ScriptedPrompts.h"
#include "studydb/clsDBWrapper.h"
#include "timeseries/forms/TimePlotPicture.h"
#include "timeseries/forms/TimeSeriesService.h"
#include "timeseries/forms/frmTimeChild.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QScopeGuard>
#include <QTest>

using TimeChildFixture::checkInStep;
using TimeChildFixture::entries;
using TimeChildFixture::markSaved;
using TimeChildFixture::plotOptionsOpenedBy;
using TimeChildFixture::PlotOptionsSeen;
using TimeChildFixture::showAspirinWithDrugA;
using TimeChildFixture::view;

class tst_TimeChildStudySeries : public TimeChildFixture::TestCase {
    Q_OBJECT
private slots:
    // Without sources of its own the window reads the open study: a series
    // gets one point per report date of its adverse event and drug.
    void seriesFromTheStudy()
    {
        TimeSeriesService::SetSource(nullptr);
        TimeSeriesService::SetReader({});
        const qint32 ae = bench->study->addAE("Aspirin", true);
        const qint32 other = bench->study->addAE("Other", true);
        const qint32 drug = bench->study->addDrug("Drug A", true, false, false);
        bench->study->addReport(ae, drug, QDate(2020, 1, 15), 3, 100);
        bench->study->addReport(ae, drug, QDate(2020, 7, 15), 5, 100);
        bench->study->addReport(ae, drug, QDate(2021, 1, 15), 8, 100);
        bench->study->addReport(other, drug, QDate(2021, 3, 15), 1, 100);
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
        const qint32 ae = bench->study->addAE("Aspirin", true);
        const qint32 drug = bench->study->addDrug("Drug A", true, false, false);
        bench->study->addReport(ae, drug, first, 3, 100);
        bench->study->addReport(ae, drug, second, 5, 100);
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

    // A plot read from the study has the axis units " ": Plot Options opened
    // and cancelled without an edit asks nothing.
    void plotOptionsOfAStudyPlot()
    {
        TimeSeriesService::SetSource(nullptr);
        TimeSeriesService::SetReader({});
        const auto restore
            = qScopeGuard([] { TimeSeriesService::SetReader(SeriesFixture::readRows); });
        const qint32 ae = bench->study->addAE("Aspirin", true);
        const qint32 drug = bench->study->addDrug("Drug A", true, false, false);
        bench->study->addReport(ae, drug, QDate(2020, 1, 15), 3, 100);
        bench->study->addReport(ae, drug, QDate(2020, 7, 15), 5, 100);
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

    // A refused study check takes the first series back: the window stays empty.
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

    // A saved plot of another study has no Database menu; attached to the
    // open study at the first command that reads it, it has the menu at once,
    // not only once opened again. Read without attaching, it still has none.
    void attachedPlotHasItsDatabaseMenu_data()
    {
        QTest::addColumn<bool>("attach");
        QTest::newRow("attached") << true;
        QTest::newRow("read without attaching") << false;
    }
    void attachedPlotHasItsDatabaseMenu()
    {
        QFETCH(bool, attach);
        ScriptedPrompts prompts;
        QString path;
        {
            frmTimeChild made;
            showAspirinWithDrugA(made);
            made.Document.Site.Name = QStringLiteral("Another Study");
            made.Document.Site.StudyID = QStringLiteral("{another}");
            markSaved(made);
            path = made.Document.FileName;
        }
        frmTimeChild w;
        QVERIFY(w.OpenFile(path));
        QAction* database = w.action(QStringLiteral("mnuDatabase"));
        QVERIFY(database && !database->isEnabled());
        prompts.answer(Prompt::Yes); // Site Mismatch: go on
        prompts.answer(attach ? Prompt::Yes : Prompt::No);
        QVERIFY(w.RefreshView(QStringLiteral("Database")));
        QCOMPARE(prompts.titles(), (QStringList {"Site Mismatch", "Attach to Site"}));
        QCOMPARE(database->isEnabled(), attach);
        markSaved(w);
    }

    // The Database menu follows the open study as it opens and closes: a
    // saved plot opened with no study has it greyed, and has it as soon as its
    // own study opens, with no command of the plot's in between.
    void databaseMenuFollowsTheStudy()
    {
        ScriptedPrompts prompts;
        QString path;
        {
            frmTimeChild made;
            showAspirinWithDrugA(made);
            markSaved(made);
            path = made.Document.FileName;
        }
        DBWrapper().setClsDB32({});
        frmTimeChild w;
        QVERIFY(w.OpenFile(path));
        QAction* database = w.action(QStringLiteral("mnuDatabase"));
        QVERIFY(database && !database->isEnabled());
        DBWrapper().setClsDB32(bench->study->shared());
        QVERIFY(database->isEnabled());
        DBWrapper().setClsDB32({});
        QVERIFY(!database->isEnabled());
        DBWrapper().setClsDB32(bench->study->shared());
        QVERIFY(database->isEnabled());
        QVERIFY(prompts.shown.isEmpty());
        markSaved(w);
    }

    // A failing study query is told once and leaves the plot as it was.
    void failedReadLeavesThePlot()
    {
        ScriptedPrompts prompts;
        frmTimeChild w;
        showAspirinWithDrugA(w);
        QCOMPARE(w.Document.TimeSeriesCount[0], qint16(1));
        bench->source->fail = true;
        QVERIFY(!w.RefreshView("database"));
        QCOMPARE(prompts.titles(), QStringList {"Database Error"});
        QCOMPARE(w.Document.TimeSeriesCount[0], qint16(1));
        // Adding fails the same way: nothing added, one message.
        bench->picks << QStringList {"Drug B", "Drug C"};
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
        const int readsBefore = bench->source->requests.size();
        auto* picture = w.findChild<TimePlotPicture*>("picMem");
        const int paintsBefore = picture->renderCount();
        QCOMPARE(w.RefreshView(what, axes ? &settings : nullptr), result);
        QCOMPARE(bench->source->requests.size() - readsBefore, reads);
        QCOMPARE(picture->renderCount() - paintsBefore, paints);
        QCOMPARE(w.Document.PlotInfo.LeftAxis.ShowRegressionLine, axesTaken);
        markSaved(w);
    }
};

QTEST_MAIN(tst_TimeChildStudySeries)
#include "tst_TimeChildStudySeries.moc"
