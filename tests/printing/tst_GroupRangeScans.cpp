// Tests of the time and value ranges of a group of graphs.
#include "GraphFixture.h"
#include "TestEnvironment.h"
#include "printing/GroupRangeScans.h"
#include "results/graphs/GraphFile.h"
#include "results/graphs/GraphIndex.h"

#include <QTemporaryDir>
#include <QTest>

using GraphFixture::point;

namespace {

// Builds the eleven value labels of a graph whose top label is top, counting down in tenths to
// zero with one decimal. For example, labelsFrom(10) gives "10.0", "9.0" … "0.0". The expected
// ranges read a main value as a fraction of this top, so 0.8 on it is 8.
QStringList labelsFrom(double top)
{
    QStringList labels;
    for (int i = 0; i <= 10; ++i)
        labels << QString::number(top * (10 - i) / 10, 'f', 1);
    return labels;
}

} // namespace

// The data rows of each test function share one temporary directory, graph file and index; load
// rewrites the same path for each row and opens it again.
class tst_GroupRangeScans : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { TestEnvironment::init(); }
    void timeRange_data();
    void timeRange();
    void valueRange_data();
    void valueRange();
    void averagedMeans();

private:
    // Writes the records, indexes them and opens the file.
    void load(const QList<GraphFixture::Record>& records);

    QTemporaryDir dir;
    GraphFile file;
    GraphIndex index;
};

// Concatenates the lines of every record into one file, so the records of a row become the graphs
// of a single file.
void tst_GroupRangeScans::load(const QList<GraphFixture::Record>& records)
{
    QStringList lines;
    for (const GraphFixture::Record& r : records)
        lines += r.lines();
    const QString path = dir.filePath(QStringLiteral("inter.plt"));
    // Closed before the write so the file still open from the previous data row does not hold the
    // path being replaced.
    file.close();
    QVERIFY(GraphFixture::write(path, lines));
    int count = 0;
    // Success here is a false return, as with file.open below; the count output is not checked.
    QVERIFY(!BuildGraphIndex(path, index, count));
    QVERIFY(!file.open(path));
}

void tst_GroupRangeScans::timeRange_data()
{
    QTest::addColumn<QList<GraphFixture::Record>>("records");
    QTest::addColumn<bool>("includeAll");
    QTest::addColumn<float>("xMin");
    QTest::addColumn<float>("xMax");
    GraphFixture::Record a, b, location, quiet;
    // a has status "1" and b "0"; the second row shows that with includeAll false the status "0"
    // graph is dropped, leaving a's 1998.2 to 2001.
    a.status = "1";
    // The second-series points of a lie inside its main points, so its span is 1998.2 to 2001; b
    // adds 1999 to 2003, so together they give 1998.2 to 2003.
    a.mainPoints = {point(1998.2, 0.1, 1), point(2001, 0.2, 1)};
    a.secondPoints = {point(1998.5, 0, 1), point(2000, 0, 1)};
    b.status = "0";
    b.mainPoints = {point(1999, 0.1, 1), point(2003, 0.2, 1)};
    b.secondPoints = {point(1999, 0, 1), point(2003, 0, 1)};
    // quiet has no points and two blank sub-tick labels; with nothing to go on, the range falls
    // back to the year of the date passed in, 2026, through 2027.
    quiet.subTicks = {QString(), QString()};
    // The LOCATION series line keeps this graph's 1990 out of the range, so pairing it with a
    // still yields 1998.2.
    location.seriesLines << QStringLiteral("LOCATION");
    location.mainPoints = {point(1990, 0.1, 1)};
    location.secondPoints = {point(1990, 0, 1)};
    QTest::newRow("two graphs span 1998 to 2003") << QList {a, b} << true << 1998.2f << 2003.0f;
    QTest::newRow("significant only: status 0 left out")
        << QList {a, b} << false << 1998.2f << 2001.0f;
    QTest::newRow("LOCATION graph takes no part")
        << QList {a, location} << true << 1998.2f << 2001.0f;
    QTest::newRow("no points, no numeric labels: around today")
        << QList {quiet} << true << 2026.0f << 2027.0f;
    GraphFixture::Record labelled = quiet;
    // With numeric labels 2004 and 2006 the range runs from the smallest to one past the largest:
    // 2006 + 1 = 2007.
    labelled.subTicks = {QStringLiteral("2004"), QStringLiteral("2006")};
    QTest::newRow("no points: the numeric labels")
        << QList {labelled} << true << 2004.0f << 2007.0f;
}

void tst_GroupRangeScans::timeRange()
{
    QFETCH(QList<GraphFixture::Record>, records);
    QFETCH(bool, includeAll);
    QFETCH(float, xMin);
    QFETCH(float, xMax);
    load(records);
    QList<int> group;
    // Graph numbers start at 1, so the group holds every indexed graph.
    for (int g = 1; g <= index.count(); ++g)
        group << g;
    float lo = 0, hi = 0;
    // A fixed date keeps the fallback row independent of the day the test runs.
    Plotsprt::PrescanTimeRange(file, index, group, includeAll, QDate(2026, 6, 1), lo, hi);
    QCOMPARE(lo, xMin);
    QCOMPARE(hi, xMax);
}

void tst_GroupRangeScans::valueRange_data()
{
    QTest::addColumn<QList<GraphFixture::Record>>("records");
    QTest::addColumn<float>("yMin");
    QTest::addColumn<float>("yMax");
    QTest::addColumn<QString>("topLabel");
    QTest::addColumn<bool>("nonPositive");
    // Four limit lines all at 0, shared by graphs whose limits should not widen the range.
    const QStringList flat {GraphFixture::limit(2019, 0), GraphFixture::limit(2019.75, 0),
        GraphFixture::limit(2019.2, 0), GraphFixture::limit(2019.9, 0)};
    GraphFixture::Record ten, twenty, limitAbove, empty, zeroMean;
    // ten reads 0.8 and 0.3 of top 10 as 8 and 3, and twenty reads 0.5 of top 20 as 10. The range
    // is 3 to 10, and the labels come from twenty, whose top label is larger.
    ten.valueLabels = labelsFrom(10);
    ten.mainPoints = {point(2019.1, 0.8, 1), point(2019.2, 0.3, 1)};
    ten.secondPoints = {point(2019.1, 0, 1), point(2019.2, 0, 1)};
    ten.limitLines = flat;
    twenty.valueLabels = labelsFrom(20);
    twenty.mainPoints = {point(2019.1, 0.5, 1)};
    twenty.secondPoints = {point(2019.1, 0, 1)};
    twenty.limitLines = flat;
    QTest::newRow("the larger top label's graph wins the labels")
        << QList {ten, twenty} << 3.0f << 10.0f << "20.0" << false;
    limitAbove.valueLabels = labelsFrom(10);
    // The main value 0.5 is 5, but the limit at 1.2 of top 10 reaches 12, past the labels. So the
    // labels are rebuilt with a top of 20 and the range runs 5 to 12.
    limitAbove.mainPoints = {point(2019.1, 0.5, 1)};
    limitAbove.secondPoints = {point(2019.1, 0.5, 1)};
    limitAbove.limitLines = {GraphFixture::limit(2019, 1.2), GraphFixture::limit(2019.75, 1.2),
        GraphFixture::limit(2019.2, 0), GraphFixture::limit(2019.9, 0)};
    QTest::newRow("a limit at 1.2 of the top: labels rebuilt")
        << QList {limitAbove} << 5.0f << 12.0f << "20.0" << false;
    empty.limitLines = flat;
    QTest::newRow("no values: 0 to 1") << QList {empty} << 0.0f << 1.0f << "50." << false;
    zeroMean.valueLabels = labelsFrom(10);
    // The main value 0 sets HasNonPositive yet stays out of the range, which is 4 to 4 from the
    // 0.4; the second series of zeros does not set the flag.
    zeroMean.mainPoints = {point(2019.1, 0, 1), point(2019.2, 0.4, 1)};
    zeroMean.secondPoints = {point(2019.1, 0, 1), point(2019.2, 0, 1)};
    zeroMean.limitLines = flat;
    QTest::newRow("a main mean of 0 is non-positive, a second series of zeros is not")
        << QList {zeroMean} << 4.0f << 4.0f << "10.0" << true;
}

void tst_GroupRangeScans::valueRange()
{
    QFETCH(QList<GraphFixture::Record>, records);
    QFETCH(float, yMin);
    QFETCH(float, yMax);
    QFETCH(QString, topLabel);
    QFETCH(bool, nonPositive);
    load(records);
    QList<int> group;
    for (int g = 1; g <= index.count(); ++g)
        group << g;
    const Plotsprt::GroupValueRange range
        = Plotsprt::PrescanValueRange(file, index, group, false, true);
    QCOMPARE(range.YMin, yMin);
    QCOMPARE(range.YMax, yMax);
    // value(0) yields an empty string when there are no labels, so an empty list fails the
    // comparison instead of indexing out of range; labels may be padded, hence trimmed.
    QCOMPARE(range.Labels.value(0).trimmed(), topLabel);
    // Count must agree with the number of labels returned.
    QCOMPARE(range.Count, int(range.Labels.size()));
    QCOMPARE(range.HasNonPositive, nonPositive);
}

// With an AVERAGE line the points of one x form one mean, and a flagged
// series is left out of it.
void tst_GroupRangeScans::averagedMeans()
{
    GraphFixture::Record r;
    r.valueLabels = labelsFrom(10);
    // The third argument of each point picks its series; the 0.9 at 2019.1 carries 2, the OUTLIER
    // series flagged by its last argument 1.
    r.seriesLines = {QStringLiteral("AVERAGE"), GraphFixture::series("DETECT", 1, 17, 0),
        GraphFixture::series("OUTLIER", 2, 17, 1)};
    r.mainPoints = {
        point(2019.1, 0.2, 1), point(2019.1, 0.6, 1), point(2019.1, 0.9, 2), point(2019.3, 0.1, 1)};
    r.secondPoints
        = {point(2019.1, 0, 1), point(2019.1, 0, 1), point(2019.1, 0, 1), point(2019.3, 0, 1)};
    r.limitLines = {GraphFixture::limit(2019, 0), GraphFixture::limit(2019.75, 0),
        GraphFixture::limit(2019.2, 0), GraphFixture::limit(2019.9, 0)};
    load({r});
    const Plotsprt::GroupValueRange range
        = Plotsprt::PrescanValueRange(file, index, {1}, false, true);
    // Means 0.4 (0.9 of the flagged series left out) and 0.1 of top 10; the
    // averaged graph's labels are rebuilt for its largest mean (0.4: top 5).
    QCOMPARE(range.YMax, 4.0f);
    // 1 is the 2019.3 mean of 0.1 times the top of 10.
    QCOMPARE(range.YMin, 1.0f);
}

QTEST_MAIN(tst_GroupRangeScans)
#include "tst_GroupRangeScans.moc"
