// FixedColumns: the fixed-column record notation of the engine files (Aw, Iw, Fw.d, nX,
// Iw.m, repeats r(...), rIw, rFw.d and 'quoted text') and the free-format lines beside them.
//
// Text is UTF-8 and every width counts characters, not bytes, so a name keeps its letters
// whole on its way through the files; a line of ASCII text is byte for byte the layout.
// Numbers are written in the C locale:
//   - Iw right-aligned; a value that does not fit fills the field with asterisks. Iw.m
//     writes at least m digits, zero-filled on the left ("I8.8" of 7 is "00000007").
//   - Fw.d right-aligned with d decimals, rounded half away from zero on the exact binary
//     value (2010.0078125 in F11.6 is "2010.007813"); the leading zero of a value below 1 is
//     dropped only when the field is otherwise too narrow; a value that prints as zero carries
//     no minus sign; d = 0 keeps the decimal point ("50."). A value that does not fit, and an
//     infinity or NaN (which no engine should ever produce), fill the field with asterisks.
// On input, blanks in numeric fields are ignored and an all-blank field reads as 0; Fw.d
// takes a number written without a decimal point as having its last d digits as decimals.
// A line shorter than the layout reads as if padded with blanks.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace FixedColumns {

// A field that cannot be read as what the layout says (a letter in an Iw field, for example).
struct RecordError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

enum class ItemKind {
    Text,    // Aw
    Integer, // Iw, or Iw.m: at least m digits (zero-filled) on output, read as Iw
    Real,    // Fw.d
    Skip,    // nX: n columns skipped on input, n blanks on output
    Literal, // 'text': written unchanged, its length skipped on input
};

struct Item {
    ItemKind kind;
    int width = 0;       // columns (characters) of the field
    int decimals = 0;    // d of Fw.d, m of Iw.m
    std::string literal; // the text of a 'text' item
};

// A parsed layout such as "(A8,3(1X,I2,1X,I4),3(1X,I2))" with its repeats expanded.
// Parse once and reuse: parsing is far slower than applying.
class RecordLayout {
public:
    // Throws std::invalid_argument on a malformed notation (a programming error).
    explicit RecordLayout(std::string_view notation);

    [[nodiscard]] const std::vector<Item>& items() const { return m_items; }
    // Number of items that carry a value (A, I and F).
    [[nodiscard]] int valueCount() const { return m_valueCount; }
    // Bytes of a record of ASCII text (the room to reserve for one).
    [[nodiscard]] std::size_t width() const { return m_width; }

private:
    std::vector<Item> m_items;
    int m_valueCount = 0;
    std::size_t m_width = 0;
};

// One value read from a record: `text` for Aw (padded with blanks to w characters),
// `integer` for Iw, `real` for Fw.d.
struct FieldValue {
    std::string text;
    long long integer = 0;
    double real = 0.0;
};

// Reads `line` by `layout` into `values` (resized to layout.valueCount()).
// Throws RecordError when a numeric field cannot be read.
void readRecord(std::string_view line, const RecordLayout& layout, std::vector<FieldValue>& values);

// One value handed to the writer: a text for Aw, an integer for Iw, a real or an integer for Fw.d.
class OutValue {
public:
    OutValue(std::string_view text) : m_kind(Kind::Text), m_text(text) { }
    OutValue(const char* text) : m_kind(Kind::Text), m_text(text) { }
    OutValue(const std::string& text) : m_kind(Kind::Text), m_text(text) { }
    OutValue(int value) : m_kind(Kind::Integer), m_integer(value) { }
    OutValue(long value) : m_kind(Kind::Integer), m_integer(value) { }
    OutValue(long long value) : m_kind(Kind::Integer), m_integer(value) { }
    OutValue(double value) : m_kind(Kind::Real), m_real(value) { }

    enum class Kind { Text, Integer, Real };
    [[nodiscard]] Kind kind() const { return m_kind; }
    [[nodiscard]] std::string_view text() const { return m_text; }
    [[nodiscard]] long long integer() const { return m_integer; }
    [[nodiscard]] double real() const
    {
        return m_kind == Kind::Integer ? double(m_integer) : m_real;
    }

private:
    Kind m_kind;
    std::string_view m_text;
    long long m_integer = 0;
    double m_real = 0.0;
};

// What a number too wide for its Iw or Fw.d field becomes: asterisks filling the field, the
// convention of a file read by its columns, or the number written whole and wider than the
// field, for a row of table cells that marks between them divide, not their columns (a sum
// of nine digits in an I8 cell). A real written whole shows 15 significant digits and zeros
// after them, never the digits of the double's binary value past its precision (5e22 is
// 50000000000000000000000.000, not 49999999999999995805696.000); one whose digits up to its
// decimals are fewer shows them all. An infinity or NaN is asterisks either way. In a record,
// Widen keeps a text too long for its Aw field whole as well (a rate formatted beforehand).
enum class Overflow { Asterisks, Widen };

// Appends one record (without line end) to `line`. The values are taken by the A, I and F
// items in order; a value of the wrong kind or a missing value throws std::invalid_argument
// (a programming error), as do values left over.
void appendRecord(std::string& line, const RecordLayout& layout,
    std::initializer_list<OutValue> values, Overflow overflow = Overflow::Asterisks);
[[nodiscard]] std::string formatRecord(
    const RecordLayout& layout, std::initializer_list<OutValue> values);

// The single fields.
[[nodiscard]] std::string formatText(std::string_view text, int width);      // Aw
[[nodiscard]] std::string formatInteger(long long value, int width);         // Iw
[[nodiscard]] std::string formatReal(double value, int width, int decimals); // Fw.d
void appendText(std::string& out, std::string_view text, int width);
void appendInteger(std::string& out, long long value, int width, int minimumDigits = 0,
    Overflow overflow = Overflow::Asterisks);
void appendReal(std::string& out, double value, int width, int decimals,
    Overflow overflow = Overflow::Asterisks);
// The Fw.d field written over field[0, width): the bytes appendReal appends.
void writeReal(char* field, double value, int width, int decimals);

// Field readers; `field` is the field's text (blanks allowed anywhere). Throw RecordError.
[[nodiscard]] long long parseInteger(std::string_view field);
[[nodiscard]] double parseReal(std::string_view field, int decimals);

// Free format. A written line is one blank followed by the value; a read takes the first
// value (blanks and commas separate values) of the line and ignores the rest.
[[nodiscard]] std::string freeFormatLine(long long value);
[[nodiscard]] std::string freeFormatLine(std::string_view text);
// Throws RecordError when the line holds no value or the first value is not an integer.
[[nodiscard]] long long readFreeInteger(std::string_view line);
// The first `count` values of the line, all integers; throws RecordError when fewer.
[[nodiscard]] std::vector<long long> readFreeIntegers(std::string_view line, int count);

// UTF-8 helpers: characters are counted by their lead bytes, so a stray byte counts as one.
[[nodiscard]] std::size_t characterCount(std::string_view text);
// The first `count` characters of `text` (all of it when shorter).
[[nodiscard]] std::string_view leadingCharacters(std::string_view text, std::size_t count);

} // namespace FixedColumns
