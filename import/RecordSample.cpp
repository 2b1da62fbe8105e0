// RecordSample: the lines of a file with the smallest hashes.
#include "import/RecordSample.h"

#include <QHashFunctions>

namespace {

// Any fixed seed: the sample must be the same from one read to the next.
constexpr size_t Seed = 0x5ca1ab1e;

} // namespace

void RecordSample::add(QByteArrayView line)
{
    ++added;
    const quint64 hash = qHash(line, Seed);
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
