// MathUtils: the larger and smaller of two values, the decimal exponent and
// mantissa of a number and rounding to significant digits.
#pragma once

#include <QVariant>

#include <optional>

namespace MathUtils {

// b when b > a, else a, where values of mixed kinds compare as follows. Any comparison
// with Null (an invalid QVariant) is false, so MaxOf(Null, 5) is Null and
// MaxOf(5, Null) is 5. Numbers compare by value, texts as texts; a number
// against a text that reads as a number compares by value, against any other
// text it is false.
[[nodiscard]] QVariant MaxOf(const QVariant& a, const QVariant& b);
// b when b < a under the same comparison, else a.
[[nodiscard]] QVariant MinOf(const QVariant& a, const QVariant& b);
// That comparison: -1, 0 or 1 for a < b, a == b, a > b; nothing when the two
// cannot be compared (Null, or a text that is no number against a number).
[[nodiscard]] std::optional<int> CompareValues(const QVariant& a, const QVariant& b);

// The exponent of x in the form "0.0000000000E-00" (ten decimals, rounded
// first: 9.99999999999 has exponent 1); 0 for 0 and for non-finite x.
[[nodiscard]] int GetExponent(double x);
// The mantissa of x in that form, held in single precision; keeps the sign.
[[nodiscard]] float GetMantissa(double x);
// x rounded to the given number of significant digits via its single-precision
// mantissa (so about seven digits survive), a half to the even neighbour. The
// result is the double nearest the rounded decimal, so that its shortest text
// is that decimal: 2019.1259, with no binary noise after it.
[[nodiscard]] double RoundToSignificant(double x, int digits);

} // namespace MathUtils
