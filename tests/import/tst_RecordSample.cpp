// Tests of the sample of a file's lines: uniform over the lines, repeats
// counted, so that every share it gives is the file's within its stated
// error whatever the lines repeat and in whatever order; exact up to its size.
#include "import/RecordSample.h"

#include <QTest>

#include <algorithm>
#include <functional>
#include <random>

namespace {

QList<QByteArray> linesOf(int distinct, int repeatEvery = 0, const QByteArray& prefix = "AE")
{
    QList<QByteArray> lines;
    for (int i = 0; i < distinct; ++i) {
        lines << prefix + QByteArray::number(i) + ",D,1,2,01/01/2001";
        if (repeatEvery > 0 && i % repeatEvery == 0)
            lines << lines.last();
    }
    return lines;
}

RecordSample sampleOf(const QList<QByteArray>& lines)
{
    RecordSample sample;
    for (const QByteArray& line : lines)
        sample.add(line);
    return sample;
}

// The sampled lines and how often each came, in one order.
QStringList sampled(const RecordSample& sample)
{
    QStringList out;
    for (const RecordSample::Line& line : sample.sample())
        out << QString::fromLatin1(line.bytes) + QLatin1Char('x') + QString::number(line.times);
    out.sort();
    return out;
}

// The file's lines the sample estimates `pick` holds, repeats counted.
double estimate(const RecordSample& sample, const std::function<bool(const QByteArray&)>& pick)
{
    qint64 weight = 0, picked = 0;
    for (const RecordSample::Line& line : sample.sample()) {
        weight += line.times;
        if (pick(line.bytes))
            picked += line.times;
    }
    return double(picked) * double(sample.lines()) / double(weight);
}

// The error the sample's header states: a share off by more than five
// hundredths has a chance below 10^-8.
constexpr double StatedError = 0.05;

} // namespace

class tst_RecordSample : public QObject {
    Q_OBJECT
private slots:
    void aFewLinesRepeatedOftenAreWeighedAsTheFileHoldsThem_data();
    void aFewLinesRepeatedOftenAreWeighedAsTheFileHoldsThem();
    void theSameLinesInAnyOrderGiveTheSameShares_data();
    void theSameLinesInAnyOrderGiveTheSameShares();
    void theLastOfEachKindAreCounted_data();
    void theLastOfEachKindAreCounted();
    void aSmallFileIsSampledWhole();
};

void tst_RecordSample::aFewLinesRepeatedOftenAreWeighedAsTheFileHoldsThem_data()
{
    QTest::addColumn<QByteArray>("prefix");
    // Eight files alike but for their new lines: a sample of distinct lines
    // weighed by their repeats is far off in some of them.
    for (int trial = 0; trial < 8; ++trial)
        QTest::newRow(QByteArray("trial " + QByteArray::number(trial)).constData())
            << QByteArray("N" + QByteArray::number(trial) + "_");
}

void tst_RecordSample::aFewLinesRepeatedOftenAreWeighedAsTheFileHoldsThem()
{
    QFETCH(QByteArray, prefix);
    // Five lines 20,000 times each among 50,000 others, spread through them.
    QList<QByteArray> lines = linesOf(50000, 0, prefix);
    for (int held = 0; held < 5; ++held)
        for (int i = 0; i < 20000; ++i)
            lines << "HELD" + QByteArray::number(held);
    std::shuffle(lines.begin(), lines.end(), std::mt19937(unsigned(qHash(prefix))));
    const RecordSample sample = sampleOf(lines);
    QCOMPARE(sample.lines(), qint64(150000));
    QVERIFY(!sample.whole());
    const double repeated
        = estimate(sample, [](const QByteArray& line) { return line.startsWith("HELD"); });
    QVERIFY2(
        std::abs(repeated / 150000 - 2.0 / 3) < StatedError, qPrintable(QString::number(repeated)));
}

void tst_RecordSample::theSameLinesInAnyOrderGiveTheSameShares_data()
{
    QTest::addColumn<int>("distinct");
    QTest::newRow("fewer lines than the sample holds") << 100;
    QTest::newRow("many more") << 5 * RecordSample::Size;
}

void tst_RecordSample::theSameLinesInAnyOrderGiveTheSameShares()
{
    QFETCH(int, distinct);
    const QList<QByteArray> lines = linesOf(distinct, 3);
    QList<QByteArray> shuffled = lines;
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));
    QList<QByteArray> reversed = lines;
    std::reverse(reversed.begin(), reversed.end());
    const RecordSample inOrder = sampleOf(lines);
    if (inOrder.whole()) {
        // Counted whole: the same lines and counts, in any order.
        QCOMPARE(sampled(sampleOf(shuffled)), sampled(inOrder));
        QCOMPARE(sampled(sampleOf(reversed)), sampled(inOrder));
        return;
    }
    // The lines whose number ends in 0..2: three tenths of the distinct
    // lines, and the repeated ones among them.
    const auto pick = [](const QByteArray& line) {
        const char last = line.at(line.indexOf(',') - 1);
        return last >= '0' && last <= '2';
    };
    qint64 exact = 0;
    for (const QByteArray& line : lines)
        exact += pick(line);
    for (const QList<QByteArray>& order : {lines, shuffled, reversed}) {
        const double share = estimate(sampleOf(order), pick) / double(lines.size());
        QVERIFY2(std::abs(share - double(exact) / double(lines.size())) < StatedError,
            qPrintable(QString::number(share)));
    }
}

void tst_RecordSample::theLastOfEachKindAreCounted_data()
{
    QTest::addColumn<int>("last");
    QTest::newRow("none") << 0;
    QTest::newRow("the last one") << 1;
    QTest::newRow("the last ten") << 10;
    QTest::newRow("more than any line has") << 1000;
}

void tst_RecordSample::theLastOfEachKindAreCounted()
{
    // Lines 1..400 times each, interleaved: how many of the file's lines
    // are among the last `last` of their kind, estimated from the places.
    QFETCH(int, last);
    QList<QByteArray> lines;
    qint64 exact = 0;
    for (int kind = 1; kind <= 100; ++kind) {
        const int times = kind * 4;
        exact += std::min(times, last);
        for (int i = 0; i < times; ++i)
            lines << "K" + QByteArray::number(kind);
    }
    for (int i = 0; i < 10000; ++i)
        lines << "single" + QByteArray::number(i);
    exact += std::min(1, last) * 10000;
    std::shuffle(lines.begin(), lines.end(), std::mt19937(3));
    const RecordSample sample = sampleOf(lines);
    QVERIFY(!sample.whole());
    qint64 weight = 0, among = 0;
    for (const RecordSample::Line& line : sample.sample()) {
        weight += line.times;
        QCOMPARE(line.onwards.size(), line.times);
        among += std::count_if(line.onwards.cbegin(), line.onwards.cend(),
            [last](qint64 onwards) { return onwards <= last; });
    }
    const double share = double(among) / double(weight);
    QVERIFY2(std::abs(share - double(exact) / double(lines.size())) < StatedError,
        qPrintable(QString::number(share)));
}

void tst_RecordSample::aSmallFileIsSampledWhole()
{
    const QList<QByteArray> lines = linesOf(RecordSample::Size, 2); // every other line twice
    RecordSample sample = sampleOf(lines);
    QVERIFY(sample.whole());
    QCOMPARE(sample.lines(), qint64(lines.size()));
    qint64 times = 0;
    for (const RecordSample::Line& line : sample.sample())
        times += line.times;
    QCOMPARE(times, qint64(lines.size()));
    sample.add("one line more");
    QVERIFY(!sample.whole());
    QCOMPARE(sample.sample().size() <= RecordSample::Size, true);
    times = 0;
    for (const RecordSample::Line& line : sample.sample())
        times += line.times;
    QCOMPARE(times, qint64(RecordSample::Size));
}

QTEST_GUILESS_MAIN(tst_RecordSample)
#include "tst_RecordSample.moc"
