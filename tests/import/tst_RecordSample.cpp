// Tests of the sample of a file's lines: chosen by the lines alone, whatever
// their order; every line counted as often as the file holds it; exact up to
// its size.
#include "import/RecordSample.h"

#include <QTest>

#include <algorithm>
#include <random>

namespace {

QList<QByteArray> linesOf(int distinct, int repeatEvery = 0)
{
    QList<QByteArray> lines;
    for (int i = 0; i < distinct; ++i) {
        lines << "AE" + QByteArray::number(i) + ",D,1,2,01/01/2001";
        if (repeatEvery > 0 && i % repeatEvery == 0)
            lines << lines.last();
    }
    return lines;
}

// The sampled lines and how often each came, in one order.
QStringList sampled(const QList<QByteArray>& lines)
{
    RecordSample sample;
    for (const QByteArray& line : lines)
        sample.add(line);
    QStringList out;
    for (const RecordSample::Line& line : sample.sample())
        out << QString::fromLatin1(line.bytes) + QLatin1Char('x') + QString::number(line.times);
    out.sort();
    return out;
}

} // namespace

class tst_RecordSample : public QObject {
    Q_OBJECT
private slots:
    void theSameLinesInAnyOrderGiveTheSameSample_data();
    void theSameLinesInAnyOrderGiveTheSameSample();
    void aSmallFileIsSampledWhole();
};

void tst_RecordSample::theSameLinesInAnyOrderGiveTheSameSample_data()
{
    QTest::addColumn<int>("distinct");
    QTest::newRow("fewer lines than the sample holds") << 100;
    QTest::newRow("many more") << 5 * RecordSample::Size;
}

void tst_RecordSample::theSameLinesInAnyOrderGiveTheSameSample()
{
    QFETCH(int, distinct);
    const QList<QByteArray> lines = linesOf(distinct, 3);
    QList<QByteArray> shuffled = lines;
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));
    QList<QByteArray> reversed = lines;
    std::reverse(reversed.begin(), reversed.end());
    const QStringList inOrder = sampled(lines);
    QCOMPARE(inOrder.size(), std::min(distinct, RecordSample::Size));
    QCOMPARE(sampled(shuffled), inOrder);
    QCOMPARE(sampled(reversed), inOrder);
}

void tst_RecordSample::aSmallFileIsSampledWhole()
{
    RecordSample sample;
    const QList<QByteArray> lines = linesOf(RecordSample::Size, 2); // every other line twice
    for (const QByteArray& line : lines)
        sample.add(line);
    QVERIFY(sample.whole());
    QCOMPARE(sample.lines(), qint64(lines.size()));
    qint64 times = 0;
    for (const RecordSample::Line& line : sample.sample())
        times += line.times;
    QCOMPARE(times, qint64(lines.size()));
    sample.add("one line more");
    QVERIFY(!sample.whole());
    QCOMPARE(sample.sample().size(), RecordSample::Size);
}

QTEST_GUILESS_MAIN(tst_RecordSample)
#include "tst_RecordSample.moc"
