// FixedColumns: fixed-column record notation, number formatting and parsing.
#include "engines/common/FixedColumns.h"

#include <bit>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace FixedColumns {

namespace {

[[nodiscard]] bool isContinuationByte(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Byte length of the first `count` characters of `text` (or all of it).
[[nodiscard]] std::size_t bytesOfCharacters(std::string_view text, std::size_t count)
{
    std::size_t i = 0;
    while (i < text.size() && count > 0) {
        ++i;
        while (i < text.size() && isContinuationByte(text[i]))
            ++i;
        --count;
    }
    return i;
}

// ---- notation parser -------------------------------------------------------------------------

class NotationParser {
public:
    explicit NotationParser(std::string_view text) : m_text(text) { }

    std::vector<Item> parseLayout()
    {
        skipBlanks();
        expect('(');
        std::vector<Item> items = parseList();
        expect(')');
        skipBlanks();
        if (m_pos != m_text.size())
            fail("text after the closing parenthesis");
        return items;
    }

private:
    std::vector<Item> parseList()
    {
        std::vector<Item> items;
        for (;;) {
            skipBlanks();
            if (peek() == ')')
                return items; // empty list or trailing comma
            parseItem(items);
            skipBlanks();
            if (peek() == ',') {
                ++m_pos;
                continue;
            }
            return items;
        }
    }

    void parseItem(std::vector<Item>& out)
    {
        int repeat = 1;
        bool hasNumber = false;
        if (std::isdigit(static_cast<unsigned char>(peek()))) {
            repeat = number();
            hasNumber = true;
        }
        skipBlanks();
        const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(peek())));
        if (c == '(') {
            ++m_pos;
            std::vector<Item> group = parseList();
            expect(')');
            for (int r = 0; r < repeat; ++r)
                out.insert(out.end(), group.begin(), group.end());
            return;
        }
        if (c == '\'') {
            if (hasNumber)
                fail("a repeat count before quoted text");
            out.push_back(Item {ItemKind::Literal, 0, 0, quoted()});
            out.back().width = int(characterCount(out.back().literal));
            return;
        }
        ++m_pos;
        Item item {ItemKind::Text, 0, 0, {}};
        switch (c) {
        case 'X':
            if (!hasNumber)
                repeat = 1;
            out.push_back(Item {ItemKind::Skip, repeat, 0, {}});
            return;
        case 'A':
            item.kind = ItemKind::Text;
            item.width = number();
            break;
        case 'I':
            item.kind = ItemKind::Integer;
            item.width = number();
            if (peek() == '.') { // Iw.m: at least m digits, zero-filled on output
                ++m_pos;
                item.decimals = number();
            }
            break;
        case 'F':
            item.kind = ItemKind::Real;
            item.width = number();
            expect('.');
            item.decimals = number();
            break;
        default:
            fail("an unknown item");
        }
        if (item.width <= 0)
            fail("a field without width");
        for (int r = 0; r < repeat; ++r)
            out.push_back(item);
    }

    std::string quoted()
    {
        expect('\'');
        std::string text;
        for (;;) {
            if (m_pos >= m_text.size())
                fail("unterminated quoted text");
            const char c = m_text[m_pos++];
            if (c == '\'') {
                if (peek() == '\'') { // '' stands for one apostrophe
                    text += '\'';
                    ++m_pos;
                    continue;
                }
                return text;
            }
            text += c;
        }
    }

    int number()
    {
        if (!std::isdigit(static_cast<unsigned char>(peek())))
            fail("a number expected");
        int value = 0;
        while (std::isdigit(static_cast<unsigned char>(peek()))) {
            value = value * 10 + (m_text[m_pos++] - '0');
            if (value > 1000000)
                fail("a number too large");
        }
        return value;
    }

    char peek() const { return m_pos < m_text.size() ? m_text[m_pos] : '\0'; }
    void skipBlanks()
    {
        while (peek() == ' ')
            ++m_pos;
    }
    void expect(char c)
    {
        skipBlanks();
        if (peek() != c)
            fail(std::string("'") + c + "' expected");
        ++m_pos;
    }
    [[noreturn]] void fail(const std::string& what) const
    {
        throw std::invalid_argument("record layout \"" + std::string(m_text) + "\": " + what
            + " at position " + std::to_string(m_pos + 1));
    }

    std::string_view m_text;
    std::size_t m_pos = 0;
};

// Removes every blank (numeric fields ignore blanks wherever they stand).
[[nodiscard]] std::string_view withoutBlanks(std::string_view field, std::string& scratch)
{
    if (field.find(' ') == std::string_view::npos)
        return field;
    scratch.clear();
    for (char c : field)
        if (c != ' ')
            scratch += c;
    return scratch;
}

[[noreturn]] void badNumber(std::string_view field, const char* what)
{
    throw RecordError(std::string("\"") + std::string(field) + "\" is not " + what);
}

void appendAsterisks(std::string& out, int width)
{
    out.append(std::size_t(width), '*');
}

void appendRightAligned(
    std::string& out, std::string_view text, int width, Overflow overflow = Overflow::Asterisks)
{
    if (int(text.size()) > width && overflow == Overflow::Widen) {
        out.append(text);
        return;
    }
    if (int(text.size()) > width) {
        appendAsterisks(out, width);
        return;
    }
    out.append(std::size_t(width) - text.size(), ' ');
    out.append(text);
}

// True when |value| × 10^decimals lies exactly halfway between two integers. The value is
// M × 2^E with M odd; times 10^d it is M × 5^d × 2^(E + d), a half-integer exactly when
// E + d = -1.
[[nodiscard]] bool isExactTie(double value, int decimals)
{
    const auto bits = std::bit_cast<std::uint64_t>(value);
    const int biased = int((bits >> 52) & 0x7FF);
    std::uint64_t mantissa = bits & ((std::uint64_t(1) << 52) - 1);
    if (biased == 0 && mantissa == 0)
        return false;                            // zero
    int e = biased == 0 ? -1074 : biased - 1075; // value = mantissa x 2^e
    if (biased != 0)
        mantissa |= std::uint64_t(1) << 52;
    const int zeros = std::countr_zero(mantissa);
    return e + zeros + decimals == -1;
}

// Adds one unit in the last place to a decimal digit string such as "2010.007812".
void incrementLastDigit(std::string& digits)
{
    for (std::size_t i = digits.size(); i-- > 0;) {
        if (digits[i] == '.')
            continue;
        if (digits[i] != '9') {
            ++digits[i];
            return;
        }
        digits[i] = '0';
    }
    digits.insert(digits.begin(), '1');
}

// |value| in fixed notation with `decimals` decimals, rounded half away from zero, into
// `buffer`; returns the length. The buffer holds any finite double at up to 60 decimals.
constexpr int kMostDecimals = 60;
constexpr std::size_t kFixedBufferSize = 330 + kMostDecimals + 2;

[[nodiscard]] std::size_t fixedMagnitude(double magnitude, int decimals, char* buffer)
{
    char* const last = buffer + kFixedBufferSize;
    if (isExactTie(magnitude, decimals)) {
        // The exact expansion has decimals + 1 digits after the point and ends in 5.
        const auto r
            = std::to_chars(buffer, last, magnitude, std::chars_format::fixed, decimals + 1);
        std::string digits(buffer, r.ptr);
        digits.pop_back();
        if (decimals == 0)
            digits.pop_back(); // the point before the dropped digit
        incrementLastDigit(digits);
        std::memcpy(buffer, digits.data(), digits.size());
        return digits.size();
    }
    const auto r = std::to_chars(buffer, last, magnitude, std::chars_format::fixed, decimals);
    return std::size_t(r.ptr - buffer);
}

// The common case done in integers, exactly: |value| = M x 2^e, so |value| x 10^d =
// (M x 10^d) x 2^e; its integer part and the remainder against one half decide the
// rounding. Sets `units` to round(|value| x 10^d); false when the value or the result is out
// of this range (the general path then formats it).
[[nodiscard]] bool roundedUnits(double magnitude, int decimals, std::uint64_t& units)
{
    constexpr std::uint64_t kPowers[10]
        = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000};
    if (decimals > 9)
        return false;
    if (magnitude == 0.0) {
        units = 0;
        return true;
    }
    const auto bits = std::bit_cast<std::uint64_t>(magnitude);
    const int biased = int((bits >> 52) & 0x7FF);
    if (biased == 0)
        return false; // subnormals
    const std::uint64_t mantissa
        = (bits & ((std::uint64_t(1) << 52) - 1)) | (std::uint64_t(1) << 52);
    const int shift = 1075 - biased; // magnitude = mantissa / 2^shift
    if (shift < 0 || shift > 100)
        return false;
    __extension__ using u128 = unsigned __int128;
    const u128 scaled = u128(mantissa) * kPowers[decimals]; // below 2^84
    u128 rounded = shift >= 84 ? 0 : scaled >> shift;
    if (shift > 0) {
        const u128 remainder = shift >= 84 ? scaled : scaled - (rounded << shift);
        const u128 half = u128(1) << (shift - 1);
        if (remainder >= half)
            ++rounded; // half away from zero (on the magnitude)
    }
    if (rounded > u128(~std::uint64_t(0)))
        return false;
    units = static_cast<std::uint64_t>(rounded);
    return true;
}

constexpr char kDigitPairs[]
    = "00010203040506070809101112131415161718192021222324252627282930313233"
      "34353637383940414243444546474849505152535455565758596061626364656667"
      "6869707172737475767778798081828384858687888990919293949596979899";

// Writes the `count` last decimal digits of `value` (zeros in front) ending at `end`,
// two at a time; returns where they begin.
[[nodiscard]] char* putDigits(char* end, std::uint64_t value, int count)
{
    for (; count >= 2; count -= 2, value /= 100) {
        end -= 2;
        std::memcpy(end, kDigitPairs + 2 * (value % 100), 2);
    }
    if (count == 1)
        *--end = char('0' + value % 10);
    return end;
}

[[nodiscard]] int digitCount(std::uint64_t value)
{
    int count = 1;
    for (; value >= 10; value /= 10)
        ++count;
    return count;
}

// The Fw.d field of the usual case, written straight into place from the right: the
// fraction's d digits, the point, the whole part's digits, the sign, the blanks. `units` is
// round(|value| x 10^d). False when the field is wider than this path takes.
[[nodiscard]] bool writeUsualReal(
    char* field, bool negativeValue, std::uint64_t units, int width, int decimals)
{
    constexpr int kWidest = 64;
    if (width <= 0 || width > kWidest)
        return false;
    std::uint64_t whole = units;
    std::uint64_t fraction = 0;
    // Each power as a constant, so that the division is a multiplication.
    const auto split = [&]<std::uint64_t power>() {
        whole = units / power;
        fraction = units % power;
    };
    switch (decimals) {
    case 1:
        split.operator()<10>();
        break;
    case 2:
        split.operator()<100>();
        break;
    case 3:
        split.operator()<1000>();
        break;
    case 4:
        split.operator()<10000>();
        break;
    case 5:
        split.operator()<100000>();
        break;
    case 6:
        split.operator()<1000000>();
        break;
    case 7:
        split.operator()<10000000>();
        break;
    case 8:
        split.operator()<100000000>();
        break;
    case 9:
        split.operator()<1000000000>();
        break;
    default:
        break; // 0 decimals: all of it is the whole part
    }
    const bool negative = negativeValue && units != 0; // one that prints as zero has no sign
    // The text is "<whole>.<fraction>", or "<whole>." without decimals.
    int wholeDigits = digitCount(whole);
    int length = wholeDigits + 1 + decimals;
    // The leading zero of a value below 1 is optional and gives way first.
    if (length + (negative ? 1 : 0) > width && whole == 0) {
        wholeDigits = 0;
        --length;
    }
    const std::size_t size = std::size_t(width);
    if (length + (negative ? 1 : 0) > width) {
        std::memset(field, '*', size);
        return true;
    }
    char* p = putDigits(field + size, fraction, decimals);
    *--p = '.';
    if (wholeDigits > 0)
        p = putDigits(p, whole, wholeDigits);
    if (negative)
        *--p = '-';
    std::memset(field, ' ', std::size_t(p - field));
    return true;
}

} // namespace

// ---- helpers
// -------------------------------------------------------------------------------------

std::size_t characterCount(std::string_view text)
{
    std::size_t count = 0;
    for (const char c : text)
        count += isContinuationByte(c) ? 0 : 1; // without a branch, over many bytes at once
    return count;
}

std::string_view leadingCharacters(std::string_view text, std::size_t count)
{
    return text.substr(0, bytesOfCharacters(text, count));
}

// ---- layout
// ---------------------------------------------------------------------------------------

RecordLayout::RecordLayout(std::string_view notation)
{
    m_items = NotationParser(notation).parseLayout();
    for (const Item& item : m_items) {
        if (item.kind == ItemKind::Text || item.kind == ItemKind::Integer
            || item.kind == ItemKind::Real)
            ++m_valueCount;
        m_width += item.kind == ItemKind::Literal ? item.literal.size() : std::size_t(item.width);
    }
}

// ---- output
// ------------------------------------------------------------------------------------------

void appendText(std::string& out, std::string_view text, int width)
{
    // A text of no more bytes than the field has no more characters either: it fits whole.
    const std::string_view kept
        = text.size() <= std::size_t(width) ? text : leadingCharacters(text, std::size_t(width));
    out.append(kept);
    const std::size_t used = characterCount(kept);
    if (used < std::size_t(width))
        out.append(std::size_t(width) - used, ' ');
}

void appendInteger(
    std::string& out, long long value, int width, int minimumDigits, Overflow overflow)
{
    // Room for the zeros of Iw.m in front of the digits; m beyond the buffer overflows the
    // field anyway, as no field is that wide in any layout.
    char buffer[64];
    constexpr int kDigitsAt = 40;
    const auto r = std::to_chars(buffer + kDigitsAt, buffer + sizeof buffer, value);
    char* begin = buffer + kDigitsAt;
    const bool negative = value < 0;
    if (negative)
        ++begin; // the sign goes in front of the zeros
    int digits = int(r.ptr - begin);
    while (digits < minimumDigits && begin > buffer + 1) {
        *--begin = '0';
        ++digits;
    }
    if (negative)
        *--begin = '-';
    if (digits < minimumDigits) {
        appendAsterisks(out, width);
        return;
    }
    appendRightAligned(out, std::string_view(begin, std::size_t(r.ptr - begin)), width, overflow);
}

void writeReal(char* field, double value, int width, int decimals)
{
    const std::size_t fieldSize = std::size_t(std::max(width, 0));
    if (!std::isfinite(value) || decimals < 0 || decimals > kMostDecimals) {
        std::memset(field, '*', fieldSize);
        return;
    }
    std::uint64_t units = 0;
    if (roundedUnits(std::fabs(value), decimals, units)
        && writeUsualReal(field, std::signbit(value), units, width, decimals))
        return;
    char buffer[kFixedBufferSize + 2];
    char* const digits = buffer + 1; // room for a sign in front
    std::size_t length = fixedMagnitude(std::fabs(value), decimals, digits);
    const bool printsAsZero
        = std::string_view(digits, length).find_first_not_of("0.") == std::string_view::npos;
    if (decimals == 0)
        digits[length++] = '.';
    std::string_view text(digits, length);
    const bool negative = std::signbit(value) && !printsAsZero;
    // The leading zero of a value below 1 is optional and gives way first.
    if (int(length + (negative ? 1 : 0)) > width && text.starts_with("0."))
        text.remove_prefix(1);
    if (int(text.size() + (negative ? 1 : 0)) > width) {
        std::memset(field, '*', fieldSize);
        return;
    }
    // Blanks, then the sign and the digits at the end of the field.
    char* const digitsAt = field + fieldSize - text.size();
    std::memset(field, ' ', std::size_t(digitsAt - field));
    std::memcpy(digitsAt, text.data(), text.size());
    if (negative)
        digitsAt[-1] = '-';
}

namespace {

// Appends a finite `value` with `decimals` decimals, rounded to 15 significant digits and
// zeros after them, when its digits up to those decimals are 15 or more; false (nothing
// appended) when they are fewer. A double holds 15 significant decimal digits whatever its
// value, so the digits of its binary value beyond are none of the number's.
[[nodiscard]] bool appendFifteenDigits(std::string& out, double value, int decimals)
{
    constexpr int kSignificant = 15;
    char buffer[48];
    const auto r = std::to_chars(
        buffer, buffer + sizeof buffer, value, std::chars_format::scientific, kSignificant - 1);
    if (r.ec != std::errc())
        return false;
    std::string_view text(buffer, std::size_t(r.ptr - buffer)); // "-d.ddddddddddddddde+xx"
    const bool negative = text.front() == '-';
    if (negative)
        text.remove_prefix(1);
    const std::size_t e = text.find('e');
    if (e == std::string_view::npos || e != std::size_t(kSignificant) + 1)
        return false;
    int exponent = 0;
    const std::string_view power = text.substr(e + 1);
    const char* from = power.data() + (power.front() == '+' ? 1 : 0);
    if (std::from_chars(from, power.data() + power.size(), exponent).ec != std::errc())
        return false;
    const int wholeDigits = exponent + 1;
    if (wholeDigits <= 0 || wholeDigits + decimals < kSignificant)
        return false;
    std::string digits;
    digits += text.front();
    digits.append(text.substr(2, std::size_t(kSignificant) - 1));
    if (negative)
        out += '-';
    for (int i = 0; i < wholeDigits; ++i)
        out += i < kSignificant ? digits[std::size_t(i)] : '0';
    if (decimals > 0) {
        out += '.';
        for (int i = wholeDigits; i < wholeDigits + decimals; ++i)
            out += i < kSignificant ? digits[std::size_t(i)] : '0';
    }
    return true;
}

} // namespace

void appendReal(std::string& out, double value, int width, int decimals, Overflow overflow)
{
    constexpr int kNarrow = 64;
    if (width > 0 && width <= kNarrow) {
        char field[kNarrow];
        writeReal(field, value, width, decimals);
        if (field[0] != '*' || overflow == Overflow::Asterisks || !std::isfinite(value)
            || decimals < 0 || decimals > kMostDecimals) {
            out.append(field, std::size_t(width));
            return;
        }
        // Too wide: written whole, its digits past the 15th significant one zeros.
        if (appendFifteenDigits(out, value, decimals))
            return;
        // Fewer digits than that: written in a field that holds every finite double,
        // without its blanks.
        std::string whole;
        appendReal(whole, value, int(kFixedBufferSize + 1), decimals);
        out.append(whole, whole.find_first_not_of(' '));
        return;
    }
    const std::size_t at = out.size();
    out.append(std::size_t(std::max(width, 0)), ' ');
    writeReal(out.data() + at, value, width, decimals);
}

std::string formatText(std::string_view text, int width)
{
    std::string out;
    appendText(out, text, width);
    return out;
}

std::string formatInteger(long long value, int width)
{
    std::string out;
    appendInteger(out, value, width);
    return out;
}

std::string formatReal(double value, int width, int decimals)
{
    std::string out;
    appendReal(out, value, width, decimals);
    return out;
}

void appendRecord(std::string& line, const RecordLayout& layout,
    std::initializer_list<OutValue> values, Overflow overflow)
{
    auto next = values.begin();
    auto take = [&]() -> const OutValue& {
        if (next == values.end())
            throw std::invalid_argument("record layout: fewer values than fields");
        return *next++;
    };
    for (const Item& item : layout.items()) {
        switch (item.kind) {
        case ItemKind::Skip:
            line.append(std::size_t(item.width), ' ');
            break;
        case ItemKind::Literal:
            line.append(item.literal);
            break;
        case ItemKind::Text: {
            const OutValue& v = take();
            if (v.kind() != OutValue::Kind::Text)
                throw std::invalid_argument("record layout: A field given a number");
            if (overflow == Overflow::Widen && characterCount(v.text()) > std::size_t(item.width))
                line.append(v.text());
            else
                appendText(line, v.text(), item.width);
            break;
        }
        case ItemKind::Integer: {
            const OutValue& v = take();
            if (v.kind() != OutValue::Kind::Integer)
                throw std::invalid_argument("record layout: I field given a text or a real");
            appendInteger(line, v.integer(), item.width, item.decimals, overflow);
            break;
        }
        case ItemKind::Real: {
            const OutValue& v = take();
            if (v.kind() == OutValue::Kind::Text)
                throw std::invalid_argument("record layout: F field given a text");
            appendReal(line, v.real(), item.width, item.decimals, overflow);
            break;
        }
        }
    }
    if (next != values.end())
        throw std::invalid_argument("record layout: more values than fields");
}

std::string formatRecord(const RecordLayout& layout, std::initializer_list<OutValue> values)
{
    std::string line;
    line.reserve(layout.width());
    appendRecord(line, layout, values);
    return line;
}

// ---- input
// ----------------------------------------------------------------------------------------

long long parseInteger(std::string_view field)
{
    std::string scratch;
    std::string_view text = withoutBlanks(field, scratch);
    if (text.empty())
        return 0;
    bool negative = false;
    if (text.front() == '+' || text.front() == '-') {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty())
        badNumber(field, "an integer");
    unsigned long long magnitude = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    if (r.ec != std::errc() || r.ptr != text.data() + text.size()
        || magnitude > static_cast<unsigned long long>(std::numeric_limits<long long>::max()))
        badNumber(field, "an integer");
    return negative ? -static_cast<long long>(magnitude) : static_cast<long long>(magnitude);
}

double parseReal(std::string_view field, int decimals)
{
    // The usual field: blanks, then an optional minus, digits with a decimal point.
    {
        std::string_view t = field;
        while (!t.empty() && t.front() == ' ')
            t.remove_prefix(1);
        while (!t.empty() && t.back() == ' ')
            t.remove_suffix(1);
        if (!t.empty() && t.find_first_not_of("-0123456789.") == std::string_view::npos
            && t.find('.') != std::string_view::npos && t.find('.') == t.rfind('.')
            && (t.rfind('-') == std::string_view::npos || t.rfind('-') == 0) && t != "."
            && t != "-.") {
            double value = 0.0;
            const auto r = std::from_chars(t.data(), t.data() + t.size(), value);
            if (r.ec == std::errc() && r.ptr == t.data() + t.size())
                return value;
        }
    }
    std::string scratch;
    std::string_view text = withoutBlanks(field, scratch);
    if (text.empty())
        return 0.0;
    bool negative = false;
    if (text.front() == '+' || text.front() == '-') {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // Split off an exponent (E or D, either case, as the notation allows).
    std::string_view mantissa = text;
    std::string_view exponent;
    const std::size_t e = text.find_first_of("EeDd");
    if (e != std::string_view::npos) {
        mantissa = text.substr(0, e);
        exponent = text.substr(e + 1);
        if (exponent.empty())
            badNumber(field, "a number");
    }
    const std::size_t point = mantissa.find('.');
    const std::string_view digitsOnly
        = point == std::string_view::npos ? mantissa : std::string_view();
    std::string number;
    if (point == std::string_view::npos) {
        // No decimal point: the last `decimals` digits are decimals.
        if (digitsOnly.empty())
            badNumber(field, "a number");
        if (int(digitsOnly.size()) <= decimals)
            number = "0." + std::string(std::size_t(decimals) - digitsOnly.size(), '0')
                + std::string(digitsOnly);
        else
            number = std::string(digitsOnly.substr(0, digitsOnly.size() - std::size_t(decimals)))
                + "." + std::string(digitsOnly.substr(digitsOnly.size() - std::size_t(decimals)));
    } else {
        if (mantissa.size() == 1)
            badNumber(field, "a number"); // a point alone
        number = std::string(mantissa);
    }
    for (char c : number)
        if (c != '.' && !std::isdigit(static_cast<unsigned char>(c)))
            badNumber(field, "a number");
    if (!exponent.empty()) {
        number += 'e';
        std::string_view exp = exponent;
        if (exp.front() == '+')
            exp.remove_prefix(1);
        number += exp;
    }
    double value = 0.0;
    const auto r = std::from_chars(number.data(), number.data() + number.size(), value);
    if (r.ec != std::errc() || r.ptr != number.data() + number.size())
        badNumber(field, "a number");
    return negative ? -value : value;
}

void readRecord(std::string_view line, const RecordLayout& layout, std::vector<FieldValue>& values)
{
    values.resize(std::size_t(layout.valueCount()));
    std::size_t pos = 0; // byte position in line
    std::size_t index = 0;
    auto takeField = [&](int width, int& missing) -> std::string_view {
        const std::string_view rest = line.substr(std::min(pos, line.size()));
        const std::size_t bytes = bytesOfCharacters(rest, std::size_t(width));
        const std::string_view field = rest.substr(0, bytes);
        pos += bytes;
        missing = width - int(characterCount(field));
        return field;
    };
    for (const Item& item : layout.items()) {
        int missing = 0;
        switch (item.kind) {
        case ItemKind::Skip:
        case ItemKind::Literal:
            takeField(item.width, missing);
            break;
        case ItemKind::Text: {
            FieldValue& v = values[index++];
            const std::string_view field = takeField(item.width, missing);
            v.text.assign(field);
            if (missing > 0)
                v.text.append(std::size_t(missing), ' ');
            break;
        }
        case ItemKind::Integer:
            values[index++].integer = parseInteger(takeField(item.width, missing));
            break;
        case ItemKind::Real:
            values[index++].real = parseReal(takeField(item.width, missing), item.decimals);
            break;
        }
    }
}

// ---- free format --------------------------------------------------------------------------------

std::string freeFormatLine(long long value)
{
    char buffer[24];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string line(" ");
    line.append(buffer, r.ptr);
    return line;
}

std::string freeFormatLine(std::string_view text)
{
    // Built by appending: GCC 12 warns falsely (-Wrestrict) on " " + std::string.
    std::string line;
    line.reserve(text.size() + 1);
    line += ' ';
    line += text;
    return line;
}

long long readFreeInteger(std::string_view line)
{
    std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string_view::npos)
        throw RecordError("a blank line where a number was expected");
    const std::size_t end = line.find_first_of(" \t,", start);
    const std::string_view value
        = line.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (value.empty())
        throw RecordError("an empty value where a number was expected");
    return parseInteger(value);
}

std::vector<long long> readFreeIntegers(std::string_view line, int count)
{
    std::vector<long long> values;
    std::size_t pos = 0;
    while (int(values.size()) < count) {
        pos = line.find_first_not_of(" \t", pos);
        if (pos == std::string_view::npos)
            throw RecordError("fewer values on the line than expected");
        std::size_t end = line.find_first_of(" \t,", pos);
        if (end == std::string_view::npos)
            end = line.size();
        values.push_back(parseInteger(line.substr(pos, end - pos)));
        pos = end;
        // One comma (with blanks around it) separates two values.
        pos = line.find_first_not_of(" \t", pos);
        if (pos != std::string_view::npos && line[pos] == ',')
            ++pos;
    }
    return values;
}

} // namespace FixedColumns
