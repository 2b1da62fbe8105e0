// Tests of the inter-drug tables engine, run through its C entry on hand-made input
// folders, with the limit itself checked on its own; expected rows worked out by hand.
#include "EngineFixture.h"
#include "TestEnvironment.h"
#include "WorkFolder.h"
#include "engines/ostrel1/InterTables.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <cmath>

using namespace EngineFixture;

namespace {

const QList<Item> kAdverseEvents {{1, "Headache"}, {2, "Rash"}};
const QList<Item> kBackground {{7, "Aspirin"}, {8, "Codeine"}};
const QList<Item> kComparators {{9, "Ibuprofen"}, {10, "Naproxen"}};
const QByteArray kWindows = "00000007 01 2010 01 2010 12 2010 01 01 31\r\n"
                            "00000008 01 2010 01 2010 12 2010 01 01 31\r\n";

// The worked example: Headache has S = 10 background AEs among B = 1000 at risk; each
// comparator has R = 500, Ibuprofen C = 11, Naproxen C = 10. Rash has no reports.
QByteArray workedReports()
{
    return crlf({dataLine(1, 7, 4, 600, "20100115"), dataLine(1, 8, 6, 400, "20100215"),
        dataLine(1, 9, 5, 250, "20100301"), dataLine(1, 9, 6, 250, "20100401"),
        dataLine(1, 10, 10, 500, "20100501")});
}

QString row(const QStringList& cellTexts)
{
    return cellTexts.join('|');
}

QStringList asCells(const QStringList& rows)
{
    QStringList out;
    for (const QString& r : rows)
        out << (r == QLatin1String("-") ? r : row(cells(r)));
    return out;
}

const QString kRashIbuprofen = row({"Rash", "Ibuprofen", "0", "0", "", "", "", "0", "0", "", "*"});
const QString kRashNaproxen = row({"Rash", "Naproxen", "0", "0", "", "", "", "0", "0", "", "*"});

} // namespace

class tst_Ostrel1 : public QObject {
    Q_OBJECT
private:
    WorkFolder m_work;
    void prepare(int minimum, int sort, const QByteArray& windows, const QByteArray& data)
    {
        m_work.write("options.set", optionsFile(minimum, sort, 0, 99));
        m_work.write("pcode.in", selectionFile(kAdverseEvents, 64));
        m_work.write("up.sit", selectionFile(kBackground, 32));
        m_work.write("down.sit", selectionFile(kComparators, 32));
        m_work.write("time3.sit", windows);
        m_work.write("data.in", data);
    }
    QList<QStringList> tables() { return EngineFixture::tableRows(m_work.file("inter.tbl")); }

private slots:
    void initTestCase() { TestEnvironment::init(); }
    void init() { QVERIFY(m_work.reset()); }

    void workedExampleExactly()
    {
        prepare(100, 0, kWindows, workedReports());
        QVERIFY(runEngine("Ostrel1", "runOstrel1", m_work.folder()));
        const QString headache = QString("Headache").leftJustified(64);
        const QString rash = QString("Rash").leftJustified(64);
        const QList<QStringList> t = tables();
        QCOMPARE(t.size(), 2);
        QCOMPARE(t[0],
            QStringList({headache + " & " + QString("Aspirin").leftJustified(32)
                    + " & 01/15/2010 &        4 &      600\\\\",
                "-",
                headache + " & " + QString("Codeine").leftJustified(32)
                    + " & 02/15/2010 &        6 &      400\\\\",
                "-"}));
        const QString ibuprofen = QString("Ibuprofen").leftJustified(32);
        const QString naproxen = QString("Naproxen").leftJustified(32);
        QCOMPARE(t[1],
            QStringList({headache + " & " + ibuprofen
                    + " &       10 &     1000 &     10.000 &     10.232 &"
                      "     20.464 &       11 &      500 &     22.000 & ** \\\\",
                headache + " & " + naproxen
                    + " &       10 &     1000 &     10.000 &     10.232 &"
                      "     20.464 &       10 &      500 &     20.000 &    \\\\",
                "-",
                rash + " & " + ibuprofen
                    + " &        0 &        0 &           "
                      " &            &            &        0 &        0 &  "
                      "          & *  \\\\",
                rash + " & " + naproxen
                    + " &        0 &        0 &           "
                      " &            &            &        0 &        0 &  "
                      "          & *  \\\\"}));
        bool crlfOnly = false;
        QCOMPARE(fileLines(m_work.file("limits.in"), &crlfOnly),
            QStringList({"   1   1             20.4641             22.0000 POISSON         1",
                "   1   2             20.4641             20.0000 POISSON         0", "   2   1",
                "   2   2"}));
        QVERIFY(crlfOnly);
        const QStringList all = fileLines(m_work.file("inter.tbl"), &crlfOnly);
        QVERIFY(crlfOnly);
        QCOMPARE(all.last(), QString("+"));
        // The last heading row of each table, the one a table window shows, names every
        // column: the background table has one row, the comparison table two.
        auto headings = [&](const char* title, int columns, int row) {
            const qsizetype start
                = all.indexOf(QString(title).leftJustified(70)) - 1; // the title count line
            const int titles = all.value(start).trimmed().toInt();
            return all.mid(start + titles + 4 + (row - 1) * columns, columns);
        };
        QStringList background, comparison;
        for (const char* cell :
            {"Adverse Event", "Background Drug", "Report Date", "# of AEs", "# at Risk"})
            background << QString(cell).leftJustified(15);
        for (const char* cell : {"Adverse Event", "Comparator Drug", "# of AEs", "# at Risk",
                 "Rate/1000", "Limit", "Rate/1000", "# of AEs", "# at Risk", "Rate/1000", "Flag"})
            comparison << QString(cell).leftJustified(15);
        QCOMPARE(headings("Table A - Background Drug Reports", 5, 1), background);
        QCOMPARE(headings("Table B - Inter-Drug Comparison", 11, 2), comparison);
        QVERIFY(all.contains(QString("Table B - Inter-Drug Comparison").leftJustified(70)));
    }

    // Counts with decimals are summed as stored, and every rate, limit and flag comes from
    // those sums. Headache: S = 4.5 + 5.5 = 10 background AEs among B = 600.5 + 399.5 = 1000;
    // Ibuprofen C = 5.75 + 5.5 = 11.25 among R = 250.25 + 249.75 = 500 exceeds its limit
    // L = 10.232 (q = 0.5); Naproxen 0.25 among 999.5 (q = 0.9995, L = 18.825). Rash's
    // background of 0.75 + 0.25 among 99.5 + 0.75 = 100.25 reaches the minimum of 100;
    // Ibuprofen 1.5 among 50.5 (q = 50.5 / 100.25, L = 2.771).
    // Whole parts added, as before, gave 10 among 999, Ibuprofen 10 among 499 below its limit
    // (no "**"), Naproxen 0 among 999, and Rash 1 among 99: below the minimum.
    void decimalCountsAreSummedAsStored()
    {
        prepare(100, 0, kWindows,
            crlf({dataLine(1, 7, 4.5, 600.5, "20100115"), dataLine(1, 8, 5.5, 399.5, "20100215"),
                dataLine(1, 9, 5.75, 250.25, "20100301"), dataLine(1, 9, 5.5, 249.75, "20100401"),
                dataLine(1, 10, 0.25, 999.5, "20100501"), dataLine(2, 7, 0.75, 99.5, "20100115"),
                dataLine(2, 8, 0.25, 0.75, "20100215"), dataLine(2, 9, 1.5, 50.5, "20100301")}));
        QVERIFY(runEngine("Ostrel1", "runOstrel1", m_work.folder()));
        const QList<QStringList> t = tables();
        QCOMPARE(t.size(), 2);
        QCOMPARE(asCells(t[0]),
            QStringList({row({"Headache", "Aspirin", "01/15/2010", "4.5", "600.5"}), "-",
                row({"Headache", "Codeine", "02/15/2010", "5.5", "399.5"}), "-",
                row({"Rash", "Aspirin", "01/15/2010", "0.75", "99.5"}), "-",
                row({"Rash", "Codeine", "02/15/2010", "0.25", "0.75"})}));
        QCOMPARE(asCells(t[1]),
            QStringList({row({"Headache", "Ibuprofen", "10", "1000", "10.000", "10.232", "20.464",
                             "11.25", "500", "22.500", "**"}),
                row({"Headache", "Naproxen", "10", "1000", "10.000", "18.825", "18.834", "0.25",
                    "999.5", "0.250", ""}),
                "-",
                row({"Rash", "Ibuprofen", "1", "100.25", "9.975", "2.771", "54.871", "1.5", "50.5",
                    "29.703", ""}),
                row({"Rash", "Naproxen", "1", "100.25", "9.975", "", "", "0", "0", "", ""})}));
        // A cell too narrow keeps its columns: the rows are as wide as with whole counts.
        QCOMPARE(t[1].first().size(), t[1].last().size());
        QCOMPARE(fileLines(m_work.file("limits.in")),
            QStringList({"   1   1             20.4641             22.5000 POISSON         1",
                "   1   2             18.8340              0.2501 POISSON         0",
                "   2   1             54.8708             29.7030 POISSON         0", "   2   2"}));
    }

    // The footnote of a "*" row names the option that sets the minimum as the
    // Statistical Options window names it.
    void footnoteNamesTheMinimumsOption()
    {
        prepare(100, 0, kWindows, workedReports());
        QVERIFY(runEngine("Ostrel1", "runOstrel1", m_work.folder()));
        const QString text = TestEnvironment::readFile(m_work.file("inter.tbl")).simplified();
        QVERIFY(text.contains("* Fewer patients at risk in the background than the option "
                              "Patients at Risk (Minimum); no comparison was made."));
        QVERIFY(!text.contains("Background minimum", Qt::CaseInsensitive));
    }

    // Which background reports count, by window and by minimum; cells of Headache's rows.
    void backgroundCounting_data()
    {
        QTest::addColumn<int>("minimum");
        QTest::addColumn<QByteArray>("windows");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QStringList>("headacheRows");
        QTest::newRow("minimum exactly reached")
            << 1000 << kWindows << workedReports()
            << QStringList {row({"Headache", "Ibuprofen", "10", "1000", "10.000", "10.232",
                                "20.464", "11", "500", "22.000", "**"}),
                   row({"Headache", "Naproxen", "10", "1000", "10.000", "10.232", "20.464", "10",
                       "500", "20.000", ""})};
        QTest::newRow("one below the minimum")
            << 1001 << kWindows << workedReports()
            << QStringList {row({"Headache", "Ibuprofen", "10", "1000", "", "", "", "11", "500",
                                "22.000", "*"}),
                   row({"Headache", "Naproxen", "10", "1000", "", "", "", "10", "500", "20.000",
                       "*"})};
        const QByteArray edges
            = crlf({dataLine(1, 7, 1, 100, "20100314"), dataLine(1, 7, 2, 200, "20100315"),
                dataLine(1, 7, 4, 400, "20100615"), dataLine(1, 7, 8, 800, "20100616"),
                dataLine(1, 7, 16, 1600, "20100630"), dataLine(1, 9, 1, 50, "19990101")});
        // Window 15 March to 15 June: the 14th and the 16th of the edges are out.
        QTest::newRow("window from StartWindow day to EndWindow day")
            << 100 << QByteArray("00000007 01 2010 03 2010 06 2010 01 15 15\r\n") << edges
            << QStringList {row({"Headache", "Ibuprofen", "6", "600", "10.000", "1.829", "36.574",
                                "1", "50", "20.000", ""}),
                   row({"Headache", "Naproxen", "6", "600", "10.000", "", "", "0", "0", "", ""})};
        // End day 0: all of June is inside.
        QTest::newRow("end day 0 keeps the whole month")
            << 100 << QByteArray("00000007 01 2010 03 2010 06 2010 01 15 00\r\n") << edges
            << QStringList {row({"Headache", "Ibuprofen", "30", "3000", "10.000", "1.696", "33.912",
                                "1", "50", "20.000", ""}),
                   row({"Headache", "Naproxen", "30", "3000", "10.000", "", "", "0", "0", "", ""})};
        QTest::newRow("background drug without a window counts nowhere")
            << 100 << QByteArray("00000008 01 2010 01 2010 12 2010 01 01 31\r\n") << workedReports()
            << QStringList {row({"Headache", "Ibuprofen", "6", "400", "15.000", "16.157", "32.314",
                                "11", "500", "22.000", ""}),
                   row({"Headache", "Naproxen", "6", "400", "15.000", "16.157", "32.314", "10",
                       "500", "20.000", ""})};
    }
    void backgroundCounting()
    {
        QFETCH(int, minimum);
        QFETCH(QByteArray, windows);
        QFETCH(QByteArray, data);
        QFETCH(QStringList, headacheRows);
        prepare(minimum, 0, windows, data);
        QVERIFY(runEngine("Ostrel1", "runOstrel1", m_work.folder()));
        QCOMPARE(asCells(tables().value(1).mid(0, 2)), headacheRows);
        QCOMPARE(asCells(tables().value(1).mid(3)), QStringList({kRashIbuprofen, kRashNaproxen}));
    }

    void drugInBothRolesCountsForBoth()
    {
        m_work.write("options.set", optionsFile(100, 0, 0, 99));
        m_work.write("pcode.in", selectionFile({{1, "Headache"}}, 64));
        m_work.write("up.sit", selectionFile({{7, "Aspirin"}}, 32));
        m_work.write("down.sit", selectionFile({{7, "Aspirin"}}, 32));
        m_work.write("time3.sit", "00000007 01 2010 01 2010 12 2010 01 01 31\r\n");
        // The 2009 report is outside Aspirin's window but counts for it as a comparator.
        m_work.write("data.in",
            crlf({dataLine(1, 7, 3, 300, "20090601"), dataLine(1, 7, 2, 200, "20100601")}));
        QVERIFY(runEngine("Ostrel1", "runOstrel1", m_work.folder()));
        QCOMPARE(asCells(tables().value(0)),
            QStringList({row({"Headache", "Aspirin", "06/01/2010", "2", "200"})}));
        QCOMPARE(cells(tables().value(1).value(0)).mid(2, 2), QStringList({"2", "200"}));
        QCOMPARE(cells(tables().value(1).value(0)).mid(7, 2), QStringList({"5", "500"}));
    }

    void backgroundGroupsAndSeparators_data()
    {
        QTest::addColumn<int>("sort");
        QTest::addColumn<QStringList>("firstTable");
        QTest::addColumn<QStringList>("secondTableNames"); // AE/comparator of each row or "-"
        const QString a1 = row({"Headache", "Aspirin", "01/10/2010", "1", "100"});
        const QString a2 = row({"Headache", "Aspirin", "02/10/2010", "2", "200"});
        const QString c1 = row({"Headache", "Codeine", "03/10/2010", "3", "300"});
        const QString a3 = row({"Headache", "Aspirin", "04/10/2010", "4", "400"});
        QTest::newRow("adverse-event major")
            << 0 << QStringList {a1, a2, "-", c1, "-", a3, "-"}
            << QStringList {"Headache/Ibuprofen", "Headache/Naproxen", "-", "Rash/Ibuprofen",
                   "Rash/Naproxen"};
        // Each background drug lists its own reports and repeats the adverse events' lines.
        QTest::newRow("drug major") << 1 << QStringList {a1, a2, a3, "-", "-", c1, "-"}
                                    << QStringList {"Headache/Ibuprofen", "Rash/Ibuprofen", "-",
                                           "Headache/Naproxen", "Rash/Naproxen"};
    }
    void backgroundGroupsAndSeparators()
    {
        QFETCH(int, sort);
        QFETCH(QStringList, firstTable);
        QFETCH(QStringList, secondTableNames);
        prepare(100, sort, kWindows,
            crlf({dataLine(1, 7, 1, 100, "20100110"), dataLine(1, 7, 2, 200, "20100210"),
                dataLine(1, 8, 3, 300, "20100310"), dataLine(1, 7, 4, 400, "20100410")}));
        QVERIFY(runEngine("Ostrel1", "runOstrel1", m_work.folder()));
        QCOMPARE(asCells(tables().value(0)), firstTable);
        QStringList names;
        for (const QString& r : tables().value(1))
            names << (r == QLatin1String("-") ? r : cells(r).mid(0, 2).join('/'));
        QCOMPARE(names, secondTableNames);
    }

    void backgroundDrugsOfOneNameListEachOthersReports()
    {
        prepare(100, 1, kWindows,
            crlf({dataLine(1, 7, 1, 100, "20100110"), dataLine(1, 8, 3, 300, "20100310")}));
        m_work.write("up.sit", selectionFile({{7, "Aspirin"}, {8, "Aspirin"}}, 32));
        QVERIFY(runEngine("Ostrel1", "runOstrel1", m_work.folder()));
        const QString r1 = row({"Headache", "Aspirin", "01/10/2010", "1", "100"});
        const QString r2 = row({"Headache", "Aspirin", "03/10/2010", "3", "300"});
        QCOMPARE(asCells(tables().value(0)), QStringList({r1, r2, "-", "-", r1, r2, "-"}));
    }

    void threadedRunWritesTheSameBytes_data()
    {
        QTest::addColumn<int>("sort");
        QTest::newRow("by adverse event") << 0;
        QTest::newRow("by background drug") << 1;
    }

    // data.in is read in chunks and the groups of rows are made on several threads, all
    // joined in order: the table file and limits.in are the bytes one thread writes.
    void threadedRunWritesTheSameBytes()
    {
        QFETCH(int, sort);
        GeneratedInputs inputs = generatedInputs(37, 30);
        QList<Item> background = inputs.drugs.mid(0, 10);
        background[7].second = background[2].second; // two drugs of one name
        m_work.write("options.set", optionsFile(3500, sort, 0, 99));
        m_work.write("pcode.in", selectionFile(inputs.adverseEvents, 64));
        m_work.write("up.sit", selectionFile(background, 32));
        m_work.write("down.sit", selectionFile(inputs.drugs.mid(10), 32));
        m_work.write("time3.sit", inputs.windows);
        m_work.write("data.in", inputs.data);
        const auto run = [&] { return runEngine("Ostrel1", "runOstrel1", m_work.folder()); };
        const QStringList files {"inter.tbl", "limits.in"};
        const QList<QByteArray> single = outputsWithThreads("1", files, run, m_work.folder());
        QCOMPARE(single.size(), 2);
        QVERIFY(single[0].size() > 100000);
        QVERIFY(single[0].contains(" & **"));  // some comparisons exceed their limit
        QVERIFY(single[0].contains(" & *  ")); // some adverse events are below the minimum
        for (const auto& [threads, chunkBytes] : kThreadedRuns)
            QVERIFY2(outputsWithThreads(threads, files, run, m_work.folder(), chunkBytes) == single,
                chunkBytes ? chunkBytes : threads);
    }

    void sortOrderGivesTheSameLimitsFile()
    {
        prepare(100, 0, kWindows, workedReports());
        QVERIFY(runEngine("Ostrel1", "runOstrel1", m_work.folder()));
        const QByteArray byAdverseEvent = TestEnvironment::readFile(m_work.file("limits.in"));
        const QList<QStringList> tablesByAdverseEvent = tables();
        QFile::remove(m_work.file("limits.in"));
        // Drug-major data.in: the same records ordered by drug name (one adverse event here).
        prepare(100, 1, kWindows, workedReports());
        QVERIFY(runEngine("Ostrel1", "runOstrel1", m_work.folder()));
        QCOMPARE(TestEnvironment::readFile(m_work.file("limits.in")), byAdverseEvent);
        // One adverse event: the second table holds the same rows in either order.
        const QStringList byDrug = tables().value(1);
        const QStringList byEvent = tablesByAdverseEvent.value(1);
        QCOMPARE(QSet<QString>(byDrug.begin(), byDrug.end()),
            QSet<QString>(byEvent.begin(), byEvent.end()));
    }

    // The cells are divided by " & ", not by their columns: a number too wide for its
    // field is written whole, so the table shows the file's own sums.
    void valuesTooWideAreWrittenWhole()
    {
        prepare(100, 0, kWindows,
            crlf({dataLine(1, 7, 2000000, 1000, "20100115"),
                dataLine(1, 8, 123456789, 1, "20100215"),
                dataLine(1, 9, 5, 123456789, "20100115")}));
        QVERIFY(runEngine("Ostrel1", "runOstrel1", m_work.folder()));
        // Codeine's report, after Aspirin's and a "-" line.
        QCOMPARE(cells(tables().value(0).value(2)).at(3), QString("123456789"));
        const QStringList c = cells(tables().value(1).value(0));
        QCOMPARE(c.at(2), QString("125456789"));     // s of nine digits
        QCOMPARE(c.at(4), QString("125331457.542")); // background rate per 1000
        QCOMPARE(c.at(8), QString("123456789"));     // R of nine digits
    }

    void minimumZeroWithoutBackgroundComparesNothing()
    {
        prepare(0, 0, kWindows, crlf({dataLine(1, 9, 5, 250, "20100301")}));
        QVERIFY(runEngine("Ostrel1", "runOstrel1", m_work.folder()));
        const QStringList c = cells(tables().value(1).value(0));
        QCOMPARE(c.at(10), QString("*"));
        QCOMPARE(fileLines(m_work.file("limits.in")).value(0), QString("   1   1"));
        QVERIFY(!TestEnvironment::readFile(m_work.file("inter.tbl")).contains("nan"));
        QVERIFY(!TestEnvironment::readFile(m_work.file("inter.tbl")).contains("inf"));
    }

    void datesOfComparatorOnlyRecordsAreNotRead()
    {
        prepare(100, 0, kWindows,
            crlf({dataLine(1, 9, 5, 250, "20100301"), dataLine(1, 9, 1, 50, "2010xx01")}));
        QVERIFY(runEngine("Ostrel1", "runOstrel1", m_work.folder()));
        QCOMPARE(cells(tables().value(1).value(0)).mid(7, 2), QStringList({"6", "300"}));
        // The same malformed date on a background report ends the run before any output.
        QFile::remove(m_work.file("inter.tbl"));
        prepare(100, 0, kWindows, crlf({dataLine(1, 7, 1, 50, "2010xx01")}));
        QVERIFY(runEngine("Ostrel1", "runOstrel1", m_work.folder()));
        QVERIFY(!QFile::exists(m_work.file("inter.tbl")));
    }

    // Two comparator reports at risk 500.0 and 600.0 in the shorter record of an earlier
    // layout (counts 20 columns wide): read by this layout's columns they would sum to
    // 1100.04022073, the date's digits taken for decimals. The run stops at the first such
    // record instead, naming the file and the line, and writes nothing.
    void aRecordOfAnotherLayoutStopsTheRun()
    {
        QByteArray data;
        for (const QByteArray& line :
            {dataLine(1, 9, 5, 500, "20100301"), dataLine(1, 9, 6, 600, "20100402")})
            data += line.left(18) + line.mid(23, 20) + line.mid(48, 20) + line.mid(68) + "\r\n";
        prepare(100, 0, kWindows, crlf({dataLine(1, 7, 4, 600, "20100115")}) + data);
        QVERIFY(runEngine("Ostrel1", "runOstrel1", m_work.folder()));
        QCOMPARE(lastFailure("Ostrel1"),
            m_work.file("data.in")
                + ", line 2: the record has 67 characters where its layout has 77, so its "
                  "fields cannot be read");
        QVERIFY(!QFile::exists(m_work.file("inter.tbl")));
        QVERIFY(!QFile::exists(m_work.file("limits.in")));
    }

    // time4.sit, looked for in the current directory, overrides a drug's general windows
    // for its adverse event only.
    void specificWindows()
    {
        QTemporaryDir current;
        for (const char* name : {"tex91.inf", "end91.inf", "tex95.inf", "end95.inf"})
            QVERIFY(QFile::copy(QDir(programFolder()).filePath(name), current.filePath(name)));
        const QByteArray specific = QString("Headache").leftJustified(64).toUtf8()
            + "00000007 01 2010 02 2010 12 2010 01 01 31\r\n"
            + QString("Unknown").leftJustified(64).toUtf8()
            + "00000008 01 2010 01 2011 12 2011 01 01 31\r\n"
            + QString("Rash").leftJustified(64).toUtf8()
            + "00000099 01 2010 01 2011 12 2011 01 01 31\r\n";
        QVERIFY(TestEnvironment::writeFile(current.filePath("time4.sit"), specific));
        prepare(100, 0, kWindows,
            crlf({dataLine(1, 7, 4, 600, "20100115"), dataLine(1, 8, 6, 400, "20100215"),
                dataLine(2, 7, 4, 600, "20100115")}));
        m_work.write("time4.sit", specific);
        QVERIFY(runEngine("Ostrel1", "runOstrel1", m_work.folder(), current.path()));
        // Headache: Aspirin's January report falls before its specific window (from February).
        QCOMPARE(cells(tables().value(1).value(0)).mid(2, 2), QStringList({"6", "400"}));
        // Rash keeps Aspirin's general window.
        QCOMPARE(cells(tables().value(1).value(3)).mid(2, 2), QStringList({"4", "600"}));
    }

    void failuresEndTheRunQuietly()
    {
        // No count line in down.sit: nothing is written.
        prepare(100, 0, kWindows, workedReports());
        m_work.write("down.sit", QByteArray());
        QVERIFY(runEngine("Ostrel1", "runOstrel1", m_work.folder()));
        QVERIFY(!QFile::exists(m_work.file("inter.tbl")));
        QVERIFY(!QFile::exists(m_work.file("limits.in")));
        // Without the second table's templates: the first table stays, no limits file.
        QTemporaryDir current;
        for (const char* name : {"tex91.inf", "end91.inf"})
            QVERIFY(QFile::copy(QDir(programFolder()).filePath(name), current.filePath(name)));
        prepare(100, 0, kWindows, workedReports());
        QVERIFY(runEngine("Ostrel1", "runOstrel1", m_work.folder(), current.path()));
        QVERIFY(fileLines(m_work.file("inter.tbl")).contains("+"));
        QVERIFY(!QFile::exists(m_work.file("limits.in")));
    }
};

QTEST_GUILESS_MAIN(tst_Ostrel1)
#include "tst_Ostrel1.moc"
