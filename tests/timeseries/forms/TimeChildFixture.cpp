// TimeChildFixture: the time-series window tests' bench and steps.
#include "TimeChildFixture.h"

#include "TestEnvironment.h"

#include "studydb/clsDBWrapper.h"
#include "timeseries/forms/TimeSeriesService.h"
#include "timeseries/forms/frmEditPlot.h"
#include "timeseries/forms/frmTimeChild.h"
#include "timeseries/model/PlotDocumentStore.h"

#include <QApplication>
#include <QListWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace TimeChildFixture {

void TestCase::initTestCase()
{
    TestEnvironment::init();
    RegisterTimeSeriesWindow();
    // Every series read in these tests is answered by the fixture's rows, not by a study.
    TimeSeriesService::SetReader(SeriesFixture::readRows);
}

void TestCase::init()
{
    // Each test gets a fresh bench, so pick queues, recorded requests and the shared study never
    // carry over between tests.
    bench = std::make_unique<Bench>();
}

void TestCase::cleanup()
{
    bench.reset();
    // QTRY_VERIFY polls until every top-level window is gone, so a window left open by a test
    // fails that test.
    QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty());
}

Bench::Bench()
    : source(std::make_unique<SeriesFixture::FakeSource>()), study(std::make_unique<StudyFixture>())
{
    TimeSeriesService::SetSource(source.get());
    TimeSeriesService::SetDefaultSymbolSize(5);
    DBWrapper().setClsDB32(study->shared());
    // Records each request, then answers with the next queued pick, or with no answer once the
    // queue is empty.
    SeriesPickers::SetPicker([this](const SeriesPickers::Request& r) {
        pickRequests << r;
        if (picks.isEmpty())
            return std::optional<QStringList>();
        return std::optional<QStringList>(picks.takeFirst());
    });
}

Bench::~Bench()
{
    // The picker and the shared study are detached before the study goes, so no later call reaches
    // a destroyed bench.
    SeriesPickers::SetPicker({});
    DBWrapper().setClsDB32({});
    study.reset();
    TimeSeriesService::SetSource(nullptr); // the source goes with the bench
}

QString view(const QString& kind, const QString& item)
{
    // The kind is padded to 30 characters before the item.
    return kind.leftJustified(30, QLatin1Char(' ')) + item;
}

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

void setThreeLeftOneRight(frmTimeChild& w)
{
    w.setMajorItem("Drug");
    w.SetCaption();
    for (const char* name : {"A", "B", "C"})
        w.AppendLine(name, "Drug");
    // With the right legend active, X goes to the right side, giving three lines on the left and
    // one on the right.
    w.ActiveLegend = 1;
    w.AppendLine("X", "Drug");
}

void checkInStep(frmTimeChild& w)
{
    for (int side : {0, 1}) {
        // Each side's legend rows and axis number must equal that side's series count.
        QCOMPARE(legend(w, side)->count(), int(w.Document.TimeSeriesCount[side]));
        QCOMPARE(int(SideAxis(w.Document.PlotInfo, side).AxisNumber),
            int(w.Document.TimeSeriesCount[side]));
    }
}

void markSaved(frmTimeChild& w)
{
    // The directory lasts for the whole run, and each call overwrites the same plot file in it.
    static QTemporaryDir dir;
    w.Document.FileName = dir.filePath(QStringLiteral("plot.TS"));
    QString error;
    QVERIFY(PlotDocumentStore::SaveDocument(w.Document, w.Document.FileName, error));
}

PlotOptionsSeen plotOptionsOpenedBy(const std::function<void()>& action)
{
    PlotOptionsSeen seen;
    QTimer watch;
    // A zero-interval timer still fires while the action's modal dialog runs its own event loop;
    // it records the current tab's text and every tab's enabled state, then cancels the dialog so
    // the action can return.
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&seen] {
        auto* dialog = qobject_cast<frmEditPlot*>(QApplication::activeModalWidget());
        // Ticks before any plot-options dialog is modal do nothing.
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

} // namespace TimeChildFixture
