// Tests of the graph reader: series lines, limit blocks, non-detect levels,
// the date and value axes, legend rows, and failures that name their line.
#include "FifoWatchdog.h"
#include "GraphFixture.h"
#include "NotAFile.h"
#include "TestEnvironment.h"
#include "results/graphs/GraphAxisPreparation.h"
#include "results/graphs/GraphFile.h"
#include "results/graphs/GraphFileCursor.h"
#include "results/graphs/GraphIndex.h"
#include "results/graphs/GraphReader.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using GraphFixture::limit;
using GraphFixture::point;
using GraphFixture::Record;
using GraphFixture::series;

class tst_GraphReader : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void engineRecord();
    void seriesLines_data();
    void seriesLines();
    void legendRows();
    void nonDetectLineAndRelabelling();
    void seriesMedian_data();
    void seriesMedian();
    void dateAxis_data();
    void dateAxis();
    void valueAxisDecisions_data();
    void valueAxisDecisions();
    void alignRangeToStep();
    void failures_data();
    void failures();
    void fileShrinksWhileOpen_data();
    void fileShrinksWhileOpen();
    void onlyTheGraphFileItselfIsRead_data();
    void onlyTheGraphFileItselfIsRead();

private:
    // Writes the records, indexes them and reads graph n.
    std::optional<GraphFileError> read(const QList<Record>& records, int n, GraphRecord& record,
        int& legendRows, const ReadGraphOptions& options,
        const QString& name = QStringLiteral("intra.plt"));
    QTemporaryDir m_dir;
};

void tst_GraphReader::initTestCase()
{
    TestEnvironment::init();
    // Graph files are read the same in a locale whose decimal separator is ",".
    QLocale::setDefault(QLocale(QLocale::German));
}

std::optional<GraphFileError> tst_GraphReader::read(const QList<Record>& records, int n,
    GraphRecord& record, int& legendRows, const ReadGraphOptions& options, const QString& name)
{
    QStringList lines;
    for (const Record& r : records)
        lines += r.lines();
    const QString path = m_dir.filePath(name);
    if (!GraphFixture::write(path, lines))
        return GraphFileError {path, 0, QStringLiteral("a fixture")};
    GraphIndex index;
    int count = 0;
    if (auto error = BuildGraphIndex(path, index, count))
        return error;
    return ReadGraph(record, legendRows, path, index.row(n).Position, options);
}

void tst_GraphReader::engineRecord()
{
    Record r;
    r.status = QStringLiteral("1");
    r.seriesLines = QStringList {series(QStringLiteral("DETECT "), 1, 17, 0),
        QStringLiteral("POISSON"), QStringLiteral("EXCEEDANCE")};
    // A point's six decimals are read whole: single precision made x = 2019 + 4/12 + 15/384
    // 2019.3724365 (0.3724365 of its axis year) and y = 0.640001 0.6400010.
    r.mainPoints = QStringList {point(2019.5, 0.4, 1), point(2019.372396, 0.640001, 1)};
    r.secondPoints = QStringList {point(2019.5, 0, 5), point(2019.372396, 0, 5)};
    r.limitLines = QStringList {limit(2019, 0.5), limit(2019.75, 0.5), limit(2019, 0.7),
        limit(2019.75, 0.7), limit(2019.2, 1), limit(2019.9, 1)};
    GraphRecord g;
    g.SeriesLabels = QList<QString>(20, QStringLiteral("stale"));
    int rows = 0;
    const auto error = read({r}, 1, g, rows, ReadGraphOptions(0), QStringLiteral("INTER.PLT"));
    QVERIFY2(!error, error ? qPrintable(error->message()) : "");
    QCOMPARE(g.Status, 1);
    QCOMPARE(g.Title, QStringLiteral("HEADACHE"));
    QCOMPARE(g.ItemName, QStringLiteral("ASPIRIN"));
    QCOMPARE(g.Caption1, QStringLiteral("HEADACHE"));
    QCOMPARE(g.Caption2, QStringLiteral("for drug ASPIRIN"));
    // A drug-major file's captions put the drug first.
    GraphRecord drugMajor;
    QVERIFY(!read({r}, 1, drugMajor, rows, ReadGraphOptions(1), QStringLiteral("INTER.PLT")));
    QCOMPARE(drugMajor.Caption1, QStringLiteral("ASPIRIN"));
    QCOMPARE(drugMajor.Caption2, QStringLiteral("HEADACHE"));
    QCOMPARE(g.SeriesCount, 1);
    QCOMPARE(g.SeriesLabels.size(), 10);
    QCOMPARE(g.SeriesLabels[1], QStringLiteral("Detect"));
    QCOMPARE(g.SeriesLabels[2], QString()); // nothing kept from the earlier record
    QCOMPARE(g.SymbolTable[1][1], 17);
    QCOMPARE(g.SymbolTable[1][2], -1);
    QCOMPARE(g.ResultBits, 0x8 | 0x2);
    QCOMPARE(g.StatusText, QStringLiteral("Exceedance / Poisson Limit"));
    QCOMPARE(g.BandLabel, QStringLiteral("Overall Rate"));
    QCOMPARE(g.ValueLabelCount, 11);
    QCOMPARE(g.ValueLabels.first(), QStringLiteral("50."));
    // Three unlabelled pairs: two limit lines and the background line.
    QCOMPARE(g.LimitLines[1].Y1, 0.5f);
    QCOMPARE(g.LimitLines[2].Y1, 0.7f);
    QCOMPARE(g.BackgroundLine.Y1, 1.0f);
    QCOMPARE(g.BackgroundLine.Label, QStringLiteral("Background"));
    QCOMPARE(g.UserLimitLine.Label, QStringLiteral("User Limit"));
    QCOMPARE(g.NDValue, -1.0f);
    QCOMPARE(g.NDValue2, -1.0f);
    QCOMPARE(g.DataLegendName, QStringLiteral("Rates"));
    QCOMPARE(g.PointCount, 2);
    // x as a fraction of the date axis, 2019 to 2020.
    QVERIFY2(
        qAbs(g.MainPoints[1].X - 0.372396) < 1e-9, qPrintable(QString::number(g.MainPoints[1].X)));
    QCOMPARE(g.MainPoints[1].Y, 0.640001);
    QCOMPARE(g.MainPoints[1].Series, 1.0);
    QCOMPARE(g.FirstPositiveIndex, 2); // the second layer is all 0
    QVERIFY(g.ZeroPresent == false);   // set only by a log axis
    QCOMPARE(rows, 13);
}

void tst_GraphReader::seriesLines_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("seriesCount");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("bits");
    QTest::addColumn<QString>("other"); // ConfidenceText, or the flags set

    QTest::newRow("method word of blanks") << QString(13, ' ') << 0 << 0 << "" << 0 << "";
    QTest::newRow("keyword in any case") << "sig. Trend" << 0 << 0 << "" << 0x1 << "";
    QTest::newRow("one more letter is a label")
        << "SIG. TRENDS" << 1 << 0 << "SIG. TRENDS" << 0 << "";
    QTest::newRow("raw match on the line")
        << "SIGNIFICANT INCREASE AT SITE" << 0 << 0 << "" << 0x40 << "";
    QTest::newRow("raw match misses after a blank")
        << " SIGNIFICANT INCREASE" << 1 << 0 << "SIGNIFICANT INC" << 0 << "";
    QTest::newRow("confidence") << "CONF=95" << 0 << 0 << "" << 0 << "95% ";
    QTest::newRow("status label with symbol and exclusion")
        << series("OUTLIER", 4, 6, -1) << 1 << 4 << "Outlier" << 0 << "excluded";
    QTest::newRow("level outside the in/out kind")
        << series("LEVEL", 2, 3, 0) << 1 << 2 << "LEVEL" << 0 << "";
    QTest::newRow("average") << "AVERAGE" << 0 << 0 << "" << 0 << "average";
    QTest::newRow("gamma") << "GPL" << 0 << 0 << "" << 0x800 << "";
}

void tst_GraphReader::seriesLines()
{
    QFETCH(QString, line);
    QFETCH(int, seriesCount);
    QFETCH(int, number);
    QFETCH(QString, label);
    QFETCH(int, bits);
    QFETCH(QString, other);
    Record r;
    r.seriesLines = QStringList {line};
    GraphRecord g;
    g.StatusText = QStringLiteral("kept");
    ReadGraphOptions options(0);
    options.headerOnly = true;
    int rows = 0;
    const auto error = read({r}, 1, g, rows, options);
    QVERIFY2(!error, error ? qPrintable(error->message()) : "");
    QCOMPARE(g.SeriesCount, seriesCount);
    QCOMPARE(g.SeriesLabels[number], label);
    QCOMPARE(g.ResultBits, bits);
    if (other.endsWith(QLatin1Char(' ')))
        QCOMPARE(g.ConfidenceText, other);
    QCOMPARE(g.SymbolTable[2][number] != 0, other == QLatin1String("excluded"));
    QCOMPARE(g.Average, other == QLatin1String("average"));
    // A header-only read stops after the series lines.
    QCOMPARE(g.StatusText, QStringLiteral("kept"));
    QCOMPARE(g.ValueLabelCount, 0);
    QCOMPARE(rows, 13);
}

void tst_GraphReader::legendRows()
{
    Record r;
    GraphRecord g;
    int rows = 0;
    QVERIFY(!read({r}, 1, g, rows, ReadGraphOptions(0)));
    QCOMPARE(rows, 13); // max(1 + 3 + 1, 11) + 2
    for (int s = 2; s <= 8; ++s)
        r.seriesLines << series(QStringLiteral("S%1").arg(s), s, 1, 0);
    QVERIFY(!read({r}, 1, g, rows, ReadGraphOptions(0)));
    QCOMPARE(g.SeriesCount, 8);
    QCOMPARE(rows, 14); // 8 + 3 + 1 + 2
}

void tst_GraphReader::nonDetectLineAndRelabelling()
{
    Record r;
    r.mainPoints = QStringList {point(2019.5, 0.3, 1)};
    r.secondPoints = QStringList {point(2019.5, 0.1, 5)};
    // An unlabelled limit, a "~~medND~~" pair (read into slot 2, then cleared
    // and reused) and the background pair.
    r.limitLines = QStringList {limit(2019, 0.2), limit(2019.5, 0.2),
        limit(2019, 0.25, "~~medND~~"), limit(2019.5, 0.25), limit(2019.2, 1), limit(2019.9, 1)};
    GraphRecord g;
    int rows = 0;
    const auto error = read({r}, 1, g, rows, ReadGraphOptions(0));
    QVERIFY2(!error, error ? qPrintable(error->message()) : "");
    QCOMPARE(g.NDLine.Label, QStringLiteral("~~medND~~"));
    QCOMPARE(g.LimitLines[2].Label, QString());
    QCOMPARE(g.LimitLines[2].Y1, 0.0f);
    QCOMPARE(g.NDLabel, QStringLiteral("Median ND"));
    QCOMPARE(g.NDSymbol, 4);
    // The non-detect level makes the labels fit the data: top 50 with data up
    // to 0.3 of it becomes 20, and every y is rescaled by 50 / 20.
    QCOMPARE(g.ValueLabelCount, 11);
    QCOMPARE(g.ValueLabels.first(), QStringLiteral("20.0"));
    QCOMPARE(g.ValueLabels.last(), QStringLiteral("0.0"));
    QVERIFY(qAbs(g.MainPoints[0].Y - 0.75f) < 1e-6f);
    QVERIFY(qAbs(g.NDValue - 0.625f) < 1e-6f);
    QVERIFY(qAbs(g.LimitLines[1].Y1 - 0.5f) < 1e-6f);
}

void tst_GraphReader::seriesMedian_data()
{
    QTest::addColumn<QList<float>>("values");
    QTest::addColumn<float>("median");
    QTest::newRow("even count: lower middle") << QList<float> {4, 1, 3, 2} << 2.0f;
    QTest::newRow("odd count") << QList<float> {5, 1, 3} << 3.0f;
    QTest::newRow("one value") << QList<float> {7} << 7.0f;
    QTest::newRow("none") << QList<float> {} << -1.0f;
}

void tst_GraphReader::seriesMedian()
{
    QFETCH(QList<float>, values);
    QFETCH(float, median);
    QList<GraphPoint> points;
    for (int i = 0; i < values.size(); ++i)
        points.append({2000.0f + i, values[i], 3});
    points.append({2001.0f, 100, 4}); // another series
    points.append({1990.0f, 100, 3}); // outside the window
    QCOMPARE(SeriesMedian(3, points, 2000, 2010), median);
    if (values.isEmpty())
        QCOMPARE(SeriesMedian(3, points, 0, 0), 100.0f); // equal ends: every x counts
}

void tst_GraphReader::dateAxis_data()
{
    QTest::addColumn<QList<double>>("xs");    // point x values
    QTest::addColumn<QList<float>>("forced"); // xMinForced, xMaxForced
    QTest::addColumn<bool>("location");
    QTest::addColumn<int>("tickCount");
    QTest::addColumn<QStringList>("someTicks"); // "i=label/sublabel"
    QTest::addColumn<double>("firstX");         // x of the first point after preparation

    QTest::newRow("three years") << QList<double> {2010.2, 2011.5, 2012.7} << QList<float> {0, 0}
                                 << false << 13
                                 << QStringList {"0=jan/10", "1=apr/", "4=jan/11", "12=jan/13"}
                                 << (2010.2 - 2010) / 3;
    QTest::newRow("no points: this year")
        << QList<double> {} << QList<float> {0, 0} << false << 13
        << QStringList {"0=jan/26", "11=dec/", "12=jan/27"} << 0.0;
    QTest::newRow("21 years aligned to 22")
        << QList<double> {2000, 2020.5} << QList<float> {0, 0} << false << 23
        << QStringList {"0=/00", "1=/", "2=/02", "22=/22"} << 0.0;
    QTest::newRow("30 years to steps of 5")
        << QList<double> {2001, 2030.5} << QList<float> {0, 0} << false << 36
        << QStringList {"0=/00", "5=/05", "35=/35", "1=/"} << 1.0 / 35;
    QTest::newRow("forced range") << QList<double> {2019.5} << QList<float> {2000, 2010} << false
                                  << 21 << QStringList {"0=/00", "20=/10"} << 19.5 / 10;
    QTest::newRow("location record keeps its ticks")
        << QList<double> {3, 5} << QList<float> {2000, 2010} << true << 5
        << QStringList {"0=L1/", "4=L5/"} << 0.5;
}

void tst_GraphReader::dateAxis()
{
    QFETCH(QList<double>, xs);
    QFETCH(QList<float>, forced);
    QFETCH(bool, location);
    QFETCH(int, tickCount);
    QFETCH(QStringList, someTicks);
    QFETCH(double, firstX);
    Record r;
    r.ticks = QStringList {QStringLiteral("a"), QStringLiteral("b")};
    r.subTicks = QStringList {QStringLiteral("c"), QStringLiteral("d")};
    if (location) {
        r.seriesLines << QStringLiteral("LOCATION");
        r.ticks.clear();
        r.subTicks.clear();
        for (int i = 1; i <= 5; ++i)
            r.ticks << QStringLiteral("L%1").arg(i), r.subTicks << QString();
    }
    for (double x : xs) {
        r.mainPoints << point(x, 0.5, 1);
        r.secondPoints << point(x, 0, 5);
    }
    // The limit line runs from well before to well after the axis.
    r.limitLines = QStringList {limit(1990, 0.5), limit(2050, 0.5), limit(1990, 1), limit(2050, 1)};
    ReadGraphOptions options(0);
    options.xMinForced = forced[0];
    options.xMaxForced = forced[1];
    options.today = QDate(2026, 12, 12);
    GraphRecord g;
    int rows = 0;
    const auto error = read({r}, 1, g, rows, options);
    QVERIFY2(!error, error ? qPrintable(error->message()) : "");
    QCOMPARE(g.TickCount, tickCount);
    QCOMPARE(g.TickLabels.size(), tickCount);
    for (const QString& tick : someTicks) {
        const int i = tick.section('=', 0, 0).toInt();
        QCOMPARE(g.TickLabels[i] + '/' + g.TickSubLabels[i], tick.section('=', 1));
    }
    if (!xs.isEmpty())
        QVERIFY2(qAbs(g.MainPoints[0].X - firstX) < 1e-4,
            qPrintable(QString::number(g.MainPoints[0].X)));
    QCOMPARE(g.LimitLines[1].X1, 0.0f);
    QCOMPARE(g.LimitLines[1].X2, 1.0f);
}

// The values drawn decide the value axis: the rates (main points), the second layer from its
// first point above 0 on, and the limit lines. The engines write the second layer all 0,
// which draws nothing: it is no value of the graph, so a floating axis starts at the lowest
// rate and a logarithmic one has no mark for a zero; a zero among the rates keeps both.
void tst_GraphReader::valueAxisDecisions_data()
{
    QTest::addColumn<QList<float>>("rates");  // the main points, fractions of the top label
    QTest::addColumn<QList<float>>("second"); // the second layer
    QTest::addColumn<int>("scaling");
    QTest::addColumn<int>("offset");
    QTest::addColumn<bool>("log");
    QTest::addColumn<bool>("floating");
    QTest::addColumn<float>("lowest"); // ValueMin, in the top label's units (50)
    QTest::addColumn<bool>("zero");    // a value of 0 is drawn
    const QList<float> zeros {0, 0};
    QTest::newRow("auto log: 0.02 x 20 < 0.9")
        << QList<float> {0.02f, 0.9f} << zeros << 2 << 0 << true << false << 1.0f << false;
    QTest::newRow("auto log: 0.1 x 20 >= 0.9")
        << QList<float> {0.1f, 0.9f} << zeros << 2 << 0 << false << false << 5.0f << false;
    QTest::newRow("auto log: 0.025 x 20 is not below 0.5")
        << QList<float> {0.025f, 0.5f} << zeros << 2 << 0 << false << false << 1.25f << false;
    QTest::newRow("auto offset: min above 0.2")
        << QList<float> {0.3f, 0.9f} << zeros << 0 << 2 << false << true << 15.0f << false;
    QTest::newRow("auto offset: min 0.2, max 0.75")
        << QList<float> {0.2f, 0.75f} << zeros << 0 << 2 << false << false << 10.0f << false;
    QTest::newRow("auto offset: max below 0.75")
        << QList<float> {0.2f, 0.74f} << zeros << 0 << 2 << false << true << 10.0f << false;
    QTest::newRow("auto offset: spread data")
        << QList<float> {0.1f, 0.9f} << zeros << 0 << 2 << false << false << 5.0f << false;
    QTest::newRow("floating offset")
        << QList<float> {0.1f, 0.9f} << zeros << 0 << 1 << false << true << 5.0f << false;
    QTest::newRow("floating never on a log axis")
        << QList<float> {0.02f, 0.9f} << zeros << 2 << 1 << true << false << 1.0f << false;
    QTest::newRow("logarithmic") << QList<float> {0.2f, 0.9f} << zeros << 1 << 0 << true << false
                                 << 10.0f << false;
    // A rate of 0 is a value drawn at 0.
    QTest::newRow("floating, a rate of 0")
        << QList<float> {0.02f, 0, 0.9f} << QList<float> {0, 0, 0} << 0 << 1 << false << true
        << 0.0f << true;
    QTest::newRow("log, a rate of 0") << QList<float> {0.02f, 0, 0.9f} << QList<float> {0, 0, 0}
                                      << 1 << 0 << true << false << 0.0f << true;
    // A second layer drawn from its third point: its lowest drawn value counts, and a 0
    // after its first positive point is drawn at 0.
    QTest::newRow("second layer from its first positive point")
        << QList<float> {0.3f, 0.5f, 0.9f} << QList<float> {0, 0.25f, 0.4f} << 0 << 1 << false
        << true << 12.5f << false;
    QTest::newRow("second layer, a 0 after its first positive point")
        << QList<float> {0.3f, 0.5f, 0.9f} << QList<float> {0.25f, 0, 0.4f} << 0 << 1 << false
        << true << 0.0f << true;
}

void tst_GraphReader::valueAxisDecisions()
{
    QFETCH(QList<float>, rates);
    QFETCH(QList<float>, second);
    QFETCH(int, scaling);
    QFETCH(int, offset);
    QFETCH(bool, log);
    QFETCH(bool, floating);
    QFETCH(float, lowest);
    QFETCH(bool, zero);
    const float high = *std::max_element(rates.begin(), rates.end());
    Record r;
    for (qsizetype i = 0; i < rates.size(); ++i) {
        r.mainPoints << point(2019.2 + 0.1 * double(i), rates[i], 1);
        r.secondPoints << point(2019.2 + 0.1 * double(i), second[i], 5);
    }
    r.limitLines
        = QStringList {limit(2019, high), limit(2019.6, high), limit(2019, 1), limit(2019.6, 1)};
    ReadGraphOptions options(0);
    options.yScalingMode = scaling;
    options.yOffsetMode = offset;
    options.allowAutoLog = true;
    GraphRecord g;
    g.LogScale = scaling == 1; // as the window sets it in Logarithmic mode
    int rows = 0;
    QVERIFY(!read({r}, 1, g, rows, options));
    QCOMPARE(g.LogScale, log);
    QCOMPARE(g.FloatingAxis, floating);
    // The file's fractions (six decimals) times the top label, in double.
    QVERIFY2(qAbs(g.ValueMax - 50.0 * high) < 1e-5, qPrintable(QString::number(g.ValueMax)));
    QVERIFY2(qAbs(g.ValueMin - lowest) < 1e-5, qPrintable(QString::number(g.ValueMin)));
    QCOMPARE(g.ZeroPresent, log && zero); // the log axis's mark for a zero
    if (log && rates.first() == 0.02f) {
        QCOMPARE(g.LowDecade, -1); // 50 x 0.02 = 1 .. 50 x 0.9 = 45: decades 10^-1 .. 10^2
        QCOMPARE(g.HighDecade, 2);
        QCOMPARE(g.ValueLabelCount, 28);
        QCOMPARE(g.ValueLabels.first(), QStringLiteral("100."));
    }
}

void tst_GraphReader::alignRangeToStep()
{
    float start = 2001, span = 14;
    GraphAxisPreparation::AlignRangeToStep(start, span, 2);
    QCOMPARE(start, 2000.0f);
    QCOMPARE(span, 16.0f);
    GraphLimitLine line {QString(), 1999, 0, 2001.5f, 0};
    GraphAxisPreparation::ScaleRangePair(line, 2000, 1);
    QCOMPARE(line.X1, -1.0f); // not raised to 0
    QCOMPARE(line.X2, 1.0f);
}

void tst_GraphReader::failures_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<qint64>("shift"); // added to graph 1's position
    QTest::addColumn<qint64>("line");
    QTest::addColumn<QString>("expected");

    Record base;
    base.mainPoints = QStringList {point(2019.5, 0.4, 1)};
    base.secondPoints = QStringList {point(2019.5, 0, 5)};
    const QStringList good = base.lines();
    // Lines of the fixture: 1 stamp, 2 status, ... points at 26 and 27, limit count 28.
    QTest::newRow("stale position")
        << good << qint64(3) << qint64(3) << "a status number at the start of a record";
    QTest::newRow("position past the end")
        << good << qint64(100000) << qint64(0)
        << "the index is older than the file (a graph's record would lie beyond the file's "
           "end)";
    QStringList noSeries = good;
    noSeries[24] = noSeries[24].left(30);
    QTest::newRow("point without its series number")
        << noSeries << qint64(0) << qint64(26)
        << "a point line with its series number from column 31";
    QStringList wrongSeries = good;
    wrongSeries[24] = point(2019.5, 0.4, 12);
    QTest::newRow("point series beyond the highest number")
        << wrongSeries << qint64(0) << qint64(26)
        << "a point whose series number is within the series count line's highest number";
    QStringList noLimits = good.mid(0, 26);
    noLimits << QStringLiteral("0");
    QTest::newRow("limit count 0")
        << noLimits << qint64(0) << qint64(28) << "a limit-line count of 1 or more";
    QStringList fiveUnlabelled = good.mid(0, 26);
    fiveUnlabelled << QStringLiteral("6");
    for (int i = 0; i < 12; ++i)
        fiveUnlabelled << limit(2019, 0.5);
    QTest::newRow("five unlabelled limit lines")
        << fiveUnlabelled << qint64(0) << qint64(38)
        << "at most four unlabelled limit lines before the background line";
    QStringList noLabels = good.mid(0, 6);
    noLabels << QStringLiteral("0") << QStringLiteral("0") << QStringLiteral("0")
             << QStringLiteral("1");
    QTest::newRow("no value labels")
        << noLabels << qint64(0) << qint64(8) << "a value-label count of 1 or more";
}

void tst_GraphReader::failures()
{
    QFETCH(QStringList, lines);
    QFETCH(qint64, shift);
    QFETCH(qint64, line);
    QFETCH(QString, expected);
    const QString path = m_dir.filePath(QStringLiteral("bad.plt"));
    QVERIFY(GraphFixture::write(path, lines));
    const qint64 first = QByteArray("1.0.0AS00\r\n").size();
    GraphRecord g;
    int rows = 0;
    const auto error = ReadGraph(g, rows, path, first + shift, ReadGraphOptions(0));
    QVERIFY(error);
    QCOMPARE(error->expected, expected);
    QCOMPARE(error->line, line);
    QCOMPARE(error->file, path);
}

void tst_GraphReader::fileShrinksWhileOpen_data()
{
    QTest::addColumn<int>("graph");
    QTest::addColumn<qint64>("keep"); // bytes left in the file
    // A record the cut took away (reading it used to end the program), one
    // cut in two, and one that is still whole in a file that is not.
    QTest::newRow("record lost") << 250 << qint64(3000);
    QTest::newRow("record cut") << 3 << qint64(3000);
    QTest::newRow("record still there") << 1 << qint64(50000);
    QTest::newRow("file emptied") << 100 << qint64(0);
}

void tst_GraphReader::fileShrinksWhileOpen()
{
    QFETCH(int, graph);
    QFETCH(qint64, keep);
    Record base = GraphFixture::twoPointRecord();
    QStringList lines;
    for (int i = 0; i < 300; ++i)
        lines += base.lines();
    const QString path = m_dir.filePath(QStringLiteral("shrinks.plt"));
    QVERIFY(GraphFixture::write(path, lines));
    GraphIndex index;
    int count = 0;
    QVERIFY(!BuildGraphIndex(path, index, count));
    QCOMPARE(count, 300);

    GraphFile file;
    QVERIFY(!file.open(path));
    QVERIFY(!file.changed());
    QVERIFY(file.size() > 2 * keep);
    // Another run rewrites the file in place while the window holds it.
    QVERIFY(QFile::resize(path, keep));

    GraphRecord g;
    int rows = 0;
    const auto error = ReadGraph(
        g, rows, file, index.row(graph).Position, QStringLiteral("intra.plt"), ReadGraphOptions(0));
    QVERIFY(error);
    QCOMPARE(error->file, path);
    QCOMPARE(error->line, qint64(0));
    QCOMPARE(error->expected, QStringLiteral("the file changed while it was read"));

    // Walking every line, as indexing does, ends at the mapped length too.
    GraphFileCursor cursor(file.data(), file.size());
    qint64 walked = 0;
    while (cursor.next())
        ++walked;
    QVERIFY(walked > 0);
    QVERIFY(file.changed());
}

// A graph file is one of the names the program gives its own files: what is opened is a
// regular file at that name, never a FIFO (which would hold the window), a device, a folder,
// or a link, which is left as it is.
void tst_GraphReader::onlyTheGraphFileItselfIsRead_data()
{
    NotAFile::AddRows(true);
}

void tst_GraphReader::onlyTheGraphFileItselfIsRead()
{
    QFETCH(int, kind);
    const QString path = m_dir.filePath(QStringLiteral("intra.plt"));
    QFile::remove(path);
    MAKE_NOT_A_FILE(NotAFile::Kind(kind), path);
    if (NotAFile::Kind(kind) == NotAFile::Kind::FileLink)
        QVERIFY(GraphFixture::write(path + ".real", GraphFixture::twoPointRecord().lines()));
    const QByteArray before = NotAFile::State(path);
    const bool link = QFileInfo(path).isSymLink();
    std::optional<GraphFileError> error;
    GraphFile file;
    {
        FifoWatchdog watchdog(path);
        error = file.open(path);
        QVERIFY(watchdog.finished());
    }
    QVERIFY(error);
    QCOMPARE(error->file, path);
    QCOMPARE(error->expected,
        link ? QStringLiteral("it is a symbolic link")
             : QStringLiteral("it is not a regular file"));
    QCOMPARE(NotAFile::State(path), before);
    QVERIFY(QFile::remove(path) || QDir(path).removeRecursively());
}

QTEST_MAIN(tst_GraphReader)
#include "tst_GraphReader.moc"
