// XmlRowWriter: XML elements and attributes written straight as UTF-8 bytes.
#include "timeseries/model/XmlRowWriter.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace {

// Once the buffer holds this many bytes, startElement and raw hand it to the sink; raw sends a
// fragment of a quarter of this or more directly.
constexpr qsizetype PieceSize = 1 << 20; // what is handed to a sink at a time

// The shortest text that reads back as value, in the form QString::number(value,
// 'g', QLocale::FloatingPointShortest) gives it in the C locale: the decimal
// form unless the exponent form is shorter, exponents with a sign and at least
// two digits. Returns the end of the text written at out (room for 32 bytes).
[[nodiscard]] char* writeReal(char* out, double value)
{
    if (std::isnan(value)) {
        std::memcpy(out, "nan", 3);
        return out + 3;
    }
    if (std::isinf(value)) {
        const std::string_view text = value > 0 ? "inf" : "-inf";
        std::memcpy(out, text.data(), text.size());
        return out + text.size();
    }
    // Minus zero compares equal to 0, so it is written as "0" too.
    if (value == 0) { // minus zero too, as QString::number writes it
        *out = '0';
        return out + 1;
    }
    // The shortest digits and the exponent, as d.ddde±x.
    char scientific[32];
    // Without a precision, to_chars gives the shortest digits that read back exactly: 1234.5
    // becomes "1.2345e+03".
    const std::to_chars_result done = std::to_chars(
        scientific, scientific + sizeof scientific, value, std::chars_format::scientific);
    const char* p = scientific;
    if (*p == '-')
        *out++ = *p++;
    char digits[24];
    int count = 0;
    // The digits without the point, e.g. "12345" with count 5 for 1234.5; at most 17 significant
    // digits fit.
    for (; *p != 'e'; ++p)
        if (*p != '.')
            digits[count++] = *p;
    ++p;
    int exponent = 0;
    // from_chars takes no leading '+', so the sign is stepped over; "+03" gives 3, and point is 4.
    std::from_chars(*p == '+' ? p + 1 : p, done.ptr, exponent);
    const int point = exponent + 1; // digits before the decimal point

    // What the exponent form costs over the decimal form.
    int bias = 4; // "e", its sign and two digits
    // Examples: 120000 has digits "12", point 6, so bias 5 and 6 <= 7 picks "120000" over
    // "1.2e+05"; 0.0001 has one digit, point -3, bias 3, and 4 > 3 picks "1e-04".
    if (count <= point && count > 1)
        ++bias; // the exponent form needs a point the decimal form does not
    else if (count == 1 && point <= 0)
        --bias; // and the other way round
    // Ties go to the decimal form: 0.001 needs 3 leading digits against a bias of 3, so "0.001" is
    // written, not "1e-03".
    const bool decimal = point <= 0 ? 1 - point <= bias
        : point <= count            ? true
                                    : point <= count + bias;
    if (decimal) {
        // For 0.001 (point -2) this writes "0.", two zeros, then "1".
        if (point <= 0) {
            *out++ = '0';
            *out++ = '.';
            for (int i = 0; i < -point; ++i)
                *out++ = '0';
            std::memcpy(out, digits, count);
            return out + count;
        }
        // Trailing zeros make up the whole part: digits "12", point 6, gives "120000".
        if (point >= count) {
            std::memcpy(out, digits, count);
            out += count;
            for (int i = count; i < point; ++i)
                *out++ = '0';
            return out;
        }
        // The point falls inside the digits: "12345" with point 4 gives "1234.5".
        std::memcpy(out, digits, point);
        out += point;
        *out++ = '.';
        std::memcpy(out, digits + point, count - point);
        return out + (count - point);
    }
    *out++ = digits[0];
    if (count > 1) {
        *out++ = '.';
        std::memcpy(out, digits + 1, count - 1);
        out += count - 1;
    }
    *out++ = 'e';
    // The power is the to_chars exponent again, padded to two digits: 5 becomes "+05", 300 stays
    // "+300".
    int power = point - 1;
    *out++ = power < 0 ? '-' : '+';
    power = std::abs(power);
    if (power < 10)
        *out++ = '0';
    return std::to_chars(out, out + 4, power).ptr;
}

} // namespace

XmlRowWriter::XmlRowWriter(Sink sink) : m_sink(std::move(sink))
{
    // With a sink the buffer is one piece plus slack, so a piece usually fits before it is
    // flushed; without one it starts at 64 KiB and reserve grows it.
    m_buffer.resize(m_sink ? PieceSize + 4096 : 64 * 1024);
    append("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
}

// The depth empty names stand for the elements open in the target writer, so newLine indents the
// fragment's children to the place where raw() will put them; no declaration is written.
XmlRowWriter::XmlRowWriter(FragmentTag, int depth) : m_tags(std::size_t(depth))
{
    m_buffer.resize(64 * 1024);
}

void XmlRowWriter::raw(QByteArrayView bytes)
{
    // The open start tag is closed first so the fragment's bytes become children, not attributes.
    closeStartTag();
    if (m_sink && bytes.size() >= PieceSize / 4) {
        // A large fragment goes to the sink as it is, without a copy.
        flush();
        if (!m_stopped && !m_sink(bytes))
            m_stopped = true;
        return;
    }
    append(std::string_view(bytes.data(), std::size_t(bytes.size())));
    if (m_sink && m_used >= PieceSize)
        flush();
}

void XmlRowWriter::expect(qsizetype bytes)
{
    if (m_buffer.size() < m_used + bytes)
        m_buffer.resize(m_used + bytes);
}

char* XmlRowWriter::reserve(qsizetype bytes)
{
    // With a sink, the buffered bytes are handed over first, freeing the whole buffer; only if it
    // is still too small does it grow, at least doubling. The pointer returned is good until the
    // next call, and the caller adds what it wrote to m_used.
    if (m_used + bytes > m_buffer.size()) {
        if (m_sink && m_used > 0)
            flush();
        if (m_used + bytes > m_buffer.size())
            m_buffer.resize(std::max(m_buffer.size() * 2, m_used + bytes));
    }
    return m_buffer.data() + m_used;
}

void XmlRowWriter::append(std::string_view bytes)
{
    std::memcpy(reserve(qsizetype(bytes.size())), bytes.data(), bytes.size());
    m_used += qsizetype(bytes.size());
}

void XmlRowWriter::flush()
{
    // m_used is reset even after a stop, so later bytes are dropped and the buffer stops growing.
    if (!m_stopped && m_used > 0 && !m_sink(QByteArrayView(m_buffer.constData(), m_used)))
        m_stopped = true;
    m_used = 0;
}

void XmlRowWriter::newLine()
{
    // A line break and one blank per open element: at depth 2, "\n  ". The declaration has no
    // break before it, so the root element starts on the second line.
    char* out = reserve(qsizetype(m_tags.size()) + 1);
    *out = '\n';
    std::memset(out + 1, ' ', m_tags.size());
    m_used += qsizetype(m_tags.size()) + 1;
}

void XmlRowWriter::closeStartTag()
{
    if (m_open) {
        append(">");
        m_open = false;
    }
}

void XmlRowWriter::startElement(std::string_view name)
{
    closeStartTag();
    newLine();
    append("<");
    append(name);
    // Only the view is kept, so the name's characters must outlive the matching endElement.
    m_tags.push_back(name);
    m_open = true;
    if (m_sink && m_used >= PieceSize)
        flush();
}

void XmlRowWriter::endElement()
{
    const std::string_view name = m_tags.back();
    m_tags.pop_back();
    // No child or text followed the start tag, so the element closes itself with "/>".
    if (m_open) {
        append("/>");
        m_open = false;
        return;
    }
    // m_tags is already popped, so the end tag gets the parent's indent, lining up with its start
    // tag.
    newLine();
    append("</");
    append(name);
    append(">");
}

void XmlRowWriter::attributeStart(std::string_view name)
{
    // Writes ` name="`; each value writer adds the closing quote.
    char* out = reserve(qsizetype(name.size()) + 3);
    *out++ = ' ';
    std::memcpy(out, name.data(), name.size());
    out += name.size();
    *out++ = '=';
    *out = '"';
    m_used += qsizetype(name.size()) + 3;
}

void XmlRowWriter::text(std::string_view name, QStringView value)
{
    attributeStart(name);
    // At most six bytes per UTF-16 unit ("&quot;"), and the closing quote.
    char* const start = reserve(value.size() * 6 + 1);
    char* out = start;
    const char16_t* u = value.utf16();
    const qsizetype size = value.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = u[i];
        if (c < 0x80) {
            switch (c) {
            case '<':
                std::memcpy(out, "&lt;", 4);
                out += 4;
                break;
            case '>':
                std::memcpy(out, "&gt;", 4);
                out += 4;
                break;
            case '&':
                std::memcpy(out, "&amp;", 5);
                out += 5;
                break;
            case '"':
                std::memcpy(out, "&quot;", 6);
                out += 6;
                break;
            case '\t':
                std::memcpy(out, "&#9;", 4);
                out += 4;
                break;
            case '\n':
                std::memcpy(out, "&#10;", 5);
                out += 5;
                break;
            case '\r':
                std::memcpy(out, "&#13;", 5);
                out += 5;
                break;
            default:
                // Control characters below 0x20 other than tab, line feed and carriage return are
                // dropped.
                if (c >= 0x20)
                    *out++ = char(c);
                break;
            }
        } else if (c < 0x800) {
            *out++ = char(0xC0 | (c >> 6));
            *out++ = char(0x80 | (c & 0x3F));
        } else if (QChar::isHighSurrogate(c)) {
            // A high surrogate without a following low one is dropped; a paired one consumes the
            // next unit too.
            if (i + 1 < size && QChar::isLowSurrogate(u[i + 1])) {
                const char32_t code = QChar::surrogateToUcs4(c, u[++i]);
                *out++ = char(0xF0 | (code >> 18));
                *out++ = char(0x80 | ((code >> 12) & 0x3F));
                *out++ = char(0x80 | ((code >> 6) & 0x3F));
                *out++ = char(0x80 | (code & 0x3F));
            }
        } else if (!QChar::isLowSurrogate(c) && c != 0xFFFE && c != 0xFFFF) {
            *out++ = char(0xE0 | (c >> 12));
            *out++ = char(0x80 | ((c >> 6) & 0x3F));
            *out++ = char(0x80 | (c & 0x3F));
        }
    }
    *out++ = '"';
    m_used += out - start;
}

void XmlRowWriter::integer(std::string_view name, qint64 value)
{
    attributeStart(name);
    char* const start = reserve(24);
    // The smallest qint64 takes 20 characters, within the 22 allowed; the 24 reserved leave room
    // for the quote.
    char* out = std::to_chars(start, start + 22, value).ptr;
    *out++ = '"';
    m_used += out - start;
}

void XmlRowWriter::real(std::string_view name, double value)
{
    attributeStart(name);
    // writeReal needs room for 32 bytes, plus the closing quote.
    char* const start = reserve(34);
    char* out = writeReal(start, value);
    *out++ = '"';
    m_used += out - start;
}

void XmlRowWriter::truth(std::string_view name, bool value)
{
    attributeStart(name);
    append(value ? "true\"" : "false\"");
}

bool XmlRowWriter::finish()
{
    closeStartTag();
    // Without a sink the bytes stay in m_buffer until takeBytes.
    append("\n");
    if (m_sink)
        flush();
    return !m_stopped;
}

QByteArray XmlRowWriter::takeBytes()
{
    // The array is cut to the bytes in use and moved out, leaving the writer's buffer empty.
    m_buffer.resize(m_used);
    m_used = 0;
    return std::move(m_buffer);
}

QString XmlRowWriter::realText(double value)
{
    // 40 bytes cover the 32 writeReal may write.
    char text[40];
    return QString::fromLatin1(text, writeReal(text, value) - text);
}
