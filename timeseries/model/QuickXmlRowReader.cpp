// XmlRowReader over the bytes themselves, for the plain form XmlRowWriter
// writes. It refuses whatever it does not take in full (comments, processing
// instructions, DTDs, CDATA, namespaces, single quotes, blanks around "=",
// entities other than the five, text between elements, malformed or unusual
// UTF-8, literal tabs and line breaks in values, repeated attributes, values
// longer than XmlValueLimit::MaxValueBytes), with a
// bare failure: the caller then reads the file with QXmlStreamReader, whose
// verdict and message count.
#include "timeseries/model/XmlRowReader.h"

#include "timeseries/model/PlotDocumentFile.h"
#include "timeseries/model/XmlValueLimit.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

using PlotDocumentFile::ReadError;

namespace {

constexpr std::string_view Declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

[[noreturn]] void refuse()
{
    throw ReadError {PlotDocumentFile::ErrorNotWellFormed, QStringLiteral("Not in plain form")};
}

[[nodiscard]] bool isBlank(char c)
{
    return c == ' ' || c == '\n' || c == '\t' || c == '\r';
}

[[nodiscard]] bool isNameStart(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

[[nodiscard]] bool isNameChar(char c)
{
    return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// A character XML 1.0 allows in a document.
[[nodiscard]] bool isXmlChar(char32_t code)
{
    return code == 0x9 || code == 0xA || code == 0xD || (code >= 0x20 && code <= 0xD7FF)
        || (code >= 0xE000 && code <= 0xFFFD) || (code >= 0x10000 && code <= 0x10FFFF);
}

void appendUtf8(std::string& out, char32_t code)
{
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xF0 | (code >> 18));
        out += char(0x80 | ((code >> 12) & 0x3F));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

class QuickXmlRowReader : public XmlRowReader {
public:
    explicit QuickXmlRowReader(QByteArrayView bytes)
        : m_at(bytes.data()), m_end(bytes.data() + bytes.size())
    {
    }

    void documentElement() override
    {
        if (std::size_t(m_end - m_at) < Declaration.size()
            || std::memcmp(m_at, Declaration.data(), Declaration.size()) != 0)
            refuse();
        m_at += Declaration.size();
        if (!nextChild())
            refuse();
    }

    bool nextChild() override
    {
        if (m_closing) {
            m_closing = false;
            m_open.pop_back();
            return false;
        }
        skipBlanks();
        if (m_end - m_at < 2 || *m_at != '<')
            refuse();
        ++m_at;
        if (*m_at == '/') {
            ++m_at;
            const std::string_view closed = readName();
            skipBlanks();
            if (m_at == m_end || *m_at != '>' || m_open.empty() || m_open.back() != closed)
                refuse();
            ++m_at;
            m_open.pop_back();
            return false;
        }
        startTag();
        return true;
    }

    void end() override
    {
        skipBlanks();
        if (m_at != m_end || !m_open.empty())
            refuse();
    }

    std::string_view name() const override { return m_open.back(); }
    qint64 line() const override { return 0; }
    std::span<const XmlAttribute> attributes() override
    {
        return m_levels[m_open.size() - 1].Attributes;
    }

private:
    struct Level {
        std::string Text;                     // values with references resolved
        std::vector<XmlAttribute> Attributes; // views into the file or into Text
    };

    const char* m_at;                     // the next byte to read
    const char* m_end;                    // the end of the file
    std::vector<std::string_view> m_open; // names of the open elements, outermost first
    std::deque<Level> m_levels;           // attributes of the open elements, by depth
    bool m_closing = false;               // the current element was empty (<a/>): its end is next

    void skipBlanks()
    {
        while (m_at != m_end && isBlank(*m_at))
            ++m_at;
    }

    std::string_view readName()
    {
        const char* start = m_at;
        if (m_at == m_end || !isNameStart(*m_at))
            refuse();
        while (m_at != m_end && isNameChar(*m_at))
            ++m_at;
        return std::string_view(start, m_at - start);
    }

    // After "<": the name, the attributes and the end of the tag.
    void startTag()
    {
        const std::string_view name = readName();
        if (m_levels.size() <= m_open.size())
            m_levels.resize(m_open.size() + 1);
        Level& level = m_levels[m_open.size()];
        level.Attributes.clear();
        level.Text.clear();
        // Where a resolved value lies in level.Text, until the views are made.
        struct Resolved {
            std::size_t Attribute, Offset, Size;
        };
        Resolved resolved[4];
        std::vector<Resolved> moreResolved;
        int resolvedCount = 0;
        while (true) {
            const bool blank = m_at != m_end && isBlank(*m_at);
            skipBlanks();
            if (m_at == m_end)
                refuse();
            if (*m_at == '>' || *m_at == '/')
                break;
            if (!blank)
                refuse();
            const std::string_view attribute = readName();
            if (attribute.starts_with("xmlns") || m_end - m_at < 2 || m_at[0] != '='
                || m_at[1] != '"')
                refuse();
            m_at += 2;
            const char* start = m_at;
            // A value longer than the limit is left to the stream reader,
            // which refuses it (with its line) before reading it.
            const char* const limit
                = m_at + std::min<qsizetype>(m_end - m_at, XmlValueLimit::MaxValueBytes + 1);
            bool plain = true;
            while (true) {
                if (m_at >= limit)
                    refuse();
                const unsigned char c = static_cast<unsigned char>(*m_at);
                if (c == '"')
                    break;
                if (c >= 0x20 && c < 0x7F && c != '<' && c != '&') {
                    ++m_at;
                    continue;
                }
                if (c == '&') {
                    plain = false;
                    ++m_at;
                    continue;
                }
                if (c < 0x80)
                    refuse(); // "<", controls, literal blanks (which XML would turn into spaces)
                m_at = checkedUtf8(m_at);
            }
            const std::string_view raw(start, m_at - start);
            ++m_at;
            if (plain) {
                level.Attributes.push_back({attribute, raw});
            } else {
                const Resolved where {
                    level.Attributes.size(), level.Text.size(), resolve(raw, level.Text)};
                if (resolvedCount < 4)
                    resolved[resolvedCount++] = where;
                else
                    moreResolved.push_back(where);
                level.Attributes.push_back({attribute, {}});
            }
        }
        if (*m_at == '/') {
            if (m_end - m_at < 2 || m_at[1] != '>')
                refuse();
            m_at += 2;
            m_closing = true;
        } else {
            ++m_at;
        }
        const std::string_view text = level.Text;
        for (int i = 0; i < resolvedCount; ++i)
            level.Attributes[resolved[i].Attribute].Value
                = text.substr(resolved[i].Offset, resolved[i].Size);
        for (const Resolved& where : moreResolved)
            level.Attributes[where.Attribute].Value = text.substr(where.Offset, where.Size);
        refuseRepeats(level.Attributes);
        m_open.push_back(name);
    }

    // A name given twice in one element is an XML error.
    static void refuseRepeats(const std::vector<XmlAttribute>& attributes)
    {
        const std::size_t count = attributes.size();
        for (std::size_t i = 1; i < count; ++i)
            for (std::size_t j = 0; j < i; ++j)
                if (attributes[i].Name == attributes[j].Name)
                    refuse();
    }

    // Steps over one UTF-8 character that XML allows, or refuses.
    const char* checkedUtf8(const char* p) const
    {
        const auto byte = [&](std::ptrdiff_t i) {
            if (m_end - p <= i)
                refuse();
            const unsigned char b = static_cast<unsigned char>(p[i]);
            if ((b & 0xC0) != 0x80)
                refuse();
            return char32_t(b & 0x3F);
        };
        const unsigned char lead = static_cast<unsigned char>(*p);
        char32_t code = 0;
        int length = 0;
        if (lead >= 0xC2 && lead <= 0xDF) {
            code = (char32_t(lead & 0x1F) << 6) | byte(1);
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            code = (char32_t(lead & 0x0F) << 12) | (byte(1) << 6) | byte(2);
            if (code < 0x800)
                refuse();
            length = 3;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            code = (char32_t(lead & 0x07) << 18) | (byte(1) << 12) | (byte(2) << 6) | byte(3);
            if (code < 0x10000)
                refuse();
            length = 4;
        } else {
            refuse();
        }
        if (!isXmlChar(code))
            refuse();
        return p + length;
    }

    // Appends raw with its references resolved to out; returns the size added.
    static std::size_t resolve(std::string_view raw, std::string& out)
    {
        const std::size_t before = out.size();
        std::size_t i = 0;
        while (i < raw.size()) {
            const std::size_t amp = raw.find('&', i);
            out.append(raw.substr(i, amp == std::string_view::npos ? raw.npos : amp - i));
            if (amp == std::string_view::npos)
                break;
            const std::size_t semicolon = raw.find(';', amp);
            if (semicolon == std::string_view::npos)
                refuse();
            const std::string_view entity = raw.substr(amp + 1, semicolon - amp - 1);
            if (entity == "lt")
                out += '<';
            else if (entity == "gt")
                out += '>';
            else if (entity == "amp")
                out += '&';
            else if (entity == "quot")
                out += '"';
            else if (entity == "apos")
                out += '\'';
            else
                appendUtf8(out, characterReference(entity));
            i = semicolon + 1;
        }
        return out.size() - before;
    }

    // "#65" or "#x41": a character XML allows.
    static char32_t characterReference(std::string_view entity)
    {
        if (entity.size() < 2 || entity[0] != '#')
            refuse();
        const bool hex = entity[1] == 'x';
        const std::string_view digits = entity.substr(hex ? 2 : 1);
        if (digits.empty() || digits.size() > 7)
            refuse();
        char32_t code = 0;
        for (const char c : digits) {
            int digit = -1;
            if (c >= '0' && c <= '9')
                digit = c - '0';
            else if (hex && c >= 'a' && c <= 'f')
                digit = c - 'a' + 10;
            else if (hex && c >= 'A' && c <= 'F')
                digit = c - 'A' + 10;
            if (digit < 0)
                refuse();
            code = code * (hex ? 16 : 10) + char32_t(digit);
        }
        if (!isXmlChar(code))
            refuse();
        return code;
    }
};

} // namespace

std::unique_ptr<XmlRowReader> XmlRowReader::Quick(QByteArrayView bytes)
{
    return std::make_unique<QuickXmlRowReader>(bytes);
}
