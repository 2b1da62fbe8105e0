// Tests of the numeric routines: decimal years, the trend routine (checked against a
// straightforward full-sort reference and hand-worked series), normal probabilities.
#include "TestEnvironment.h"
#include "engines/common/NumericRoutines.h"

#include <QRandomGenerator>
#include <QTest>

#include <algorithm>
#include <cmath>

using namespace NumericRoutines;

namespace {

// The trend routine written out plainly with a full sort of the slopes.
TrendResult referenceTrend(const std::vector<double>& values, const std::vector<double>& times,
    int first, int last, double critical)
{
    // Returned as constructed when fewer than 4 points remain.
    TrendResult r;
    // Only the last 200 points are used. For example, first 1 and last 250 become first 51.
    if (last - first + 1 > 200)
        first = last - 199;
    // Values and times are indexed from 1 (fromOne pads index 0), so the window runs from first to
    // last inclusive.
    std::vector<double> x(values.begin() + first, values.begin() + last + 1);
    std::vector<double> t(times.begin() + first, times.begin() + last + 1);
    const int m = int(x.size());
    if (m < 4)
        return r;
    std::vector<double> slopes;
    long long s = 0;
    // Each pair k < l is taken once, giving m(m-1)/2 slopes; for example, 4 points give 6 slopes.
    for (int l = 0; l < m; ++l)
        for (int k = 0; k < l; ++k) {
            // A pair on one date adds a slope of 0 and no term to S, as the duplicate-date case in
            // trendEdgeCases expects.
            if (t[k] != t[l]) {
                slopes.push_back((1.0 / (t[l] - t[k])) * (x[l] - x[k]));
                // S adds +1, -1 or 0 by the sign of the later value minus the earlier one.
                s += x[l] > x[k] ? 1 : x[l] < x[k] ? -1 : 0;
            } else {
                slopes.push_back(0.0);
            }
        }
    std::sort(slopes.begin(), slopes.end());
    const long long n = slopes.size();
    // Tie correction: the values are sorted, and each run of r equal values adds r(r-1)(2r+5). A
    // run of 3 adds 3*2*11 = 66.
    std::vector<double> sorted = x;
    std::sort(sorted.begin(), sorted.end());
    double ties = 0;
    for (int i = 0; i < m;) {
        int j = i;
        while (j < m && sorted[j] == sorted[i])
            ++j;
        const double run = j - i;
        if (run >= 2)
            ties += run * (run - 1) * (2 * run + 5);
        i = j;
    }
    // With 5 values and one run of 3, the variance is (5*4*15 - 66)/18 = 13.
    r.variance = ((2.0 * m + 5) * m * (m - 1) - ties) / 18.0;
    // A negative critical selects Mann-Kendall: slope holds S, and lower and upper hold Z and its
    // normal probability, filled only above 10 points.
    if (critical < 0) {
        r.slope = s;
        if (m > 10 && s != 0) {
            // Moves S one step toward 0 before scaling; for example, S = 7 gives Z =
            // 6/sqrt(variance).
            r.lower = (s > 0 ? s - 1 : s + 1) / std::sqrt(r.variance);
            r.upper = NormalCdf(r.lower);
        } else if (m > 10) {
            // With S = 0 above 10 points, Z stays 0 and upper is NormalCdf(0), i.e. 0.5.
            r.upper = NormalCdf(0);
        }
        return r;
    }
    // The median slope uses 1-based ranks. With n = 6, it averages the 3rd and 4th sorted slopes.
    r.slope = n % 2 ? slopes[(n + 1) / 2 - 1] : 0.5 * (slopes[n / 2 - 1] + slopes[n / 2]);
    // A zero variance gives an interval of zero width.
    const double c = r.variance > 0 ? critical * std::sqrt(r.variance) : 0;
    // Clamps the rank to [1, n], then blends slope k with slope k + 1 (held to n). For example,
    // rank 5.42 with n = 6 gives slope 5 plus 0.42 times (slope 6 − slope 5).
    auto interpolate = [&](double rank) {
        const double b = std::clamp(rank, 1.0, double(n));
        const long long k = (long long)b;
        const long long k2 = std::min(k + 1, n);
        return slopes[k - 1] + (b - k) * (slopes[k2 - 1] - slopes[k - 1]);
    };
    // With critical 0 both ranks are n/2; for example, 5 points give 10 slopes and rank 5.
    r.rankLow = (n - c) * 0.5;
    r.rankHigh = (n + c) * 0.5;
    r.lower = interpolate(r.rankLow);
    r.upper = interpolate(r.rankHigh);
    return r;
}

// Index-1 vectors from plain lists.
std::vector<double> fromOne(std::initializer_list<double> list)
{
    // A leading 0.0 makes list element i sit at index i, matching the 1-based first and last.
    std::vector<double> v {0.0};
    v.insert(v.end(), list);
    return v;
}

} // namespace

class tst_NumericRoutines : public QObject {
    Q_OBJECT
private slots:
    // Runs once before any test slot.
    void initTestCase() { TestEnvironment::init(); }

    void decimalYear_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("day");
        QTest::addColumn<double>("expected");
        // Each expected value is year + (day of year − 1)/days in year.
        QTest::newRow("1 Jan common") << 2001 << 1 << 1 << 2001.0;
        QTest::newRow("31 Dec common") << 2001 << 12 << 31 << 2001 + 364 * (1.0 / 365);
        QTest::newRow("29 Feb leap") << 2004 << 2 << 29 << 2004 + 59 * (1.0 / 366);
        QTest::newRow("1 Mar leap") << 2004 << 3 << 1 << 2004 + 60 * (1.0 / 366);
        QTest::newRow("31 Dec leap") << 2004 << 12 << 31 << 2004 + 365 * (1.0 / 366);
        // 1900 is expected with 366 days, so 1 March is day 60 of 366.
        QTest::newRow("1900 counts as leap") << 1900 << 3 << 1 << 1900 + 60 * (1.0 / 366);
        QTest::newRow("3 Jan 2010") << 2010 << 1 << 3 << 2010 + 2 * (1.0 / 365);
    }
    void decimalYear()
    {
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(int, day);
        QFETCH(double, expected);
        QCOMPARE(DateToDecimalYear(year, month, day), expected);
    }

    void trendHandWorked()
    {
        // Values 1, 3, 2, 5 at times 1..4: slopes 2, 0.5, -1, 4/3, 1, 3 (sorted -1, 0.5, 1,
        // 4/3, 2, 3), S = 4, variance 13 x 4 x 3 / 18. With critical 1.645: C = 1.645 x
        // sqrt(26/3), M1 = (6 - C)/2 bounded to 1 gives -1; M2 = (6 + C)/2 interpolates
        // between the 5th and 6th slopes.
        const auto x = fromOne({1, 3, 2, 5});
        const auto t = fromOne({1, 2, 3, 4});
        // A positive critical asks for Sen's slope with confidence limits.
        const TrendResult sen = SenSlopeMannKendall(x, t, 1, 4, 1.645);
        const double c = 1.645 * std::sqrt(26.0 / 3.0);
        // The sorted slopes are -1, 0.5, 1, 4/3, 2, 3; the median averages the 3rd and 4th.
        QCOMPARE(sen.slope, 0.5 * (1.0 + 4.0 / 3.0));
        QCOMPARE(sen.variance, 26.0 / 3.0);
        QCOMPARE(sen.rankLow, (6 - c) * 0.5);
        QCOMPARE(sen.rankHigh, (6 + c) * 0.5);
        // C is about 4.843, so M1 is about 0.579. That is below 1, so it is clamped to rank 1, the
        // smallest slope, -1.
        QCOMPARE(sen.lower, -1.0);
        const double m2 = (6 + c) * 0.5;
        // M2 is about 5.42: slope 5 (2) plus 0.42 times (3 − 2).
        QCOMPARE(sen.upper, 2.0 + (m2 - 5) * (3.0 - 2.0));

        const TrendResult mk = SenSlopeMannKendall(x, t, 1, 4, -1.645);
        QCOMPARE(mk.slope, 4.0);
        QCOMPARE(mk.lower, 0.0); // Z only above 10 points
        QCOMPARE(mk.upper, 0.0);
        // No ranks are set in the Mann-Kendall mode.
        QCOMPARE(mk.rankLow, 0.0);
    }

    void trendEdgeCases()
    {
        // Fewer than 4 points: everything 0.
        const TrendResult few
            = SenSlopeMannKendall(fromOne({1, 2, 3}), fromOne({1, 2, 3}), 1, 3, 2.326);
        QCOMPARE(few.slope, 0.0);
        QCOMPARE(few.variance, 0.0);
        QCOMPARE(few.upper, 0.0);

        // All times equal: every slope 0, S 0.
        const TrendResult same
            = SenSlopeMannKendall(fromOne({1, 5, 2, 8}), fromOne({3, 3, 3, 3}), 1, 4, 2.326);
        // All six pairs share a date, so every slope is 0.
        QCOMPARE(same.slope, 0.0);
        QCOMPARE(same.lower, 0.0);
        QCOMPARE(same.upper, 0.0);
        // The Mann-Kendall mode gives S = 0, since no pair adds a term.
        QCOMPARE(
            SenSlopeMannKendall(fromOne({1, 5, 2, 8}), fromOne({3, 3, 3, 3}), 1, 4, -1).slope, 0.0);

        // One tie run of 3 among 5 values: T = 66, variance (15 x 20 - 66)/18 = 13.
        const TrendResult ties
            = SenSlopeMannKendall(fromOne({1, 2, 2, 2, 3}), fromOne({1, 2, 3, 4, 5}), 1, 5, 1.645);
        QCOMPARE(ties.variance, 13.0);

        // Critical 0: both ranks N/2, both limits the interpolated middle slope.
        const auto x = fromOne({4, 1, 7, 3, 9});
        const auto t = fromOne({1, 2, 3, 4, 5});
        const TrendResult zero = SenSlopeMannKendall(x, t, 1, 5, 0.0);
        // 5 points give 10 slopes. C is 0, so both ranks are 10/2.
        QCOMPARE(zero.rankLow, 5.0);
        QCOMPARE(zero.rankHigh, 5.0);
        QCOMPARE(zero.lower, zero.upper);
        QCOMPARE(zero.lower, referenceTrend(x, t, 1, 5, 0.0).lower);

        // Two reports on one date: slope 0 between them and no term of S.
        const TrendResult dup
            = SenSlopeMannKendall(fromOne({1, 2, 9, 3}), fromOne({1, 2, 2, 3}), 1, 4, -1);
        QCOMPARE(dup.slope, 3.0); // pairs (1,2) (1,9) (1,3) (2,3) (9,3) without (2,9): 4 - 1
    }

    void mannKendallZ()
    {
        // 10 points: Z stays 0; 11 points: Z = (S - 1)/sqrt(variance).
        std::vector<double> x {0};
        std::vector<double> t {0};
        for (int i = 1; i <= 11; ++i) {
            // Multiples of 3 are negated (-3, -6, -9); the rest rise, so S is positive.
            x.push_back(i % 3 == 0 ? -i : i);
            t.push_back(i);
        }
        const TrendResult ten = SenSlopeMannKendall(x, t, 1, 10, -2.326);
        QCOMPARE(ten.lower, 0.0);
        QCOMPARE(ten.upper, 0.0);
        const TrendResult eleven = SenSlopeMannKendall(x, t, 1, 11, -2.326);
        const TrendResult reference = referenceTrend(x, t, 1, 11, -2.326);
        QCOMPARE(eleven.slope, reference.slope);
        QVERIFY(eleven.slope > 0);
        // No value repeats, so there is no tie term: 11*10*27/18 = 165.
        QCOMPARE(eleven.variance, 11.0 * 10 * 27 / 18);
        QCOMPARE(eleven.lower, (eleven.slope - 1) / std::sqrt(eleven.variance));
        QCOMPARE(eleven.upper, NormalCdf(eleven.lower));
    }

    void trendUsesLast200Points()
    {
        std::vector<double> x {0};
        std::vector<double> t {0};
        for (int i = 1; i <= 250; ++i) {
            // The first 50 values fall steeply from 999, and the last 200 oscillate. Results that
            // match the window from 51 show that the first 50 are dropped.
            x.push_back(i <= 50 ? 1000.0 - i : std::sin(i) * 10);
            t.push_back(2000 + i / 12.0);
        }
        const TrendResult all = SenSlopeMannKendall(x, t, 1, 250, 1.645);
        const TrendResult last = SenSlopeMannKendall(x, t, 51, 250, 1.645);
        QCOMPARE(all.slope, last.slope);
        QCOMPARE(all.lower, last.lower);
        QCOMPARE(all.upper, last.upper);
        // The expected variance has no tie term, since the 200 oscillating values are expected to
        // be distinct.
        QCOMPARE(all.variance, 200.0 * 199 * 405 / 18);
    }

    // Selection of the order statistics gives exactly the numbers of a full sort.
    void selectionMatchesFullSort_data()
    {
        QTest::addColumn<int>("points");
        QTest::addColumn<double>("critical");
        QTest::addColumn<bool>("withTies");
        for (int points : {4, 5, 6, 11, 37, 120, 200, 230})
            for (double critical : {0.0, 1.645, 2.326, -1.645})
                for (bool ties : {false, true})
                    QTest::addRow(
                        "%d points, critical %g%s", points, critical, ties ? ", ties" : "")
                        << points << critical << ties;
    }
    void selectionMatchesFullSort()
    {
        QFETCH(int, points);
        QFETCH(double, critical);
        QFETCH(bool, withTies);
        // The seed depends only on the row, so each row's data are the same on every run.
        QRandomGenerator random(quint32(points * 7 + (withTies ? 1 : 0)));
        std::vector<double> x {0};
        std::vector<double> t {0};
        for (int i = 1; i <= points; ++i) {
            // Tied rows draw integers from 0 to 4. Integer division i/2 puts consecutive points on
            // one date (i = 2 and 3 both give 1), which adds zero slopes.
            x.push_back(withTies ? double(random.bounded(5)) : random.generateDouble() * 50);
            t.push_back(2000 + (withTies ? i / 2 : i) / 12.0);
        }
        const TrendResult got = SenSlopeMannKendall(x, t, 1, points, critical);
        const TrendResult want = referenceTrend(x, t, 1, points, critical);
        QCOMPARE(got.slope, want.slope);
        QCOMPARE(got.lower, want.lower);
        QCOMPARE(got.upper, want.upper);
        QCOMPARE(got.variance, want.variance);
        QCOMPARE(got.rankLow, want.rankLow);
        QCOMPARE(got.rankHigh, want.rankHigh);
    }

    void normalCdf_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("expected");
        QTest::newRow("0") << 0.0 << 0.5;
        QTest::newRow("1.96") << 1.96 << 0.9750021;
        // -1.96 is expected to give the same value as 1.96.
        QTest::newRow("-1.96 is |x|") << -1.96 << 0.9750021;
        QTest::newRow("2.326") << 2.326 << 0.9899913;
        QTest::newRow("far tail") << 40.0 << 1.0;
    }
    void normalCdf()
    {
        QFETCH(double, x);
        QFETCH(double, expected);
        // The result must agree within 1e-6; the message shows the value to 10 digits.
        QVERIFY2(std::fabs(NormalCdf(x) - expected) < 1e-6,
            qPrintable(QString::number(NormalCdf(x), 'g', 10)));
    }

    void upperQuantile_data()
    {
        QTest::addColumn<double>("p");
        QTest::addColumn<double>("expected");
        QTest::newRow("0.05") << 0.05 << 1.6493;
        QTest::newRow("0.5") << 0.5 << 0.0;
        QTest::newRow("0.95") << 0.95 << -1.6493;
        // p = 0 and p = 1 are expected to give 0, not an infinity or NaN.
        QTest::newRow("0 has no logarithm") << 0.0 << 0.0;
        QTest::newRow("1 has no logarithm") << 1.0 << 0.0;
    }
    void upperQuantile()
    {
        QFETCH(double, p);
        QFETCH(double, expected);
        const double z = UpperNormalQuantile(p);
        // Finiteness is checked first, so a NaN fails here instead of in the tolerance test.
        QVERIFY(std::isfinite(z));
        QVERIFY2(std::fabs(z - expected) < 5e-5, qPrintable(QString::number(z, 'g', 10)));
    }

    void poissonLimit_data()
    {
        QTest::addColumn<double>("backgroundAes");
        QTest::addColumn<double>("ratio");
        QTest::addColumn<double>("expected");
        // q S + q z²/2 + z q sqrt(S (1 + 1/q) + z²/4), z = 1.645
        QTest::newRow("worked example") << 10.0 << 0.5 << 10.232036;
        // With S = 0 and q = 1, z²/2 + z*sqrt(z²/4) equals z².
        QTest::newRow("no background AEs, equal exposure") << 0.0 << 1.0 << 1.645 * 1.645;
        // S(1 + 1/q) = -100, so the radicand is negative and taken as 0. That leaves qS + qz²/2.
        QTest::newRow("negative AEs: radicand taken as 0")
            << -50.0 << 1.0 << -50.0 + 1.645 * 1.645 / 2;
    }
    void poissonLimit()
    {
        QFETCH(double, backgroundAes);
        QFETCH(double, ratio);
        QFETCH(double, expected);
        QVERIFY(std::fabs(PoissonUpperLimit(backgroundAes, ratio, 1.645) - expected) < 1e-6);
    }
};

// Supplies main with a QCoreApplication; the moc include follows because the Q_OBJECT class lives
// in this .cpp.
QTEST_GUILESS_MAIN(tst_NumericRoutines)
#include "tst_NumericRoutines.moc"
