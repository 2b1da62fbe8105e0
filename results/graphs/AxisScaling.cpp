// AxisScaling: nice linear axes, logarithmic axes and value positions.
#include "results/graphs/AxisScaling.h"

#include "app/MathUtils.h"
#include "app/StringUtils.h"
#include "results/graphs/GraphRecord.h"

#include <cmath>

namespace plotbase {

double NiceNumber(double x)
{
    // The mantissa is kept as a float, so the float LadderStep is used and compares it with the
    // single-precision steps. For example, 0.0137 gives m 1.37 and e -2; 1.37 lies above 1.2, so
    // the step is 1.5 and the result is 0.015.
    const float m = MathUtils::GetMantissa(x);
    const int e = MathUtils::GetExponent(x);
    const double sign = m < 0 ? -1.0 : 1.0;
    // Negative powers by division, so that 0.012 is the double of the literal 0.012.
    const double step = LadderStep(std::fabs(m));
    return sign * (e < 0 ? step / std::pow(10.0, -e) : step * std::pow(10.0, e));
}

int TickDivisions(double m)
{
    // The mantissa is compared in single precision, so a double near 1.2 still matches 1.2f.
    const float f = float(m);
    if (f == 10.0f || f == 5.0f || f == 2.5f || f == 2.0f)
        return 10;
    if (f == 8.0f || f == 4.0f)
        return 8;
    if (f == 6.0f || f == 3.0f || f == 1.2f)
        return 6;
    if (f == 1.5f)
        return 5;
    return 10;
}

void NiceLinearAxis(double& min, double max, double& lo, double& hi, int& n)
{
    // Each pass either fits or lowers min to a start it tried, so the span
    // grows; a finite range ends after a few passes. The bound only guards
    // against non-finite input.
    for (int pass = 0; pass < 1000; ++pass) {
        const double span = max - min;
        const double nice = NiceNumber(span);
        const int divisions = TickDivisions(std::fabs(MathUtils::GetMantissa(nice)));
        const double minor = nice / divisions;
        // Returning here leaves lo, hi and n as the caller had them.
        if (minor == 0 || !std::isfinite(minor))
            return;
        // The start is snapped down to a multiple of the division. For example, min 3 and max 17
        // give span 14, nice 15, 5 divisions and minor 3, so start is 3 and end is 18; 17 fits,
        // giving lo 3, hi 18 and n 5.
        const double start = std::floor(min / minor) * minor;
        const double end = start + divisions * minor;
        const double top = MathUtils::RoundToSignificant(max, 6);
        // A negative division means a descending axis, so the test flips. The 1E-16 nudge and the
        // rounding to 6 significant digits let an end that equals max apart from rounding error
        // count as a fit.
        const bool fits = minor > 0 ? top <= MathUtils::RoundToSignificant(end + 1E-16, 6)
                                    : top >= MathUtils::RoundToSignificant(end - 1E-16, 6);
        if (fits) {
            lo = start;
            hi = end;
            n = divisions;
            return;
        }
        min = start;
    }
}

void MakeLinearTickLabels(double lo, double hi, int n, QList<QString>& labels)
{
    const double span = hi - lo;
    const double size = std::fabs(span);
    const QString pattern = size < 0.001 ? QStringLiteral("0.00000")
        : size < 0.1                     ? QStringLiteral("0.0000")
        : size < 1                       ? QStringLiteral("0.000")
        : size < 10                      ? QStringLiteral("0.00")
        : size < 1000                    ? QStringLiteral("0.0")
                                         : QStringLiteral("0");
    // The list only grows; entries past n keep their old text.
    if (labels.size() < n + 1)
        labels.resize(n + 1);
    // Label 0 is written from hi itself, and label n works out to lo.
    for (int i = 0; i <= n; ++i)
        labels[i] = StringUtils::Format(i == 0 ? hi : lo + (n - i) * span / n, pattern);
}

void SetLogAxisRange(GraphRecord& record, double top, double low, double high, bool zeroPresent)
{
    record.TopValue = top;
    record.LogTop = std::log10(top);
    if (high == 0) {
        record.LowDecade = MathUtils::GetExponent(top);
        record.HighDecade = record.LowDecade + 1;
    } else {
        // In this case l and h are the decades of the lowest and highest values. For top 1, low
        // 0.01 and high 3, l is -2 and h is 0; the mantissa 3 is above 1, so h becomes 1.
        int l = MathUtils::GetExponent(top * low);
        int h = MathUtils::GetExponent(top * high);
        if (MathUtils::GetMantissa(float(top * high)) > 1)
            ++h;
        if (l == h)
            --l;
        record.LowDecade = l;
        record.HighDecade = h;
    }
    record.ZeroPresent = zeroPresent;
}

float LogTickPosition(bool isLog, int k, int low, int high, bool zeroPresent)
{
    if (!isLog)
        return 0;
    // Ticks are counted from the top. With low 0 and high 1, tick 0 is digit 1 at exponent 1
    // (position 1), tick 1 is digit 9 at exponent 0 (position 0.954), and tick 9 is digit 1 at
    // exponent 0 (position 0).
    const int digit = ((high - low) * 9 - k) % 9 + 1;
    const int exponent = high - int(std::floor((k - 1) / 9.0)) - 1;
    float position = float((std::log10(double(digit)) + exponent - low) / double(high - low));
    if (zeroPresent)
        position += 0.04f;
    return position;
}

namespace {

[[nodiscard]] QString logPattern(double p)
{
    return p >= 100 ? QStringLiteral("0.")
        : p >= 10   ? QStringLiteral("0.0")
        : p >= 1    ? QStringLiteral("0.00")
        : p >= 0.1  ? QStringLiteral("0.000")
                    : QStringLiteral("0.0000");
}

} // namespace

void MakeLogAxisLabels(bool isLog, int& count, QList<QString>& labels, int low, int high)
{
    if (!isLog)
        return;
    // Only every ninth label, one per decade, gets text; the rest stay empty. On a one-decade
    // axis, ticks 5 and 8 are digits 5 and 2.
    count = (high - low) * 9 + 1;
    labels = QList<QString>(count);
    for (int i = 0; i <= high - low; ++i) {
        const double p = std::pow(10.0, high - i);
        const QString pattern = logPattern(p);
        labels[9 * i] = StringUtils::Format(p, pattern);
        if (high - low == 1 && i == 0) {
            const double below = std::pow(10.0, high - i - 1);
            labels[9 * i + 5] = StringUtils::Format(5 * below, pattern);
            labels[9 * i + 8] = StringUtils::Format(2 * below, pattern);
        }
    }
}

float ValuePosition(bool zeroPresent, float logTop, int low, int high, bool isLog, float dispMin,
    float dispMax, float top, int divisions, float value, float multiplier)
{
    if (isLog && value > 0) {
        // Since value is a fraction of top, adding logTop gives the logarithm of the actual value.
        // For top 100, low 0, high 2 and value 0.1, the position is 0.5. A value of 0 or below on
        // a log axis drops to the linear branches.
        float position
            = float((std::log10(double(multiplier) * value) + logTop - low) / double(high - low));
        if (zeroPresent)
            position += 0.04f;
        return position;
    }
    if (divisions != 0) {
        const float d = dispMax - dispMin;
        return d == 0 ? 0.0f : (top * value * multiplier - dispMin) / d;
    }
    return multiplier * value;
}

void RescaleValueLabels(int& count, QList<QString>& labels, float scale)
{
    // Both 0.5 and 1 themselves rescale.
    if (scale <= 0 || (scale > 0.5f && scale < 1))
        return;
    const double v = labels.isEmpty() ? 0.0 : StringUtils::ToDouble(StringUtils::Trim(labels[0]));
    const double t = v * scale;
    const int e = MathUtils::GetExponent(t);
    const float m = MathUtils::GetMantissa(t);
    // The top is rounded up to 1, 2, 5 or 10 of its decade. For top label 10 and scale 0.3, t is
    // 3, so newTop is 5 and the labels run 5.00, 4.50 … 0.00.
    const double r = m <= 1 ? 1.0 : m <= 2 ? 2.0 : m <= 5 ? 5.0 : 10.0;
    const double newTop = e < 0 ? r / std::pow(10.0, -e) : r * std::pow(10.0, e);
    // An unchanged top keeps the existing labels and count.
    if (newTop == v)
        return;
    const QString pattern = newTop > 20 ? QStringLiteral("0.")
        : newTop > 5                    ? QStringLiteral("0.0")
        : newTop > 0.5                  ? QStringLiteral("0.00")
                                        : QStringLiteral("0.0000");
    count = 11;
    labels = QList<QString>(11);
    for (int i = 0; i <= 10; ++i)
        labels[i] = StringUtils::Format((10 - i) * newTop / 10, pattern);
}

} // namespace plotbase
