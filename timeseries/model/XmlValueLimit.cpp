// XmlValueLimit: the scan for oversized values.
#include "timeseries/model/XmlValueLimit.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <utility>

namespace XmlValueLimit {

qint64 FirstOversized(QByteArrayView bytes, qsizetype maxBytes)
{
    const char* const begin = bytes.data();
    const char* const end = begin + bytes.size();
    // Lines count from 1: the newlines before at, plus one.
    const auto lineAt = [begin](const char* at) { return 1 + qint64(std::count(begin, at, '\n')); };
    const auto startsWith = [end](const char* p, std::string_view prefix) {
        return std::size_t(end - p) >= prefix.size()
            && std::memcmp(p, prefix.data(), prefix.size()) == 0;
    };
    // Comments, CDATA sections and processing instructions, by their ends.
    static constexpr std::pair<std::string_view, std::string_view> Sections[] {
        {"<!--", "-->"}, {"<![CDATA[", "]]>"}, {"<?", "?>"}};
    const char* p = begin;
    while (p < end) {
        const char* markup = static_cast<const char*>(std::memchr(p, '<', std::size_t(end - p)));
        if (!markup)
            markup = end;
        // Text that runs on to the end of the file is measured up to the end.
        if (markup - p > maxBytes)
            return lineAt(p); // text between elements
        p = markup;
        if (p == end)
            break;
        // "<?" also matches the XML declaration, which is measured like any processing
        // instruction.
        const auto* section = std::find_if(std::begin(Sections), std::end(Sections),
            [&](const auto& s) { return startsWith(p, s.first); });
        if (section != std::end(Sections)) {
            const char* inside = p + section->first.size();
            const char* close
                = std::search(inside, end, section->second.begin(), section->second.end());
            // An unclosed section is measured to the end of the file, so a long one is still
            // caught.
            if (close - inside > maxBytes)
                return lineAt(p);
            p = close == end ? end : close + section->second.size();
            continue;
        }
        // An element's tag, or a declaration: to its ">", stepping over quoted
        // values and, in a declaration, its bracketed internal subset.
        const char* const tag = p++;
        // Brackets are counted only in declarations (tag[1] == '!'), so a '>' inside a document
        // type's internal subset does not end it.
        int brackets = 0;
        qsizetype unquoted = 0;
        while (p < end && (*p != '>' || brackets > 0)) {
            // A quoted value is measured on its own and not counted in unquoted; an unclosed quote
            // runs to the end of the file.
            if (*p == '"' || *p == '\'') {
                const char* close
                    = static_cast<const char*>(std::memchr(p + 1, *p, std::size_t(end - p - 1)));
                if (!close)
                    close = end;
                if (close - (p + 1) > maxBytes)
                    return lineAt(p);
                p = close == end ? end : close + 1;
                continue;
            }
            if (tag[1] == '!' && *p == '[')
                ++brackets;
            else if (tag[1] == '!' && *p == ']')
                --brackets;
            // Everything outside quotes counts toward the tag, so a very long name or internal
            // subset is reported at the tag's line.
            if (++unquoted > maxBytes)
                return lineAt(tag);
            ++p;
        }
        // Steps over the closing '>'; a tag cut off by the end of the bytes ends the scan.
        if (p < end)
            ++p;
    }
    return 0;
}

} // namespace XmlValueLimit
