// Tests of a plot line loaded through the program's series reader: one point
// per sample date from rows held in memory, and the line's own regression.
#include "SeriesFixture.h"
#include "TestEnvironment.h"
#include "timeseries/data/StudySeriesReader.h"

#include <QTest>

using namespace TimeSeriesBase;
using namespace SeriesFixture;

class tst_StudySeriesReader : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { TestEnvironment::init(); }

    void pointsFromTheKeptRows()
    {
        PlotDocument document;
        document.TimeSeriesLines.resize(1);
        document.TimeSeriesCount = {1, 0};
        PlotLine& line = document.TimeSeriesLines(0, 1);
        line.Well = "Aspirin";
        line.Constituent = "Nausea";
        line.DBSamples = std::make_shared<MemoryRecordset>(
            rows({{20000101, 2}, {20010101, 4}, {20020101, 6, false, false, "cases", true, 9}}));
        const LoadLineResult r = LoadLineSamples(
            document, "Nausea", "Aspirin", 0, 1, false, nullptr, StudySeriesReader());
        QCOMPARE(r.Result, LoadLineResult::Loaded);
        QVERIFY(line.ContainsData);
        QCOMPARE(line.pointCount(), 3);
        QCOMPARE(line.Units, QStringLiteral("cases"));
        QCOMPARE(line.Points[1].RawDate, 20000101);
        QCOMPARE(line.Points[2].Concentration, 4.0);
        QCOMPARE(line.Points[3].Status, qint16(PointNotDetected));
        QCOMPARE(line.Points[3].Concentration, 9.0); // a non-detect counts with its limit
        // Its own regression over the two detected points: two per year.
        QVERIFY(qAbs(line.RegressionSlope - 2.0) < 1e-3);

        // No rows: no points.
        line.DBSamples = std::make_shared<MemoryRecordset>(rows({}));
        QCOMPARE(LoadLineSamples(
                     document, "Nausea", "Aspirin", 0, 1, false, nullptr, StudySeriesReader())
                     .Result,
            LoadLineResult::Loaded);
        QCOMPARE(line.pointCount(), 0);
        QVERIFY(!line.ContainsData);
    }
};

QTEST_MAIN(tst_StudySeriesReader)
#include "tst_StudySeriesReader.moc"
