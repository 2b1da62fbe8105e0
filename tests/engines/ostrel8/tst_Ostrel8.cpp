// Tests of the intra-drug engine, run through its C entry on hand-made input folders; the
// expected rows and graph blocks are worked out by hand in the tables below.
#include "EngineFixture.h"
#include "FifoWatchdog.h"
#include "NotAFile.h"
#include "TestEnvironment.h"
#include "WorkFolder.h"

#include <QDate>

#include <QDir>
#include <QFile>
#include <QTest>

#include <algorithm>
#include <functional>
#include <optional>

using namespace EngineFixture;

namespace {

const QList<Item> kAdverseEvents {{1, "Headache"}, {2, "Rash"}};
const QList<Item> kDrugs {{7, "Aspirin"}};
// January to December 2010, shown from 1 January.
const QByteArray kYearWindow = "00000007 01 2010 01 2010 12 2010 01 01 31\r\n";

// Five monthly reports of Headache with Aspirin: AEs 2, 3, 1, 5, 9 among 50, 60, 40, 70, 50.
QByteArray workedReports()
{
    return crlf({dataLine(1, 7, 2, 50, "20100115"), dataLine(1, 7, 3, 60, "20100215"),
        dataLine(1, 7, 1, 40, "20100315"), dataLine(1, 7, 5, 70, "20100415"),
        dataLine(1, 7, 9, 50, "20100515")});
}

QString row(const QStringList& cellTexts)
{
    return cellTexts.join('|');
}

} // namespace

class tst_Ostrel8 : public QObject {
    Q_OBJECT
private:
    WorkFolder m_work;
    // Writes the usual inputs; `data` and `windows` vary.
    void prepare(const QByteArray& options, const QByteArray& windows, const QByteArray& data,
        const QList<Item>& aes = kAdverseEvents, const QList<Item>& drugs = kDrugs)
    {
        m_work.write("options.set", options);
        m_work.write("pcode.in", selectionFile(aes, 64));
        m_work.write("well.sit", selectionFile(drugs, 32));
        m_work.write("time.sit", windows);
        m_work.write("data.in", data);
    }
    QStringList rowsAsCells()
    {
        const QList<QStringList> tables = EngineFixture::tableRows(m_work.file("intra.tbl"));
        if (tables.size() != 1)
            return {"<" + QString::number(tables.size()) + " tables>"};
        QStringList out;
        for (const QString& r : tables.first()) {
            if (r != QLatin1String("-") && r.size() != 203)
                return {"<row of " + QString::number(r.size()) + " characters>"};
            out << (r == QLatin1String("-") ? r : row(cells(r)));
        }
        return out;
    }

private slots:
    void initTestCase() { TestEnvironment::init(); }
    void init() { QVERIFY(m_work.reset()); }

    void threadedRunWritesTheSameBytes_data()
    {
        QTest::addColumn<int>("sort");
        QTest::addColumn<int>("estimator");
        QTest::newRow("by adverse event, Sen") << 0 << 0;
        QTest::newRow("by drug, Mann-Kendall") << 1 << 1;
    }

    // data.in is read in chunks and the pairs' blocks are made on several threads, all
    // joined in order: the files are the bytes one thread writes.
    void threadedRunWritesTheSameBytes()
    {
        QFETCH(int, sort);
        QFETCH(int, estimator);
        const GeneratedInputs inputs = generatedInputs(41, 29);
        prepare(optionsFile(100, sort, estimator, 95), inputs.windows, inputs.data,
            inputs.adverseEvents, inputs.drugs);
        const auto run = [&] { return runEngine("Ostrel8", "runOstrel8", m_work.folder()); };
        const QStringList files {"intra.tbl", "intra.plt"};
        const QList<QByteArray> single = outputsWithThreads("1", files, run, m_work.folder());
        QCOMPARE(single.size(), 2);
        QVERIFY(single[1].size() > 1000000);
        for (const auto& [threads, chunkBytes] : kThreadedRuns)
            QVERIFY2(outputsWithThreads(threads, files, run, m_work.folder(), chunkBytes) == single,
                chunkBytes ? chunkBytes : threads);
    }

    void pairRows_data()
    {
        QTest::addColumn<int>("minimum");
        QTest::addColumn<QByteArray>("windows");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QStringList>("expected");
        const QString empty = row({"Rash", "Aspirin", "", "", "", "", "", "", "", "", "*"});
        // X = 20 AEs, A = 270 at risk in the window; latest report 9 among 50; z = 1.649269:
        // U = (50/270)(20 + z²/2) + z (50/270) sqrt(20 (1 + 270/50) + z²/4) = 7.420.
        QTest::newRow("worked pair and a pair without reports")
            << 100 << kYearWindow << workedReports()
            << QStringList {row({"Headache", "Aspirin", "20", "270", "74.074", "7.420", "148.403",
                                "9", "50", "180.000", "**"}),
                   "-", empty};
        QTest::newRow("window total exactly the minimum")
            << 270 << kYearWindow << workedReports()
            << QStringList {row({"Headache", "Aspirin", "20", "270", "74.074", "7.420", "148.403",
                                "9", "50", "180.000", "**"}),
                   "-", empty};
        QTest::newRow("one below the minimum")
            << 271 << kYearWindow << workedReports()
            << QStringList {
                   row({"Headache", "Aspirin", "20", "270", "", "", "", "9", "50", "180.000", "*"}),
                   "-", empty};
        // A latest report with nobody at risk: no limit, blank rates, and no exceedance mark.
        QTest::newRow("zero at risk in the latest report")
            << 100 << kYearWindow << workedReports() + dataLine(1, 7, 3, 0, "20100615") + "\r\n"
            << QStringList {row({"Headache", "Aspirin", "23", "270", "85.185", "0.000", "", "3",
                                "0", "", ""}),
                   "-", empty};
        // End day 0 keeps all of March inside: X = 5, A = 110; the April report is after.
        QTest::newRow("end day 0 closes at the end of the month")
            << 100 << QByteArray("00000007 01 2010 01 2010 03 2010 01 01 00\r\n")
            << crlf({dataLine(1, 7, 2, 50, "20100115"), dataLine(1, 7, 3, 60, "20100331"),
                   dataLine(1, 7, 1, 40, "20100401")})
            << QStringList {row({"Headache", "Aspirin", "5", "110", "45.455", "4.956", "123.909",
                                "1", "40", "25.000", ""}),
                   "-", empty};
        QTest::newRow("end day 15 leaves the 31st out")
            << 100 << QByteArray("00000007 01 2010 01 2010 03 2010 01 01 15\r\n")
            << crlf({dataLine(1, 7, 2, 50, "20100115"), dataLine(1, 7, 3, 60, "20100331"),
                   dataLine(1, 7, 1, 40, "20100401")})
            << QStringList {
                   row({"Headache", "Aspirin", "2", "50", "", "", "", "1", "40", "25.000", "*"}),
                   "-", empty};
        QTest::newRow("two reports on one date both count")
            << 100 << kYearWindow
            << crlf({dataLine(1, 7, 4, 100, "20100215"), dataLine(1, 7, 6, 100, "20100215")})
            << QStringList {row({"Headache", "Aspirin", "10", "200", "50.000", "10.248", "102.476",
                                "6", "100", "60.000", ""}),
                   "-", empty};
        // Display from 15 March: the report of the 14th is dropped, that of the 15th kept.
        QTest::newRow("reports from StartDisplay on")
            << 100 << QByteArray("00000007 03 2010 01 2010 12 2010 15 01 31\r\n")
            << crlf({dataLine(1, 7, 5, 100, "20100314"), dataLine(1, 7, 2, 100, "20100315"),
                   dataLine(1, 7, 3, 100, "20100415")})
            << QStringList {row({"Headache", "Aspirin", "5", "200", "25.000", "6.445", "64.454",
                                "3", "100", "30.000", ""}),
                   "-", empty};
        QTest::newRow("reports of unknown codes are skipped")
            << 100 << kYearWindow
            << crlf({dataLine(3, 7, 50, 100, "20100115"), dataLine(1, 9, 50, 100, "20100115"),
                   dataLine(1, 7, 4, 100, "20100215"), dataLine(1, 7, 6, 100, "20100215")})
            << QStringList {row({"Headache", "Aspirin", "10", "200", "50.000", "10.248", "102.476",
                                "6", "100", "60.000", ""}),
                   "-", empty};
        // Counts with decimals are summed as stored: X = 0.25 + 1.5 + 0.5 = 2.25 among
        // A = 50.25 + 47.5 + 2.5 = 100.25, which reaches the minimum of 100; the latest report,
        // 0.5 among 2.5 (200 per 1000), exceeds U = (2.5/100.25)(2.25 + z²/2) + z (2.5/100.25)
        // sqrt(2.25 (1 + 100.25/2.5) + z²/4) = 0.487. Whole parts added gave 2 among 99,
        // below the minimum, and a latest report of 0 among 2 at 250 per 1000.
        const QByteArray decimals = crlf({dataLine(1, 7, 0.25, 50.25, "20100115"),
            dataLine(1, 7, 1.5, 47.5, "20100215"), dataLine(1, 7, 0.5, 2.5, "20100315")});
        QTest::newRow("decimal counts summed as stored")
            << 100 << kYearWindow << decimals
            << QStringList {row({"Headache", "Aspirin", "2.25", "100.25", "22.444", "0.487",
                                "194.796", "0.5", "2.5", "200.000", "**"}),
                   "-", empty};
        // The minimum compares the exact sum: 100.25 is below 101.
        QTest::newRow("decimal sum below the minimum")
            << 101 << kYearWindow << decimals
            << QStringList {row({"Headache", "Aspirin", "2.25", "100.25", "", "", "", "0.5", "2.5",
                                "200.000", "*"}),
                   "-", empty};
        // A sum shows no more decimals than its counts: 0.1 + 0.2 is 0.3 (not the
        // 0.30000000000000004 of their binary sum), 999.5 + 0.5 is 1000.
        QTest::newRow("sums with the decimals of their counts")
            << 100 << kYearWindow
            << crlf({dataLine(1, 7, 0.1, 999.5, "20100115"), dataLine(1, 7, 0.2, 0.5, "20100215")})
            << QStringList {row({"Headache", "Aspirin", "0.3", "1000", "0.300", "0.021", "42.092",
                                "0.2", "0.5", "400.000", "**"}),
                   "-", empty};
        // A drug without a window record takes no other drug's window: nothing lies inside.
        QTest::newRow("drug without a window")
            << 100 << QByteArray("00000008 01 2010 01 2010 12 2010 01 01 31\r\n") << workedReports()
            << QStringList {
                   row({"Headache", "Aspirin", "0", "0", "", "", "", "9", "50", "180.000", "*"}),
                   "-", empty};
    }
    void pairRows()
    {
        QFETCH(int, minimum);
        QFETCH(QByteArray, windows);
        QFETCH(QByteArray, data);
        QFETCH(QStringList, expected);
        prepare(optionsFile(minimum, 0, 0, 95), windows, data);
        QVERIFY(runEngine("Ostrel8", "runOstrel8", m_work.folder()));
        QCOMPARE(rowsAsCells(), expected);
    }

    void workedExampleFilesExactly()
    {
        prepare(optionsFile(100, 0, 0, 95), kYearWindow, workedReports());
        QVERIFY(runEngine("Ostrel8", "runOstrel8", m_work.folder()));
        bool crlfOnly = false;
        const QStringList table = fileLines(m_work.file("intra.tbl"), &crlfOnly);
        QVERIFY(crlfOnly);
        const QString headache = QString("Headache").leftJustified(64);
        const QString aspirin = QString("Aspirin").leftJustified(32);
        const QString rash = QString("Rash").leftJustified(64);
        QCOMPARE(table.mid(table.size() - 4),
            QStringList({headache + " & " + aspirin
                    + " &       20 &      270 &     74.074 &      7.420 &    148.403"
                      " &        9 &       50 &    180.000 & ** \\\\",
                "-",
                rash + " & " + aspirin
                    + " &          &          &            &    "
                      "        &            &          &          &            & *  \\\\",
                "+"}));
        // The frame is the templates' copy: titles and footnotes of the installed files.
        QCOMPARE(table.first(), QString(" 3"));
        QVERIFY(table.contains(QString("Table A - Intra-Drug Analysis").leftJustified(70)));
        // The last heading row, the one a table window shows, names every column.
        QStringList lastHeadingRow;
        for (const char* cell : {"Adverse Event", "Drug", "# of AEs", "# at Risk", "Rate/1000",
                 "Limit", "Rate/1000", "# of AEs", "# at Risk", "Rate/1000", "Flag"})
            lastHeadingRow << QString(cell).leftJustified(15);
        QCOMPARE(
            table.mid(4, 3), QStringList({"11", QString("llrrrrrrrrc").leftJustified(70), " 2"}));
        QCOMPARE(table.mid(7 + 11, 11), lastHeadingRow);

        const QStringList expectedPlot = {" 1", headache, "FOR DRUG " + aspirin, " 3", " DETECT ",
            " EXCEEDANCE", " POISSON", " AE Rate/1000", " 11", "       200.", "       180.",
            "       160.", "       140.", "       120.", "       100.", "        80.",
            "        60.", "        40.", "        20.", "         0.", " 13", " jan       ",
            " feb       ", " mar       ", " apr       ", " may       ", " jun       ",
            " jul       ", " aug       ", " sep       ", " oct       ", " nov       ",
            " dec       ", "           ", " 2010      ", "           ", "           ",
            "           ", "           ", "           ", "           ", "           ",
            "           ", "           ", "           ", "           ", "           ", " 5",
            // x = 2010 + (month - 1)/12 + 15/384, y = rate / 200
            "    2010.039063       0.200000   1", "    2010.122396       0.250000   1",
            "    2010.205729       0.125000   1", "    2010.289063       0.357143   1",
            "    2010.372396       0.900000   1", "    2010.039063       0.000000   5",
            "    2010.122396       0.000000   5", "    2010.205729       0.000000   5",
            "    2010.289063       0.000000   5", "    2010.372396       0.000000   5", " 2",
            // limit 148.403/200 from the first axis year to the latest report; the window
            // from 1 January (2010 + 1/365) to 31 December (2010 + 11/12 + 31/365)
            "    2010.000000       0.742017", "    2010.372396       0.742017",
            "    2010.002740       1.000000", "    2011.001598       1.000000"};
        const QStringList plot = fileLines(m_work.file("intra.plt"), &crlfOnly);
        QVERIFY(crlfOnly);
        QCOMPARE(plot.mid(0, expectedPlot.size()), expectedPlot);
    }

    void pairWithoutReportsBlock()
    {
        prepare(optionsFile(100, 0, 0, 99), "00000007 01 2009 01 2009 06 2011 01 01 00\r\n",
            QByteArray());
        QVERIFY(runEngine("Ostrel8", "runOstrel8", m_work.folder()));
        bool ok = false;
        const QList<PlotBlock> blocks = plotBlocks(m_work.file("intra.plt"), &ok);
        QVERIFY(ok);
        QCOMPARE(blocks.size(), 2);
        const PlotBlock& b = blocks.first();
        QCOMPARE(b.status, QString("0"));
        QCOMPARE(b.series, QStringList {"DETECT "});
        QCOMPARE(b.valueLabels.first(), QString("  0.0010  "));
        QCOMPARE(b.valueLabels.last(), QString("  0.0000  "));
        QCOMPARE(b.upperDates.size(), 13);
        QCOMPARE(b.lowerDates.first(), QString("2011      ")); // the EndWindow year
        QVERIFY(b.points.isEmpty());
        // Limit line at 0 from the axis year to the window end (June 2011, day 0: 2011 + 6/12).
        QCOMPARE(b.limits,
            QStringList({"    2011.000000       0.000000", "    2011.500000       0.000000",
                "    2009.002740       1.000000", "    2011.500000       1.000000"}));
    }

    // Series labels, status and trend of one pair by the trend options.
    void trendAndSeries_data()
    {
        QTest::addColumn<int>("estimator");
        QTest::addColumn<int>("level");
        QTest::addColumn<QList<int>>("aes"); // per month from January, among 1000 at risk
        QTest::addColumn<QStringList>("series");
        QTest::addColumn<QString>("status");
        // Sen's lower limit is 29.9 with 1.645 and -6.6 with 2.326.
        const QList<int> sen {10, 20, 15, 30, 20, 35, 25, 40};
        // The latest report (40) exceeds its limit (35.4) either way.
        QTest::newRow("Sen, 95: significant")
            << 0 << 95 << sen << QStringList {"DETECT ", "EXCEEDANCE", "POISSON", "SIG. TREND"}
            << "1";
        QTest::newRow("Sen, 99: not significant")
            << 0 << 99 << sen << QStringList {"DETECT ", "EXCEEDANCE", "POISSON"} << "1";
        // Seven points with S = 12: the table value at row 4, column 13 is 0.9655.
        const QList<int> mk {10, 10, 50, 20, 30, 60, 40};
        QTest::newRow("Mann-Kendall, 95: 96.55 above 95")
            << 1 << 95 << mk << QStringList {"DETECT ", "POISSON", "SIG. TREND"} << "1";
        QTest::newRow("Mann-Kendall, 99: not above 99")
            << 1 << 99 << mk << QStringList {"DETECT ", "POISSON"} << "0";
        QTest::newRow("Mann-Kendall, 3 points: never")
            << 1 << 95 << QList<int> {10, 20, 25} << QStringList {"DETECT ", "POISSON"} << "0";
        QList<int> rising;
        for (int i = 1; i <= 12; ++i)
            rising << 10 * i;
        // Twelve points: Z = (66 - 1)/sqrt(12 x 11 x 29/18) = 4.46 > 2.326; the latest
        // report (120) exceeds its limit too.
        QTest::newRow("Mann-Kendall, 12 points by Z")
            << 1 << 99 << rising << QStringList {"DETECT ", "EXCEEDANCE", "POISSON", "SIG. TREND"}
            << "1";
        QList<int> falling;
        for (int i = 12; i >= 1; --i)
            falling << 10 * i;
        QTest::newRow("Mann-Kendall, falling")
            << 1 << 95 << falling << QStringList {"DETECT ", "POISSON"} << "0";
    }
    void trendAndSeries()
    {
        QFETCH(int, estimator);
        QFETCH(int, level);
        QFETCH(QList<int>, aes);
        QStringList data;
        for (int i = 0; i < aes.size(); ++i)
            data << dataLine(1, 7, aes[i], 1000,
                qPrintable(QString("2010%1%2").arg(i + 1, 2, 10, QChar('0')).arg(15)));
        prepare(optionsFile(100, 0, estimator, level), kYearWindow, crlf(data), {{1, "Headache"}});
        QVERIFY(runEngine("Ostrel8", "runOstrel8", m_work.folder()));
        bool ok = false;
        const QList<PlotBlock> blocks = plotBlocks(m_work.file("intra.plt"), &ok);
        QVERIFY(ok);
        QCOMPARE(blocks.size(), 1);
        QTEST(blocks.first().series, "series");
        QTEST(blocks.first().status, "status");
    }

    void drugMajorOrder()
    {
        const QList<Item> drugs {{7, "Aspirin"}, {8, "Codeine"}};
        prepare(optionsFile(100, 1, 0, 99),
            kYearWindow + "00000008 01 2010 01 2010 12 2010 01 01 31\r\n",
            crlf({dataLine(2, 7, 1, 100, "20100115"), dataLine(1, 8, 2, 200, "20100115"),
                dataLine(1, 8, 3, 300, "20100215")}),
            kAdverseEvents, drugs);
        QVERIFY(runEngine("Ostrel8", "runOstrel8", m_work.folder()));
        QCOMPARE(rowsAsCells(),
            QStringList({row({"Headache", "Aspirin", "", "", "", "", "", "", "", "", "*"}),
                row({"Rash", "Aspirin", "1", "100", "10.000", "5.060", "50.600", "1", "100",
                    "10.000", ""}),
                "-",
                row({"Headache", "Codeine", "5", "500", "10.000", "7.520", "25.068", "3", "300",
                    "10.000", ""}),
                row({"Rash", "Codeine", "", "", "", "", "", "", "", "", "*"})}));
    }

    void manyReportsOfOnePair()
    {
        // No bound on the reports of a pair: 600 weekly reports all become points.
        QStringList data;
        QDate day(2000, 1, 3);
        for (int i = 0; i < 600; ++i, day = day.addDays(7))
            data << dataLine(1, 7, i % 7, 100, qPrintable(day.toString("yyyyMMdd")));
        prepare(optionsFile(100, 0, 0, 99), "00000007 01 2000 01 2000 12 2020 01 01 31\r\n",
            crlf(data), {{1, "Headache"}});
        QVERIFY(runEngine("Ostrel8", "runOstrel8", m_work.folder()));
        bool ok = false;
        const QList<PlotBlock> blocks = plotBlocks(m_work.file("intra.plt"), &ok);
        QVERIFY(ok);
        QCOMPARE(blocks.first().points.size(), 600);
        QCOMPARE(cells(EngineFixture::tableRows(m_work.file("intra.tbl")).first().first()).at(3),
            QString("60000"));
    }

    void zeroAdverseEvents()
    {
        prepare(optionsFile(100, 0, 0, 99), kYearWindow, workedReports(), {});
        QVERIFY(runEngine("Ostrel8", "runOstrel8", m_work.folder()));
        const QList<QStringList> tables = EngineFixture::tableRows(m_work.file("intra.tbl"));
        QCOMPARE(tables.size(), 1);
        QVERIFY(tables.first().isEmpty());
        QCOMPARE(fileLines(m_work.file("intra.tbl")).last(), QString("+"));
        QCOMPARE(QFileInfo(m_work.file("intra.plt")).size(), 0);
    }

    void countLineBelowTheRecords()
    {
        m_work.write("pcode.in", "1\r\n" + selectionFile(kAdverseEvents, 64).mid(3));
        m_work.write("well.sit", selectionFile(kDrugs, 32));
        m_work.write("time.sit", kYearWindow);
        m_work.write("data.in", workedReports());
        m_work.write("options.set", {}); // empty: the defaults
        QVERIFY(runEngine("Ostrel8", "runOstrel8", m_work.folder()));
        QCOMPARE(EngineFixture::tableRows(m_work.file("intra.tbl")).first().size(), 1);
    }

    // Empty options, windows and data add nothing: the defaults, no window, no report.
    void emptyInputsDoNotStopTheRun()
    {
        m_work.write("pcode.in", selectionFile(kAdverseEvents, 64));
        m_work.write("well.sit", selectionFile(kDrugs, 32));
        for (const char* name : {"options.set", "time.sit", "data.in"})
            m_work.write(name, {});
        QVERIFY(runEngine("Ostrel8", "runOstrel8", m_work.folder()));
        QCOMPARE(rowsAsCells(),
            QStringList({row({"Headache", "Aspirin", "", "", "", "", "", "", "", "", "*"}), "-",
                row({"Rash", "Aspirin", "", "", "", "", "", "", "", "", "*"})}));
    }

    void inputFailureEndsTheRunQuietly_data()
    {
        QTest::addColumn<QByteArray>("pcode");
        QTest::addColumn<QByteArray>("data");
        QTest::newRow("record missing") << QByteArray("3\r\n00000001 Rash\r\n") << workedReports();
        QTest::newRow("count not a number") << QByteArray("x\r\n") << workedReports();
        QTest::newRow("no count line") << QByteArray() << workedReports();
        QTest::newRow("malformed number in data.in")
            << selectionFile(kAdverseEvents, 64) << QByteArray(" 00000001 00000007   abc\r\n");
    }
    void inputFailureEndsTheRunQuietly()
    {
        QFETCH(QByteArray, pcode);
        QFETCH(QByteArray, data);
        m_work.write("pcode.in", pcode);
        m_work.write("well.sit", selectionFile(kDrugs, 32));
        m_work.write("data.in", data);
        QVERIFY(runEngine("Ostrel8", "runOstrel8", m_work.folder())); // returns to its caller
        QVERIFY(!QFile::exists(m_work.file("intra.tbl")));
        QVERIFY(!QFile::exists(m_work.file("intra.plt")));
    }

    // An output's name taken by a FIFO or a link when the engine comes to write it ends the
    // run with a reason that says what is there: the run does not wait on the FIFO, and
    // nothing is written through the link.
    void outputThatIsNoFileEndsTheRun_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("FIFO at the table")
            << "intra.tbl" << int(NotAFile::Kind::Fifo) << "it is not a regular file";
        QTest::newRow("link at the graphs")
            << "intra.plt" << int(NotAFile::Kind::FileLink) << "it is a symbolic link";
    }
    void outputThatIsNoFileEndsTheRun()
    {
        QFETCH(QString, name);
        QFETCH(int, kind);
        QFETCH(QString, reason);
        prepare(optionsFile(100, 0, 0, 99), kYearWindow, workedReports());
        const QString path = m_work.file(name);
        MAKE_NOT_A_FILE(NotAFile::Kind(kind), path, "the user's own file");
        const QByteArray before = NotAFile::State(path);
        std::optional<FifoWatchdog> watchdog;
        if (NotAFile::Kind(kind) == NotAFile::Kind::Fifo)
            watchdog.emplace(path);

        QVERIFY(runEngine("Ostrel8", "runOstrel8", m_work.folder()));

        if (watchdog)
            QVERIFY(watchdog->finished());
        QCOMPARE(lastFailure("Ostrel8"), QStringLiteral("cannot create %1: %2").arg(path, reason));
        QCOMPARE(NotAFile::State(path), before);
    }

    // A rate of ten million or a billion per 1000 (most likely a count entered wrong) is
    // written whole in the window, limit and last rate cells and on the graph's value axis,
    // as the counts beside it are: asterisks would hide the very number that shows the fault.
    void ratesOfEverySizeShowWhole_data()
    {
        QTest::addColumn<double>("aes"); // in each of two reports among 1000 at risk
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("sum");
        QTest::newRow("10^7 per 1000") << 1e7 << "10000000.000"
                                       << "20000000";
        QTest::newRow("10^9 per 1000") << 1e9 << "1000000000.000"
                                       << "2000000000";
    }
    void ratesOfEverySizeShowWhole()
    {
        QFETCH(double, aes);
        QFETCH(QString, rate);
        QFETCH(QString, sum);
        prepare(optionsFile(100, 0, 0, 99), kYearWindow,
            crlf({dataLine(1, 7, aes, 1000, "20100115"), dataLine(1, 7, aes, 1000, "20100215")}),
            {{1, "Headache"}});
        QVERIFY(runEngine("Ostrel8", "runOstrel8", m_work.folder()));
        QCOMPARE(lastFailure("Ostrel8"), QString());

        const QList<QStringList> tables = EngineFixture::tableRows(m_work.file("intra.tbl"));
        QCOMPARE(tables.size(), 1);
        QCOMPARE(tables.first().size(), 1);
        const QStringList c = cells(tables.first().first());
        QCOMPARE(c.size(), 11);
        const QString last = QString::number(qint64(aes));
        QCOMPARE(row(c.mid(2, 3)), row({sum, "2000", rate}));
        QCOMPARE(row(c.mid(7, 3)), row({last, "1000", rate}));
        // The limit lies above the last report's AEs, and so does its rate.
        bool ok = false;
        QVERIFY2(c[6].toDouble(&ok) > aes && ok, qPrintable(c[6]));

        bool read = false;
        const QList<PlotBlock> blocks = plotBlocks(m_work.file("intra.plt"), &read);
        QVERIFY(read);
        QCOMPARE(blocks.size(), 1);
        const QStringList labels = blocks.first().valueLabels;
        QVERIFY(!labels.isEmpty());
        for (const QString& label : labels)
            QVERIFY2(!label.contains('*'), qPrintable(label));
        // The top label is above the limit's rate.
        QVERIFY2(labels.first().trimmed().toDouble(&ok) >= c[6].toDouble() && ok,
            qPrintable(labels.first()));
        QCOMPARE(labels.last().trimmed(), QStringLiteral("0."));
    }

    // A count of 5e21 in 100 at risk (and none in the latest report, which keeps the limit
    // below that rate): the value axis from its top of 5e22 down to 0 is labelled with the
    // round numbers it stands for, though each step of 5e21 taken from the top one after
    // another rounds by 2^23 (5000000000000010000000, and 8388608 where 0 belongs).
    void hugeRatesHaveExactAxisLabels()
    {
        prepare(optionsFile(100, 0, 0, 99), kYearWindow,
            crlf({dataLine(1, 7, 5e21, 100, "20100115"), dataLine(1, 7, 0, 100, "20100215")}),
            {{1, "Headache"}});
        QVERIFY(runEngine("Ostrel8", "runOstrel8", m_work.folder()));
        QCOMPARE(lastFailure("Ostrel8"), QString());
        bool read = false;
        const QList<PlotBlock> blocks = plotBlocks(m_work.file("intra.plt"), &read);
        QVERIFY(read);
        QCOMPARE(blocks.size(), 1);
        QStringList labels = blocks.first().valueLabels;
        for (QString& label : labels)
            label = label.trimmed();
        QStringList expected;
        for (int k = 10; k >= 1; --k)
            expected << QString::number(5 * k) + QString(21, QLatin1Char('0'));
        expected << QStringLiteral("0.");
        QCOMPARE(labels, expected);
    }

    void missingTemplateLeavesTheTableIncomplete()
    {
        QTemporaryDir bare; // a current directory without the installed files
        prepare(optionsFile(100, 0, 0, 99), kYearWindow, workedReports());
        QVERIFY(runEngine("Ostrel8", "runOstrel8", m_work.folder(), bare.path()));
        QVERIFY(QFile::exists(m_work.file("intra.plt")));
        QVERIFY(!fileLines(m_work.file("intra.tbl")).contains("+"));
        // The Mann-Kendall table is read before any output is created.
        QFile::remove(m_work.file("intra.tbl"));
        QFile::remove(m_work.file("intra.plt"));
        prepare(optionsFile(100, 0, 1, 99), kYearWindow, workedReports());
        QVERIFY(runEngine("Ostrel8", "runOstrel8", m_work.folder(), bare.path()));
        QVERIFY(!QFile::exists(m_work.file("intra.tbl")));
    }

    // time2.sit is looked for in the current directory and read from the working folder.
    void specificWindows_data()
    {
        QTest::addColumn<bool>("inCurrent");
        QTest::addColumn<bool>("inWorking");
        QTest::addColumn<QString>("headacheAtRisk");
        QTest::addColumn<bool>("inWorkingAfter");
        // The specific window of Headache ends in March: A = 50 + 60 + 40 = 150.
        QTest::newRow("in both: applied") << true << true << "150" << true;
        QTest::newRow("working folder only: not read") << false << true << "270" << true;
        QTest::newRow("current directory only: none read, none made")
            << true << false << "270" << false;
    }
    void specificWindows()
    {
        QFETCH(bool, inCurrent);
        QFETCH(bool, inWorking);
        QFETCH(QString, headacheAtRisk);
        QFETCH(bool, inWorkingAfter);
        QTemporaryDir current;
        for (const char* name : {"tex98.inf", "end98.inf"})
            QVERIFY(QFile::copy(QDir(programFolder()).filePath(name), current.filePath(name)));
        const QByteArray specific = QString("Headache").leftJustified(64).toUtf8()
            + "00000007 01 2010 01 2010 03 2010 01 01 31\r\n"
            + QString("Unknown").leftJustified(64).toUtf8()
            + "00000007 01 2010 01 2010 01 2010 01 01 31\r\n";
        if (inCurrent)
            QVERIFY(TestEnvironment::writeFile(current.filePath("time2.sit"), specific));
        prepare(optionsFile(100, 0, 0, 99), kYearWindow, workedReports());
        if (inWorking)
            m_work.write("time2.sit", specific);
        QVERIFY(runEngine("Ostrel8", "runOstrel8", m_work.folder(), current.path()));
        const QStringList rows = EngineFixture::tableRows(m_work.file("intra.tbl")).first();
        QCOMPARE(cells(rows.first()).at(3), headacheAtRisk);
        QCOMPARE(cells(rows.last()).at(10), QString("*")); // Rash: no reports either way
        QCOMPARE(QFileInfo::exists(m_work.file("time2.sit")), inWorkingAfter);
    }

    // The footnote of a "*" row names the option that sets the minimum as the
    // Statistical Options window names it.
    void footnoteNamesTheMinimumsOption()
    {
        prepare(optionsFile(100, 0, 0, 99), kYearWindow, workedReports());
        QVERIFY(runEngine("Ostrel8", "runOstrel8", m_work.folder()));
        QFile file(m_work.file("intra.tbl"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll()).simplified();
        QVERIFY(text.contains(
            "* Fewer patients at risk in the time window than the option Patients at Risk "
            "(Minimum); no limit or trend was computed."));
        QVERIFY(!text.contains("Background", Qt::CaseInsensitive));
    }

    void folderWithTrailingBlanks()
    {
        prepare(optionsFile(100, 0, 0, 99), kYearWindow, workedReports());
        QVERIFY(runEngine("Ostrel8", "runOstrel8", m_work.folder() + "   "));
        QVERIFY(QFile::exists(m_work.file("intra.tbl")));
    }

    void accentedNamesPassThroughWhole()
    {
        const QList<Item> aes {{1, "Ménière's disease"}};
        const QList<Item> drugs {{7, "Acide acétylsalicylique"}};
        prepare(optionsFile(100, 0, 0, 99), kYearWindow, workedReports(), aes, drugs);
        QVERIFY(runEngine("Ostrel8", "runOstrel8", m_work.folder()));
        const QString r = EngineFixture::tableRows(m_work.file("intra.tbl")).first().first();
        QCOMPARE(r.size(), 203); // characters, not bytes
        QCOMPARE(cells(r).mid(0, 2), QStringList({"Ménière's disease", "Acide acétylsalicylique"}));
        bool ok = false;
        QCOMPARE(plotBlocks(m_work.file("intra.plt"), &ok).first().title2,
            "FOR DRUG " + QString("Acide acétylsalicylique").leftJustified(32));
    }
};

QTEST_GUILESS_MAIN(tst_Ostrel8)
#include "tst_Ostrel8.moc"
