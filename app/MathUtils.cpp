// MathUtils: variant minimum and maximum, exponent and mantissa, significant
// digits, and the program's one running least-squares line.
#include "app/MathUtils.h"

#include "app/StringUtils.h"

#include <QDateTime>

#include <cmath>
#include <optional>

namespace {

// A value's number for comparison: numbers, Booleans (True = -1), dates (as a
// day count) and texts that read as numbers.
[[nodiscard]] std::optional<double> numberOf(const QVariant& v)
{
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? -1.0 : 0.0;
    if (StringUtils::IsNumberType(v))
        return v.toDouble();
    if (v.typeId() == QMetaType::QDate)
        return double(v.toDate().toJulianDay());
    if (v.typeId() == QMetaType::QDateTime) {
        const QDateTime dt = v.toDateTime();
        return double(dt.date().toJulianDay()) + dt.time().msecsSinceStartOfDay() / 86400000.0;
    }
    if (v.typeId() == QMetaType::QString && StringUtils::IsNumeric(v.toString()))
        return StringUtils::ToDouble(v.toString());
    return std::nullopt;
}

// -1, 0 or 1 for a < b, a == b, a > b; nullopt when the two cannot be compared
// (either is Null, or a text that is no number meets a number).
[[nodiscard]] std::optional<int> compareValues(const QVariant& a, const QVariant& b)
{
    if (!a.isValid() || a.isNull() || !b.isValid() || b.isNull())
        return std::nullopt;
    if (a.typeId() == QMetaType::QString && b.typeId() == QMetaType::QString) {
        const int c = a.toString().compare(b.toString());
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    const auto x = numberOf(a);
    const auto y = numberOf(b);
    if (!x || !y)
        return std::nullopt;
    return *x < *y ? -1 : (*x > *y ? 1 : 0);
}

// The two parts of x written as "0.0000000000E-00".
[[nodiscard]] bool scientificParts(double x, QString& mantissa, QString& exponent)
{
    const QString s = StringUtils::Format(x, QStringLiteral("0.0000000000E-00"));
    const qsizetype p = s.indexOf(QLatin1Char('E'));
    if (p <= 0 || p >= s.size() - 1)
        return false;
    mantissa = s.left(p);
    exponent = s.mid(p + 1);
    return true;
}

} // namespace

namespace MathUtils {

std::optional<int> CompareValues(const QVariant& a, const QVariant& b)
{
    return compareValues(a, b);
}

QVariant MaxOf(const QVariant& a, const QVariant& b)
{
    const auto c = compareValues(b, a);
    return (c && *c > 0) ? b : a;
}

QVariant MinOf(const QVariant& a, const QVariant& b)
{
    const auto c = compareValues(b, a);
    return (c && *c < 0) ? b : a;
}

int GetExponent(double x)
{
    QString mantissa, exponent;
    if (!scientificParts(x, mantissa, exponent))
        return 0;
    return StringUtils::CInt(StringUtils::ToDouble(exponent));
}

float GetMantissa(double x)
{
    QString mantissa, exponent;
    if (!scientificParts(x, mantissa, exponent))
        return 0.0f;
    return float(StringUtils::ToDouble(mantissa));
}

double RoundToSignificant(double x, int digits)
{
    const int e = GetExponent(x);
    double m = double(GetMantissa(x));
    // The kept digits as a whole number, scaled by one exact power of ten:
    // one multiplication or division rounds once, to the double nearest the
    // rounded decimal, whose shortest text is that decimal (2019.1259). Scaling
    // the rounded mantissa instead rounds twice (2019.1259000000002).
    const int decimals = digits - 1;
    constexpr int exactPowers = 22; // 10^22 is the largest power of ten a double holds
    constexpr double exactWhole = 9007199254740992.0; // 2^53
    if (decimals >= 0 && decimals <= exactPowers) {
        const double whole = StringUtils::RoundHalfEven(m * std::pow(10.0, decimals));
        const int shift = e - decimals;
        if (std::abs(whole) < exactWhole && std::abs(shift) <= exactPowers)
            return shift >= 0 ? whole * std::pow(10.0, shift) : whole / std::pow(10.0, -shift);
    }
    m = StringUtils::RoundHalfEven(m, digits - 1);
    return std::pow(10.0, e) * m;
}

} // namespace MathUtils
