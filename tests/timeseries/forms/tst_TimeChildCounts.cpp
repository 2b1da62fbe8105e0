// Tests of counts beyond single precision in the time-series window: a count
// read from the study is plotted, listed off scale, shown by View Samples and
// saved with every digit, in the desktop's language (this test also runs on a
// German and a French desktop).
#include "TestEnvironment.h"
#include "TimeChildFixture.h"
#include "app/forms/TimeSeriesViews.h"
#include "app/forms/frmMain.h"
#include "maintenance/MemoryRecordsetModel.h"
#include "platform/ScriptedPrompts.h"
#include "timeseries/data/OffScaleList.h"
#include "timeseries/forms/TimeSeriesService.h"
#include "timeseries/forms/frmTimeChild.h"
#include "timeseries/model/PlotDocumentStore.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

using TimeChildFixture::view;

class tst_TimeChildCounts : public TimeChildFixture::TestCase {
    Q_OBJECT
private slots:
    void countsKeepEveryDigit_data()
    {
        QTest::addColumn<double>("count");
        QTest::addColumn<QString>("inFile"); // as the plot file writes it
        QTest::newRow("2^24 + 1") << 16777217.0 << "16777217";
        QTest::newRow("20000001") << 20000001.0 << "20000001";
        QTest::newRow("123456789") << 123456789.0 << "123456789";
        QTest::newRow("16 digits") << 1000000000000001.0 << "1000000000000001";
        QTest::newRow("2^53") << 9007199254740992.0 << "9007199254740992";
        QTest::newRow("21 digits") << 1e20 << "1e+20";
    }
    void countsKeepEveryDigit()
    {
        QFETCH(double, count);
        QFETCH(QString, inFile);
        const QString digits = QString::number(count, 'f', 0);
        TimeSeriesService::SetSource(nullptr);
        TimeSeriesService::SetReader({}); // the program's own reader
        const auto restore = qScopeGuard([&] {
            TimeSeriesService::SetReader(SeriesFixture::readRows);
            frmTimeChild::setRecordPicker({});
        });
        const qint32 ae = bench->study->addAE("Aspirin", true);
        const qint32 drug = bench->study->addDrug("Drug A", true, false, false);
        bench->study->addReport(ae, drug, QDate(2020, 1, 15), count, count + 5);
        bench->study->addReport(ae, drug, QDate(2020, 7, 15), 1, 10);
        ScriptedPrompts prompts;
        frmMain main;
        main.show();
        QVERIFY(
            MainTravenor::ShowPlotWindow(main, view("Time Series for Con", "Aspirin~Drug A"), {}));
        auto* w = qobject_cast<frmTimeChild*>(main.mdiArea()->subWindowList().first()->widget());
        QVERIFY(w);
        QVERIFY2(prompts.shown.isEmpty(), qPrintable(prompts.titles().join(",")));

        // Plotted at its own value.
        const PlotLine& line = w->Document.TimeSeriesLines(0, 1);
        QCOMPARE(line.pointCount(), 2);
        QCOMPARE(QString::number(line.Points[1].Concentration, 'f', 0), digits);

        // The axis reaches it, its labels whole.
        const PlotAxis& axis = w->Document.PlotInfo.LeftAxis;
        QVERIFY(axis.MaxVal >= count);
        for (const QString& label : axis.YLabel)
            QVERIFY2(!label.contains(QLatin1Char('E'), Qt::CaseInsensitive), qPrintable(label));
        QCOMPARE(axis.YLabel.value(0).size(), QString::number(axis.MaxVal, 'f', 0).size());

        // Listed off scale, whole, when the left axis ends one below it (the
        // window's scaling would round such a limit up, so it is set here);
        // beyond 15 digits the off-scale test allows for the doubles' own
        // rounding, so the axis ends a hundredth below it there.
        PlotDocument scaled = w->Document;
        scaled.PlotInfo.LeftAxis.MaxVal = count < 1e15 ? count - 1 : count * 0.99;
        const QStringList listed = TimeSeriesBase::OffScaleEntries(scaled);
        QCOMPARE(listed.size(), 1);
        QVERIFY2(listed[0].contains(" was " + digits + " "), qPrintable(listed[0]));
        scaled.PlotInfo.LeftAxis.MaxVal = count;
        QCOMPARE(TimeSeriesBase::OffScaleEntries(scaled),
            QStringList {TimeSeriesBase::AllValuesFitText()});

        // View Samples shows the count and the number at risk whole.
        QStringList shown;
        frmTimeChild::setRecordPicker([&shown](MemoryRecordset& rows, const QString&,
                                          const QString&, HelpTopic) {
            MemoryRecordsetModel model;
            model.setRecordset(&rows);
            for (const char* field : {"Result", "Limit"})
                shown << model.data(model.index(0, rows.structure.indexOf(field)), Qt::DisplayRole)
                             .toString();
            return false;
        });
        w->ActiveLegend = 0;
        w->CurrentLine[0] = 1;
        w->mnuPopPickSamples_Click();
        QCOMPARE(shown, (QStringList {digits, QString::number(count + 5, 'f', 0)}));

        // Saved with every digit, in the file's own form.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("counts.TS"));
        QString error;
        QVERIFY2(PlotDocumentStore::SaveDocument(w->Document, path, error), qPrintable(error));
        const QByteArray saved = TestEnvironment::readFile(path);
        for (const QString& kept :
            {"Concentration=\"" + inFile + "\"", "Result=\"" + inFile + "\""})
            QVERIFY2(saved.contains(kept.toUtf8()), qPrintable(kept));
        w->Document.FileName = path;
        w->Document.TimeSeriesCount = {0, 0};
        main.close();
    }
};

QTEST_MAIN(tst_TimeChildCounts)
#include "tst_TimeChildCounts.moc"
