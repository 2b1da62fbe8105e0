// AxisScaling: the value axis of a result graph, linear or logarithmic. Plain
// functions without state: a "nice" linear axis for a data range and its tick
// labels, the decades and labels of a logarithmic axis, new value labels when
// the data do not fill the axis, and the normalised vertical position (0 at the
// bottom of the value axis, 1 at its top) of a value or a logarithmic tick.
//
// Positions are single precision, as the drawing code expects; the values an
// axis is labelled with are double, as the rates are held, so that a label
// shows the round number it stands for at every size (5e22, not the float
// 4.99999989e22 next to it). Labels the program builds are read back as
// numbers (label 0 is the top value), so they are always written with "."
// whatever the user's locale.
// Nice mantissas form the ladder 1, 1.2, 1.5, 2, 2.5, 3, 4, 5, 6, 8, 10.
#pragma once

#include <QList>
#include <QString>

#include <type_traits>
#include <utility>

struct GraphRecord;

namespace plotbase {

// The smallest ladder value at or above m (1 for m <= 1), m compared in its own
// precision: a float mantissa (as the result graphs keep them) against the
// steps in single precision (1.2f), a double one (the time-series axes, which
// scale in double) against the exact decimals, so that 2.0000001 takes 2.5 and
// an axis never ends below the count that asked for it. The value is the exact
// decimal (1.2, not the float nearest it); callers that scale in single
// precision round it. The graph axes here and the time-series axes share this
// one ladder.
template <typename Real> [[nodiscard]] double LadderStep(Real m)
{
    static_assert(std::is_floating_point_v<Real>);
    constexpr std::pair<Real, double> kSteps[]
        = {{Real(8), 10}, {Real(6), 8}, {Real(5), 6}, {Real(4), 5}, {Real(3), 4}, {Real(2.5), 3},
            {Real(2), 2.5}, {Real(1.5), 2}, {Real(1.2), 1.5}, {Real(1), 1.2}};
    for (const auto& [above, step] : kSteps)
        if (m > above)
            return step;
    return 1;
}
// 10^e x LadderStep(|m|) with the sign of x, m and e being the decimal
// mantissa and exponent of x; 1 for 0.
[[nodiscard]] double NiceNumber(double x);
// Divisions of an axis spanning a ladder mantissa: 10, 8, 6, 5->10, 4->8,
// 3->6, 2.5->10, 2->10, 1.5->5, 1.2->6, anything else 10.
[[nodiscard]] int TickDivisions(double m);
// Widens [min, max] to [lo, hi] spanning one nice number divided into n equal
// parts, lo a multiple of the division at or below min. Each failed try moves
// the caller's min down to the start it tried (so min may change). max below
// min gives a descending axis. Nothing is written when the division is 0.
void NiceLinearAxis(double& min, double max, double& lo, double& hi, int& n);
// The n + 1 tick labels of a linear axis, hi first; decimals by the span.
void MakeLinearTickLabels(double lo, double hi, int n, QList<QString>& labels);
// Stores the logarithmic axis of a record: TopValue, LogTop, LowDecade,
// HighDecade (at least one decade apart) and ZeroPresent. low and high are
// fractions of top; high 0 gives the decade of top alone.
void SetLogAxisRange(GraphRecord& record, double top, double low, double high, bool zeroPresent);
// Position of logarithmic tick k (0 at the top, 9 ticks a decade); 0 when not log.
[[nodiscard]] float LogTickPosition(bool isLog, int k, int low, int high, bool zeroPresent);
// Replaces the labels by those of the logarithmic ticks (decades labelled; a
// one-decade axis also labels 5 and 2 of its upper decade). Nothing when not log.
void MakeLogAxisLabels(bool isLog, int& count, QList<QString>& labels, int low, int high);
// Position of a value given as a fraction of the top value.
[[nodiscard]] float ValuePosition(bool zeroPresent, float logTop, int low, int high, bool isLog,
    float dispMin, float dispMax, float top, int divisions, float value, float multiplier);
// When the data reach only part of the axis (scale <= 0.5) or beyond it
// (scale >= 1), replaces the labels by 11 labels from a rounded top (1, 2 or 5
// times a power of ten) down to 0.
void RescaleValueLabels(int& count, QList<QString>& labels, float scale);

} // namespace plotbase
