// bench_SenSlope: the intra engine's trend routine on series like those of bench_EndToEnd's
// study (monthly dates, several reports a month for a busy pair, rates of counts that are
// mostly 0 to 2 and sometimes up to 39 over 100 to 4999 at risk), beside its plain form
// over all pairs on the same series in the same run. Each series length from 8 to 200
// is shown, then the mix of a run.
//
// Usage: bench_SenSlope [rounds]  (default 5; the best round is shown)
#include "BenchTiming.h"
#include "engines/common/NumericRoutines.h"

#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

std::uint64_t Mix(std::uint64_t x)
{
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdULL;
    x ^= x >> 33;
    x *= 0xc4ceb9fe1a85ec53ULL;
    return x ^ (x >> 33);
}

struct Series {
    std::vector<double> x {0.0}; // from 1, as the trend routine takes them
    std::vector<double> t {0.0};
};

// `points` reports of one pair over ten years of monthly dates, `perMonth` a month.
Series MakeSeries(int points, int perMonth, std::uint64_t seed, bool trend)
{
    Series s;
    for (int i = 0; i < points; ++i) {
        const std::uint64_t g = Mix(seed * 1000003 + std::uint64_t(i));
        int count = int((g >> 16) % 7 == 0 ? (g >> 20) % 40 : (g >> 20) % 3);
        if (trend)
            count += i / 40;
        const int atRisk = int(100 + (g >> 28) % 4900);
        const int month = (120 - (points + perMonth - 1) / perMonth) + i / perMonth;
        s.x.push_back((1.0 / double(atRisk)) * count * 1000.0);
        s.t.push_back(NumericRoutines::DateToDecimalYear(2010 + month / 12, month % 12 + 1, 15));
    }
    return s;
}

// Keeps the results alive, so the timed calls are not optimised away.
void Keep(double value)
{
    static volatile double kept;
    kept = value;
    (void)kept;
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = BenchTiming::CountArgument(argc, argv, 5);
    const double critical = 1.645;
    std::printf("Sen's slope with 95%% limits, %d rounds (best shown)\n", rounds);
    std::vector<Series> mix;
    for (int points : {8, 16, 32, 64, 100, 150, 200}) {
        std::vector<Series> set;
        for (int perMonth : {1, 3, 10})
            for (bool trend : {false, true})
                for (std::uint64_t seed = 1; seed <= 40; ++seed)
                    set.push_back(
                        MakeSeries(points, perMonth, seed * 31 + std::uint64_t(points), trend));
        mix.insert(mix.end(), set.begin(), set.end());
        double sink = 0;
        const BenchTiming::Time fast = BenchTiming::Best(rounds, [&] {
            for (const Series& s : set)
                sink += NumericRoutines::SenSlopeMannKendall(s.x, s.t, 1, points, critical).lower;
        });
        const BenchTiming::Time plain = BenchTiming::Best(rounds, [&] {
            for (const Series& s : set)
                sink -= NumericRoutines::SenSlopeMannKendallAllPairs(s.x, s.t, 1, points, critical)
                            .lower;
        });
        Keep(sink);
        BenchTiming::PrintLine(QStringLiteral("%1 points x %2").arg(points).arg(set.size()), fast,
            QStringLiteral("all pairs"), plain, QString());
    }
    double sink = 0;
    const BenchTiming::Time fast = BenchTiming::Best(rounds, [&] {
        for (const Series& s : mix)
            sink += NumericRoutines::SenSlopeMannKendall(s.x, s.t, 1, int(s.x.size()) - 1, critical)
                        .lower;
    });
    const BenchTiming::Time plain = BenchTiming::Best(rounds, [&] {
        for (const Series& s : mix)
            sink -= NumericRoutines::SenSlopeMannKendallAllPairs(
                s.x, s.t, 1, int(s.x.size()) - 1, critical)
                        .lower;
    });
    BenchTiming::PrintLine(QStringLiteral("all %1 series").arg(mix.size()), fast,
        QStringLiteral("all pairs"), plain, QString());

    Keep(sink);
    return 0;
}
