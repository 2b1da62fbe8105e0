// Tests of the inter-drug graphs engine, run through its C entry on hand-made input folders
// and limits files; expected blocks worked out by hand.
#include "EngineFixture.h"
#include "TestEnvironment.h"
#include "WorkFolder.h"
#include "engines/ostrel12/InterGraphs.h"

#include <QDate>

#include <QDir>
#include <QFile>
#include <QTest>

#include <algorithm>
#include <functional>

using namespace EngineFixture;

namespace {

// Codes 1 and 2; the limits records are taken in order, two per adverse event (one for each
// comparator), and are not looked up by the indexes they carry.
const QList<Item> kAdverseEvents {{1, "Headache"}, {2, "Rash"}};
// Background drugs go to up.sit; they draw no points, but their windows in time3.sit set the
// display start and the window line of every block.
const QList<Item> kBackground {{7, "Aspirin"}, {8, "Codeine"}};
// Comparators go to down.sit; each adverse event is paired with each comparator, so these inputs
// make 2 x 2 = 4 blocks.
const QList<Item> kComparators {{9, "Ibuprofen"}, {10, "Naproxen"}};
// Aspirin's window runs through 2010, Codeine's from March 2009 to June 2011 (day 0),
// shown from 10 February 2009.
const QByteArray kWindows = "00000007 01 2010 01 2010 12 2010 01 01 31\r\n"
                            "00000008 02 2009 03 2009 06 2011 10 05 00\r\n";
// The worked example's limits (Headache) and short records (Rash).
const QByteArray kLimits = "   1   1             20.4641             22.0000 POISSON         1\r\n"
                           "   1   2             20.4641             20.0000 POISSON         0\r\n"
                           "   2   1\r\n"
                           "   2   2\r\n";

// Arguments are adverse event, drug, AEs, at risk, date. Headache with Ibuprofen gets 5/250 (rate
// 20 per 1000) and 6/250 (rate 24); Headache with Naproxen gets 10/500; Aspirin's report is
// background only. Rash has no reports.
QByteArray comparatorReports()
{
    return crlf({dataLine(1, 7, 4, 600, "20100115"), dataLine(1, 9, 5, 250, "20100301"),
        dataLine(1, 9, 6, 250, "20110101"), dataLine(1, 10, 10, 500, "20100501")});
}

} // namespace

class tst_Ostrel12 : public QObject {
    Q_OBJECT
private:
    // The working folder holds inputs and outputs, and is emptied before every test by init().
    WorkFolder m_work;
    // Options are a minimum of 100 at risk, the given sort, estimator 0 and level 99, in the order
    // the intra-drug tests also use; names are padded to the 64 and 32 characters the block titles
    // show.
    void prepare(int sort, const QByteArray& windows, const QByteArray& data,
        const QByteArray& limits = kLimits)
    {
        m_work.write("options.set", optionsFile(100, sort, 0, 99));
        m_work.write("pcode.in", selectionFile(kAdverseEvents, 64));
        m_work.write("up.sit", selectionFile(kBackground, 32));
        m_work.write("down.sit", selectionFile(kComparators, 32));
        m_work.write("time3.sit", windows);
        m_work.write("data.in", data);
        m_work.write("limits.in", limits);
    }
    // A graph file that cannot be parsed gives an empty list, so every size check that follows
    // fails instead of reading a partial block.
    QList<PlotBlock> blocks()
    {
        bool ok = false;
        const QList<PlotBlock> b = plotBlocks(m_work.file("inter.plt"), &ok);
        return ok ? b : QList<PlotBlock>();
    }

private slots:
    void initTestCase() { TestEnvironment::init(); }
    void init() { QVERIFY(m_work.reset()); }

    // Sort 0 writes blocks event by event; sort 1 writes them comparator by comparator.
    void threadedRunWritesTheSameBytes_data()
    {
        QTest::addColumn<int>("sort");
        QTest::newRow("by adverse event") << 0;
        QTest::newRow("by comparator") << 1;
    }

    // data.in is read in chunks and the pairs' blocks are made on several threads, all
    // joined in order: the graph file is the bytes one thread writes.
    void threadedRunWritesTheSameBytes()
    {
        QFETCH(int, sort);
        const GeneratedInputs inputs = generatedInputs(37, 30);
        m_work.write("options.set", optionsFile(100, sort, 0, 99));
        m_work.write("pcode.in", selectionFile(inputs.adverseEvents, 64));
        // The first ten generated drugs serve as background and the rest as comparators, so no
        // drug is in both lists.
        m_work.write("up.sit", selectionFile(inputs.drugs.mid(0, 10), 32));
        m_work.write("down.sit", selectionFile(inputs.drugs.mid(10), 32));
        m_work.write("time3.sit", inputs.windows);
        m_work.write("data.in", inputs.data);
        QVERIFY(runEngine("Ostrel1", "runOstrel1", m_work.folder())); // the limits
        const auto run = [&] { return runEngine("Ostrel12", "runOstrel12", m_work.folder()); };
        // The one-thread output is the reference that every threaded run must match byte for byte.
        const QList<QByteArray> single
            = outputsWithThreads("1", {"inter.plt"}, run, m_work.folder());
        QCOMPARE(single.size(), 1);
        // The reference must be this large so that the chunked runs really split the input.
        QVERIFY(single[0].size() > 500000);
        // Each entry gives a thread count and a chunk size; the failure message shows the chunk
        // size, or the threads if no chunk size is set.
        for (const auto& [threads, chunkBytes] : kThreadedRuns)
            QVERIFY2(outputsWithThreads(threads, {"inter.plt"}, run, m_work.folder(), chunkBytes)
                    == single,
                chunkBytes ? chunkBytes : threads);
    }

    // The kept date always starts at 2010-06-15; each row gives the date passed in and what both
    // Keep calls must leave.
    void keepDates_data()
    {
        QTest::addColumn<QList<int>>("given");
        QTest::addColumn<QList<int>>("earliest"); // from kept 2010-06-15
        QTest::addColumn<QList<int>>("latest");
        QTest::newRow("earlier year")
            << QList<int> {2009, 12, 31} << QList<int> {2009, 12, 31} << QList<int> {2010, 6, 15};
        QTest::newRow("same year, earlier month")
            << QList<int> {2010, 5, 30} << QList<int> {2010, 5, 30} << QList<int> {2010, 6, 15};
        QTest::newRow("same month, earlier day")
            << QList<int> {2010, 6, 1} << QList<int> {2010, 6, 1} << QList<int> {2010, 6, 15};
        QTest::newRow("equal") << QList<int> {2010, 6, 15} << QList<int> {2010, 6, 15}
                               << QList<int> {2010, 6, 15};
        // The month decides before the day: 1 July is later than 15 June although its day is
        // smaller.
        QTest::newRow("later month, earlier day")
            << QList<int> {2010, 7, 1} << QList<int> {2010, 6, 15} << QList<int> {2010, 7, 1};
        QTest::newRow("later year")
            << QList<int> {2011, 1, 1} << QList<int> {2010, 6, 15} << QList<int> {2011, 1, 1};
    }
    void keepDates()
    {
        QFETCH(QList<int>, given);
        QFETCH(QList<int>, earliest);
        QFETCH(QList<int>, latest);
        int y = 2010, m = 6, d = 15;
        // The kept year, month and day are passed by reference and replaced only when the given
        // date is earlier.
        InterGraphs::KeepEarliestDate(given[0], given[1], given[2], y, m, d);
        QCOMPARE((QList<int> {y, m, d}), earliest);
        // Resets the kept date, because the call above may have changed it in place.
        y = 2010, m = 6, d = 15;
        InterGraphs::KeepLatestDate(given[0], given[1], given[2], y, m, d);
        QCOMPARE((QList<int> {y, m, d}), latest);
    }

    void workedBlockExactly()
    {
        prepare(0, kWindows, comparatorReports());
        QVERIFY(runEngine("Ostrel12", "runOstrel12", m_work.folder()));
        bool crlfOnly = false;
        const QStringList lines = fileLines(m_work.file("inter.plt"), &crlfOnly);
        QVERIFY(crlfOnly);
        // Limits record "1 1" ends in 1, which gives status " 1" and adds the EXCEEDANCE series;
        // record "1 2", ending in 0, shows only two series.
        QStringList expected = {" 1", QString("Headache").leftJustified(64),
            "FOR DRUG " + QString("Ibuprofen").leftJustified(32), " 3", " DETECT ",
            " POISSON      ", " EXCEEDANCE", " AE Rate/1000", " 11"};
        // The value axis runs from 50 down to 0 in steps of 5; 50 lies above the highest point,
        // 24, above the comparator rate of 22 and above the limit of 20.4641.
        for (int v = 50; v >= 0; v -= 5)
            expected << " " + QString("%1.").arg(v).rightJustified(10);
        // Points of 2010 and 2011: two years, labels jan mar may jul sep nov each year.
        expected << " 13";
        for (int y = 0; y < 2; ++y)
            for (const char* m : {"jan", "mar", "may", "jul", "sep", "nov"})
                expected << " " + QString(m).leftJustified(10);
        // Each year label stands in the slot of that year's first month; the other slots are
        // blank.
        expected << QString(11, ' ') << " 2010      ";
        for (int i = 0; i < 5; ++i)
            expected << QString(11, ' ');
        expected << " 2011      ";
        for (int i = 0; i < 6; ++i)
            expected << QString(11, ' ');
        // Display starts 10 February 2009 (Codeine); both reports drawn.
        // x = year + (month - 1)/12 + day/384; y = rate / 50
        expected << " 2"
                 << "    2010.169271       0.400000   1" // 1 March 2010, rate 20
                 << "    2011.002604       0.480000   1" // 1 January 2011, rate 24
                 << "    2010.169271       0.000000   5"
                 << "    2011.002604       0.000000   5"
                 << " 3"
                 << "    2010.000000       0.409282" // limit rate 20.4641 / 50
                 << "    2011.002604       0.409282"
                 << "    2010.169271       0.440000" // comparator rate 22 / 50
                 << "    2011.002604       0.440000"
                 << "    2009.180365       1.000000"  // 5 March 2009: 2009 + 2/12 + 5/365
                 << "    2011.500000       1.000000"; // June 2011, day 0: 2011 + 6/12
        // Only the first block, Headache with Ibuprofen, is checked line by line; Aspirin's
        // January report draws no point in it.
        QCOMPARE(lines.mid(0, expected.size()), expected);
    }

    void pairWithoutReports()
    {
        prepare(0, kWindows, comparatorReports());
        QVERIFY(runEngine("Ostrel12", "runOstrel12", m_work.folder()));
        const QList<PlotBlock> b = blocks();
        QCOMPARE(b.size(), 4);
        // Blocks come event by event: (H,I) (H,N) (R,I) (R,N), so index 2 is Rash with Ibuprofen,
        // whose limits record "2 1" has no rates.
        const PlotBlock& rash = b[2];
        QCOMPARE(rash.status, QString("0"));
        QCOMPARE(rash.series, QStringList({"DETECT ", QString(13, ' ')}));
        // With nothing to show, the value axis gets a top of 0.0010.
        QCOMPARE(rash.valueLabels.first(), QString("  0.0010  "));
        QCOMPARE(rash.upperDates.size(), 13);
        QCOMPARE(rash.lowerDates.first(), QString("2011      ")); // year of the latest end
        QVERIFY(rash.points.isEmpty());
        // The limit and comparator lines lie at 0, and the comparator line starts from 0,0 since
        // there are no reports; the window line is the same one the Headache blocks get.
        QCOMPARE(rash.limits,
            QStringList({"    2011.000000       0.000000", "    2011.500000       0.000000",
                "       0.000000       0.000000", "    2011.500000       0.000000",
                "    2009.180365       1.000000", "    2011.500000       1.000000"}));
    }

    void pointsLeftOut_data()
    {
        QTest::addColumn<QByteArray>("windows");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<int>("drawn");
        QTest::addColumn<QString>("firstPoint");
        // 9 February falls one day before Codeine's display start of 10 February, so only the
        // second report is drawn: 2009 + 1/12 + 10/384 = 2009.109375.
        QTest::newRow("day before the display start left out")
            << kWindows
            << crlf({dataLine(1, 9, 1, 100, "20090209"), dataLine(1, 9, 1, 100, "20090210")}) << 1
            << "    2009.109375       0.200000   1"; // rate 10 on an axis to 50
        QTest::newRow("no background window: nothing drawn")
            << QByteArray() << crlf({dataLine(1, 9, 1, 100, "20100115")}) << 0 << QString();
        // Nobody at risk: rate 0, drawn; a negative rate is left out.
        QTest::newRow("zero at risk drawn, negative rate not")
            << kWindows
            << crlf({dataLine(1, 9, 2, 0, "20100115"), dataLine(1, 9, -2, 100, "20100215")}) << 1
            << "    2010.039063       0.000000   1";
        // Day 0 of January 2010 gives 2010 + 0/12 + 0/384 = 2010.000000, the first axis year
        // itself; the point is drawn 0.001 later.
        QTest::newRow("first axis year exactly is moved on")
            << kWindows << crlf({dataLine(1, 9, 1, 100, "20100100")}) << 1
            << "    2010.001000       0.200000   1";
    }
    void pointsLeftOut()
    {
        QFETCH(QByteArray, windows);
        QFETCH(QByteArray, data);
        QFETCH(int, drawn);
        QFETCH(QString, firstPoint);
        prepare(0, windows, data);
        QVERIFY(runEngine("Ostrel12", "runOstrel12", m_work.folder()));
        const QList<PlotBlock> b = blocks();
        QCOMPARE(b.size(), 4);
        QCOMPARE(b.first().points.size(), drawn);
        QCOMPARE(b.first().points.value(0), firstPoint);
        const QByteArray all = TestEnvironment::readFile(m_work.file("inter.plt"));
        // Checks every block in the file, not only the first, so a rate of 0 at risk cannot print
        // as nan, inf or negative zero anywhere.
        QVERIFY(!all.contains("nan") && !all.contains("inf") && !all.contains("-0.000000"));
    }

    void specificWindowsOverrideForTheirAdverseEventOnly()
    {
        // Serves as the current directory of the run; time4.sit is written both here and in the
        // working folder.
        QTemporaryDir current;
        // Each record is a 64-character adverse-event name followed by a window line laid out as
        // in time3.sit; "Unknown" matches no selected event.
        const QByteArray specific = QString("Headache").leftJustified(64).toUtf8()
            + "00000008 01 2012 01 2012 12 2012 01 01 31\r\n"
            + QString("Unknown").leftJustified(64).toUtf8()
            + "00000007 01 2000 01 2000 12 2000 01 01 31\r\n";
        QVERIFY(TestEnvironment::writeFile(current.filePath("time4.sit"), specific));
        prepare(0, kWindows, comparatorReports());
        m_work.write("time4.sit", specific);
        QVERIFY(runEngine("Ostrel12", "runOstrel12", m_work.folder(), current.path()));
        const QList<PlotBlock> b = blocks();
        QCOMPARE(b.size(), 4);
        // Headache: Codeine's window is now 2012 only; with Aspirin's: 2010-01-01 to 2012-12-31.
        QCOMPARE(b[0].limits.mid(4),
            QStringList({"    2010.002740       1.000000", "    2013.001598       1.000000"}));
        // Rash keeps the general windows.
        QCOMPARE(b[2].limits.mid(4),
            QStringList({"    2009.180365       1.000000", "    2011.500000       1.000000"}));
    }

    // Each row replaces the first limits record; the first two rows show it is still used for
    // Headache with Ibuprofen whatever its indexes hold.
    void limitsByPositionAndAxisTop_data()
    {
        QTest::addColumn<QByteArray>("firstRecord");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("topLabel");
        QTest::addColumn<QStringList>("series");
        QTest::newRow("indexes not matching their position")
            << QByteArray("   2   2             20.4641             22.0000 POISSON         1")
            << "1"
            << "       50." << QStringList {"DETECT ", "POISSON      ", "EXCEEDANCE"};
        QTest::newRow("indexes too wide for their fields")
            << QByteArray("********             20.4641             22.0000 POISSON         0")
            << "0"
            << "       50." << QStringList {"DETECT ", "POISSON      "};
        // The data has a rate of 0, so the axis top comes from the record's rates: a top of 0.0200
        // is kept as it stands, while 0.0201 is raised to the next step, 0.0500.
        QTest::newRow("top exactly 0.02 stays")
            << QByteArray("   1   1              0.0200              0.0100 POISSON         0")
            << "0"
            << "  0.0200  " << QStringList {"DETECT ", "POISSON      "};
        QTest::newRow("0.0201 goes to 0.05")
            << QByteArray("   1   1              0.0201              0.0100 POISSON         0")
            << "0"
            << "  0.0500  " << QStringList {"DETECT ", "POISSON      "};
    }
    void limitsByPositionAndAxisTop()
    {
        QFETCH(QByteArray, firstRecord);
        // Keeps the three records after the first, so the Rash records stay short.
        prepare(0, kWindows, crlf({dataLine(1, 9, 0, 250, "20100301")}),
            firstRecord + "\r\n" + kLimits.mid(kLimits.indexOf('\n') + 1));
        QVERIFY(runEngine("Ostrel12", "runOstrel12", m_work.folder()));
        const QList<PlotBlock> b = blocks();
        QCOMPARE(b.size(), 4);
        QTEST(b.first().status, "status");
        QTEST(b.first().valueLabels.first(), "topLabel");
        QTEST(b.first().series, "series");
    }

    void sortOrderWritesTheSameBlocks()
    {
        prepare(0, kWindows, comparatorReports());
        QVERIFY(runEngine("Ostrel12", "runOstrel12", m_work.folder()));
        const QList<PlotBlock> byEvent = blocks();
        // Comparator-major data.in: Ibuprofen's reports, then Naproxen's.
        prepare(1, kWindows, comparatorReports());
        QVERIFY(runEngine("Ostrel12", "runOstrel12", m_work.folder()));
        const QList<PlotBlock> byComparator = blocks();
        QCOMPARE(byComparator.size(), 4);
        const int order[] = {0, 2, 1, 3}; // (H,I) (R,I) (H,N) (R,N)
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(byComparator[i].title1, byEvent[order[i]].title1);
            QCOMPARE(byComparator[i].title2, byEvent[order[i]].title2);
            QCOMPARE(byComparator[i].points, byEvent[order[i]].points);
            QCOMPARE(byComparator[i].limits, byEvent[order[i]].limits);
        }
    }

    // The run as the program makes it: the tables engine, then the graphs engine.
    void afterTheTablesEngine()
    {
        // The empty limits.in is overwritten by the tables engine; the line checked below shows it
        // derives 20.4641 for Headache with Ibuprofen from these reports, as the hand-written
        // record does.
        prepare(0, kWindows,
            crlf({dataLine(1, 7, 4, 600, "20100115"), dataLine(1, 8, 6, 400, "20100215"),
                dataLine(1, 9, 5, 250, "20100301"), dataLine(1, 9, 6, 250, "20100401"),
                dataLine(1, 10, 10, 500, "20100501")}),
            QByteArray());
        QVERIFY(runEngine("Ostrel1", "runOstrel1", m_work.folder()));
        QVERIFY(runEngine("Ostrel12", "runOstrel12", m_work.folder()));
        const QList<PlotBlock> b = blocks();
        QCOMPARE(b.size(), 4);
        QStringList statuses;
        for (const PlotBlock& block : b)
            statuses << block.status;
        // Only the first pair gets status 1; the other three get 0.
        QCOMPARE(statuses, QStringList({"1", "0", "0", "0"}));
        QCOMPARE(b[0].limits.first(), QString("    2010.000000       0.409282"));
    }

    void shortLimitsFileEndsTheRun()
    {
        // Drops the last record (Rash with Naproxen); the run still returns, but writes no
        // inter.plt.
        prepare(0, kWindows, comparatorReports(), kLimits.left(kLimits.lastIndexOf("   2   2")));
        QVERIFY(runEngine("Ostrel12", "runOstrel12", m_work.folder()));
        QVERIFY(!QFile::exists(m_work.file("inter.plt")));
    }

    void limitsReadInChunks_data()
    {
        QTest::addColumn<QByteArray>("limits");
        QTest::addColumn<bool>("plotted");
        // Same layout as a limits record, but "twenty" stands where a rate must be.
        const QByteArray fault
            = "   1   2            twenty             20.0000 POISSON         0\r\n";
        QTest::newRow("a fault past the records used") << kLimits + fault << true;
        // Overwrites the Headache with Naproxen record, which the run needs, with the faulty one.
        QTest::newRow("a fault in a record used")
            << QByteArray(kLimits).replace(kLimits.indexOf("   1   2"), fault.size(), fault)
            << false;
        QTest::newRow("too few records") << kLimits.left(kLimits.lastIndexOf("   2   2")) << false;
    }

    // limits.in is read in chunks on several threads, yet only the records used count: a
    // fault past them stops nothing, and a fault among them or a missing record ends the
    // run, with one thread or many.
    void limitsReadInChunks()
    {
        QFETCH(QByteArray, limits);
        QFETCH(bool, plotted);
        prepare(0, kWindows, comparatorReports(), limits);
        const auto run = [&] { return runEngine("Ostrel12", "runOstrel12", m_work.folder()); };
        const QList<QByteArray> single
            = outputsWithThreads("1", {"inter.plt"}, run, m_work.folder());
        QCOMPARE(single.size(), 1);
        // outputsWithThreads yields "<missing>" when no inter.plt was written, so the comparison
        // holds for both outcomes.
        QCOMPARE(single[0] != "<missing>", plotted);
        for (const auto& [threads, chunkBytes] : kThreadedRuns)
            QVERIFY2(outputsWithThreads(threads, {"inter.plt"}, run, m_work.folder(), chunkBytes)
                    == single,
                chunkBytes ? chunkBytes : threads);
    }

    // A down.sit count of 0 selects no comparator, so no pair exists.
    void noComparators()
    {
        prepare(0, kWindows, comparatorReports(), QByteArray());
        m_work.write("down.sit", "0\r\n");
        QVERIFY(runEngine("Ostrel12", "runOstrel12", m_work.folder()));
        QVERIFY(QFile::exists(m_work.file("inter.plt")));
        // The graph file is still created, but has no blocks.
        QCOMPARE(QFileInfo(m_work.file("inter.plt")).size(), 0);
    }
};

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(tst_Ostrel12)
#include "tst_Ostrel12.moc"
