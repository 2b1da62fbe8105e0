// Tests of Sen's slope: the trend routine, which selects the order statistics of the
// pairwise slopes, against its plain form over all pairs, bit for bit, on random, tied,
// sparse, linear and extreme series.
#include "TestEnvironment.h"
#include "engines/common/NumericRoutines.h"

#include <QRandomGenerator>
#include <QTest>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

namespace {

enum class Shape {
    Random,      // values spread over 0..50, one point a month
    SmallCounts, // values 0..4 (many ties), two points a month
    Sparse,      // rates of rare events: most are 0, several reports share a month
    Rising,      // a trend with noise, so the limits fall among the positive slopes
    Falling,     // the same downwards: the limits among the negative slopes
    Linear,      // exactly on a line: every slope alike up to rounding
    Constant,    // one value: every slope 0
    OneTime,     // every point on one date
    Extreme,     // values beyond the proven range (the plain routine takes over)
    SignedZeros  // 0 and -0 (slopes of -0 among those of 0), two points a month
};

struct Series {
    std::vector<double> x {0.0}; // element 0 unused, as the trend routine takes them
    std::vector<double> t {0.0};
};

Series makeSeries(Shape shape, int points, quint32 seed)
{
    QRandomGenerator random(seed);
    Series s;
    for (int i = 1; i <= points; ++i) {
        double x = 0.0;
        int month = i;
        switch (shape) {
        case Shape::Random:
            x = random.generateDouble() * 50;
            break;
        case Shape::SmallCounts:
            x = double(random.bounded(5));
            month = i / 2;
            break;
        case Shape::Sparse: {
            const int aes = random.bounded(10) < 7 ? 0 : int(random.bounded(4));
            x = aes * 1000.0 / double(100 + random.bounded(4900));
            month = i / 6;
            break;
        }
        case Shape::Rising:
            x = i * 0.7 + random.generateDouble() * 20;
            break;
        case Shape::Falling:
            x = 300 - i * 0.7 + random.generateDouble() * 20;
            break;
        case Shape::Linear:
            x = 3.25 * i;
            break;
        case Shape::Constant:
            x = 2.5;
            break;
        case Shape::OneTime:
            x = random.generateDouble();
            month = 0;
            break;
        case Shape::Extreme:
            x = random.generateDouble() * 1e120;
            break;
        case Shape::SignedZeros: {
            const double choices[4] = {0.0, -0.0, -0.0, 1.0};
            x = choices[random.bounded(4)];
            month = i / 2;
            break;
        }
        }
        s.x.push_back(x);
        // Decimal years as the engine makes them: the 15th of each month.
        s.t.push_back(NumericRoutines::DateToDecimalYear(2010 + month / 12, month % 12 + 1, 15));
    }
    return s;
}

bool sameBits(double a, double b)
{
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

QString bits(double a)
{
    return QString::number(a, 'g', 17);
}

// The trend routine and its plain form give the same bits in every field (NaN alike).
bool sameTrend(const Series& s, int points, double critical)
{
    const NumericRoutines::TrendResult got
        = NumericRoutines::SenSlopeMannKendall(s.x, s.t, 1, points, critical);
    const NumericRoutines::TrendResult want
        = NumericRoutines::SenSlopeMannKendallAllPairs(s.x, s.t, 1, points, critical);
    const double gotFields[6]
        = {got.lower, got.upper, got.slope, got.variance, got.rankLow, got.rankHigh};
    const double wantFields[6]
        = {want.lower, want.upper, want.slope, want.variance, want.rankLow, want.rankHigh};
    for (int f = 0; f < 6; ++f)
        if (!sameBits(gotFields[f], wantFields[f])) {
            qWarning("field %d: %s instead of %s", f, qPrintable(bits(gotFields[f])),
                qPrintable(bits(wantFields[f])));
            return false;
        }
    return true;
}

} // namespace

class tst_SenSlope : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { TestEnvironment::init(); }
    void trendMatchesAllPairs_data()
    {
        QTest::addColumn<int>("shape");
        QTest::addColumn<int>("points");
        QTest::addColumn<double>("critical");
        for (Shape shape : {Shape::Random, Shape::SmallCounts, Shape::Sparse, Shape::Rising,
                 Shape::Falling, Shape::Linear, Shape::Constant, Shape::OneTime, Shape::Extreme})
            for (int points : {4, 23, 63, 64, 120, 200, 230})
                for (double critical : {0.0, 1.645, 2.326, -1.645})
                    QTest::addRow("shape %d, %d points, critical %g", int(shape), points, critical)
                        << int(shape) << points << critical;
    }
    void trendMatchesAllPairs()
    {
        QFETCH(int, shape);
        QFETCH(int, points);
        QFETCH(double, critical);
        for (quint32 seed = 1; seed <= 5; ++seed) {
            const Series s = makeSeries(Shape(shape), points, seed * 7919 + quint32(points));
            QVERIFY2(
                sameTrend(s, points, critical), qPrintable(QStringLiteral("seed %1").arg(seed)));
        }
    }

    // Every length a trend may have up to 80 points, on distinct and on tied values, on
    // equal times and on -0 beside 0: the bits of the plain routine.
    void everyShortLengthMatchesAllPairs_data()
    {
        QTest::addColumn<int>("shape");
        QTest::addColumn<double>("critical");
        for (Shape shape : {Shape::Random, Shape::SmallCounts, Shape::Sparse, Shape::Rising,
                 Shape::Linear, Shape::Constant, Shape::OneTime, Shape::SignedZeros})
            for (double critical : {0.0, 2.326, -1.645})
                QTest::addRow("shape %d, critical %g", int(shape), critical)
                    << int(shape) << critical;
    }
    void everyShortLengthMatchesAllPairs()
    {
        QFETCH(int, shape);
        QFETCH(double, critical);
        for (int points = 0; points <= 80; ++points)
            for (quint32 seed = 1; seed <= 3; ++seed) {
                const Series s = makeSeries(Shape(shape), points, seed * 104729 + quint32(points));
                QVERIFY2(sameTrend(s, points, critical),
                    qPrintable(QStringLiteral("%1 points, seed %2").arg(points).arg(seed)));
            }
    }

    // Values that are not finite: the plain routine's bits.
    void unusualValuesMatchAllPairs_data()
    {
        QTest::addColumn<std::vector<double>>("x");
        QTest::addColumn<double>("critical");
        const std::vector<double> infinite {1.0, INFINITY, 2.0, 3.0, 0.5, 4.0};
        const std::vector<double> notANumber {1.0, 2.0, NAN, 3.0, 0.5, 4.0};
        for (double critical : {2.326, -2.326}) {
            QTest::addRow("infinite, critical %g", critical) << infinite << critical;
            QTest::addRow("NaN, critical %g", critical) << notANumber << critical;
        }
    }
    void unusualValuesMatchAllPairs()
    {
        QFETCH(std::vector<double>, x);
        QFETCH(double, critical);
        Series s;
        for (std::size_t i = 0; i < x.size(); ++i) {
            s.x.push_back(x[i]);
            s.t.push_back(2010.0 + double(i / 2)); // pairs of equal times
        }
        QVERIFY(sameTrend(s, int(x.size()), critical));
    }
};

QTEST_GUILESS_MAIN(tst_SenSlope)
#include "tst_SenSlope.moc"
