// tst_CountSums: the sums of counts through all three engines. A study of whole counts gives
// the result files it gave before counts were summed as stored, byte for byte (the golden
// files were written by the engines that added whole parts); counts with decimals reach
// both graph files through their exact sums.
#include "EngineFixture.h"
#include "TestEnvironment.h"
#include "WorkFolder.h"

#include <QDir>
#include <QTest>

using namespace EngineFixture;

namespace {

const QString kWholeCounts = QStringLiteral(VIGITRAX_TEST_DATA "/whole_counts");

// The rate per 1000 a point line of a block draws: its y (a fraction of the top) times the
// top value label.
double plottedRate(const PlotBlock& block, int point)
{
    const QString line = block.points.value(point);
    return line.mid(15, 15).toDouble() * block.valueLabels.value(0).toDouble();
}

} // namespace

class tst_CountSums : public QObject {
    Q_OBJECT
private:
    WorkFolder m_work;
    bool runAll()
    {
        return runEngine("Ostrel1", "runOstrel1", m_work.folder())
            && runEngine("Ostrel12", "runOstrel12", m_work.folder())
            && runEngine("Ostrel8", "runOstrel8", m_work.folder());
    }

private slots:
    void initTestCase() { TestEnvironment::init(); }
    void init() { QVERIFY(m_work.reset()); }

    // Four adverse events, three background drugs, four comparators and all seven followed
    // on their own: counts from 0 to eleven digits (sums wider than their columns), a
    // background below the minimum, nobody at risk, a pair without reports, a drug without
    // a window, an exceedance and a rising trend.
    void wholeCountsGiveTheFilesOfBefore_data()
    {
        QTest::addColumn<QString>("file");
        for (const char* file : {"inter.tbl", "limits.in", "inter.plt", "intra.tbl", "intra.plt"})
            QTest::newRow(file) << QString(file);
    }
    void wholeCountsGiveTheFilesOfBefore()
    {
        QFETCH(QString, file);
        const QDir inputs(kWholeCounts);
        for (const char* name : {"options.set", "pcode.in", "up.sit", "down.sit", "well.sit",
                 "time.sit", "time3.sit", "data.in"})
            m_work.write(name, TestEnvironment::readFile(inputs.filePath(name)));
        QVERIFY(runAll());
        const QByteArray made = TestEnvironment::readFile(m_work.file(file));
        QVERIFY(!made.isEmpty());
        QVERIFY2(made == TestEnvironment::readFile(inputs.filePath(file + ".golden")),
            qPrintable(file + " differs from the file of before"));
    }

    // Headache: the background of Aspirin and Codeine, 4.5 + 5.5 = 10 AEs among
    // 600.5 + 399.5 = 1000; Ibuprofen 5.75 + 5.5 + 0.5 = 11.75 among
    // 250.25 + 249.75 + 2.5 = 502.5, above its limit of 10.276 (q = 0.5025). Its last report,
    // 0.5 among 2.5, is a rate of 200 per 1000 in both graph files. Whole parts added gave
    // Ibuprofen 10 among 501, below its limit (no exceedance), and the intra graph drew the
    // last report at 0 among 2: 250 per 1000.
    void decimalsReachBothGraphFiles()
    {
        m_work.write("options.set", optionsFile(100, 0, 0, 99));
        m_work.write("pcode.in", selectionFile({{1, "Headache"}}, 64));
        m_work.write("up.sit", selectionFile({{7, "Aspirin"}, {8, "Codeine"}}, 32));
        m_work.write("down.sit", selectionFile({{9, "Ibuprofen"}}, 32));
        m_work.write("well.sit", selectionFile({{9, "Ibuprofen"}}, 32));
        const QByteArray windows = "00000007 01 2010 01 2010 12 2010 01 01 31\r\n"
                                   "00000008 01 2010 01 2010 12 2010 01 01 31\r\n"
                                   "00000009 01 2010 01 2010 12 2010 01 01 31\r\n";
        m_work.write("time3.sit", windows);
        m_work.write("time.sit", windows);
        m_work.write("data.in",
            crlf({dataLine(1, 7, 4.5, 600.5, "20100115"), dataLine(1, 8, 5.5, 399.5, "20100215"),
                dataLine(1, 9, 5.75, 250.25, "20100301"), dataLine(1, 9, 5.5, 249.75, "20100401"),
                dataLine(1, 9, 0.5, 2.5, "20100501")}));
        QVERIFY(runAll());

        bool ok = false;
        const QList<PlotBlock> inter = plotBlocks(m_work.file("inter.plt"), &ok);
        QVERIFY(ok);
        QCOMPARE(inter.size(), 1);
        QCOMPARE(inter[0].status, QString("1"));
        QCOMPARE(inter[0].series.size(), 3);
        QCOMPARE(inter[0].series.last(), QString("EXCEEDANCE"));
        // The comparator's overall rate, 1000 x 11.75 / 502.5 = 23.383, as its line's level.
        const double comparatorLevel = inter[0].limits.value(2).mid(15).trimmed().toDouble()
            * inter[0].valueLabels.value(0).toDouble();
        QVERIFY2(qAbs(comparatorLevel - 23.383) < 1e-3, qPrintable(inter[0].limits.value(2)));
        QCOMPARE(inter[0].points.size(), 3);
        QVERIFY2(qAbs(plottedRate(inter[0], 2) - 200) < 1e-4, qPrintable(inter[0].points[2]));

        const QList<PlotBlock> intra = plotBlocks(m_work.file("intra.plt"), &ok);
        QVERIFY(ok);
        QCOMPARE(intra.size(), 1);
        QCOMPARE(intra[0].points.size(), 3);
        QVERIFY2(qAbs(plottedRate(intra[0], 2) - 200) < 1e-4, qPrintable(intra[0].points[2]));
    }

    // Every unit of a count of 21 or 22 digits stays in its sums, in both tables: Rash with
    // Quelbix, 10^20 AEs among 10^21 at risk and then 1 among 1, is 100000000000000000001
    // among 1000000000000000000001 (a double of 10^20 has no place for the 1). A sum that
    // needs more than 38 digits cannot be kept exactly: Itch's 10^21 and 0.000000000000000015
    // at risk, whose cells say so with asterisks, never with a number that is not the sum.
    void sumsKeepEveryDigitOrSaySo_data()
    {
        QTest::addColumn<QString>("adverseEvent");
        QTest::addColumn<QString>("aes");
        QTest::addColumn<QString>("atRisk");
        QTest::newRow("21 and 22 digits") << "Rash"
                                          << "100000000000000000001"
                                          << "1000000000000000000001";
        QTest::newRow("beyond 38 digits") << "Itch"
                                          << "2"
                                          << "********";
    }
    void sumsKeepEveryDigitOrSaySo()
    {
        QFETCH(QString, adverseEvent);
        QFETCH(QString, aes);
        QFETCH(QString, atRisk);
        m_work.write("options.set", optionsFile(100, 0, 0, 99));
        m_work.write("pcode.in", selectionFile({{1, "Rash"}, {2, "Itch"}}, 64));
        m_work.write("up.sit", selectionFile({{7, "Aspirin"}}, 32));
        m_work.write("down.sit", selectionFile({{9, "Quelbix"}}, 32));
        m_work.write("well.sit", selectionFile({{9, "Quelbix"}}, 32));
        const QByteArray windows = "00000007 01 2010 01 2010 12 2010 01 01 31\r\n"
                                   "00000009 01 2010 01 2010 12 2010 01 01 31\r\n";
        m_work.write("time3.sit", windows);
        m_work.write("time.sit", windows);
        m_work.write("data.in",
            crlf({dataLine(1, 7, 5, 1000, "20100115"), dataLine(2, 7, 5, 1000, "20100115"),
                dataLine(1, 9, 1e20, 1e21, "20100215"), dataLine(1, 9, 1, 1, "20100315"),
                dataLine(2, 9, 1, 1e21, "20100215"), dataLine(2, 9, 1, 1.5e-17, "20100315")}));
        QVERIFY(runAll());

        // Intra-drug: adverse event, drug, window AEs and at risk; inter-drug (the second
        // table): adverse event, comparator, background AEs and at risk, then from the
        // eighth cell the comparator's sums.
        QStringList found;
        for (const char* file : {"intra.tbl", "inter.tbl"}) {
            const bool intra = QByteArray(file) == "intra.tbl";
            const QList<QStringList> tables = tableRows(m_work.file(file));
            QVERIFY(!tables.isEmpty());
            for (const QString& row : tables.last()) {
                const QStringList c = cells(row);
                if (c.value(0) != adverseEvent)
                    continue;
                found << file;
                QCOMPARE(c.value(1), QString("Quelbix"));
                QCOMPARE(c.value(intra ? 2 : 7), aes);
                QCOMPARE(c.value(intra ? 3 : 8), atRisk);
            }
        }
        QCOMPARE(found, QStringList({"intra.tbl", "inter.tbl"}));
    }
};

QTEST_MAIN(tst_CountSums)
#include "tst_CountSums.moc"
