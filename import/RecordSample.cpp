// RecordSample: the lines of a file with the smallest hashes.
#include "import/RecordSample.h"

#include <functional>
#include <string_view>

namespace {

// The standard library's hash of the bytes: the same in every run (the
// sample must be the same from one read to the next), and a small part of
// the cost of reading a line.
quint64 hashOf(QByteArrayView line)
{
    return std::hash<std::string_view> {}(std::string_view(line.data(), size_t(line.size())));
}

} // namespace

void RecordSample::add(QByteArrayView line)
{
    ++added;
    const quint64 hash = hashOf(line);
    const bool full = kept.size() >= Size;
    // Most lines of a large file end here, after one comparison.
    if (full && hash > largestOnTop.top()) {
        dropped = true;
        return;
    }
    const auto found = kept.find(hash);
    if (found != kept.end()) {
        ++found->times;
        return;
    }
    if (full) {
        kept.remove(largestOnTop.top());
        largestOnTop.pop();
        dropped = true;
    }
    kept.insert(hash, Line {line.toByteArray(), 1});
    largestOnTop.push(hash);
}
