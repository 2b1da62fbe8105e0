// RecordSample: the lines of a file at the places with the smallest hashes.
#include "import/RecordSample.h"

#include <QRandomGenerator>

#include <functional>
#include <string_view>

namespace {

// The place's hash: splitmix64's finaliser, which spreads consecutive numbers
// evenly over all 64 bits (Steele, Lea and Flood, "Fast splittable
// pseudorandom number generators", 2014). The seed, mixed in before, makes
// another order of the places for every seed; seed 0 leaves the place as it is.
[[nodiscard]] quint64 placeHash(qint64 place, quint64 seed)
{
    quint64 z = (quint64(place) ^ seed) + 0x9e3779b97f4a7c15ULL;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

} // namespace

quint64 RecordSample::NewSeed()
{
    return QRandomGenerator::global()->generate64();
}

quint64 RecordSample::hashOf(QByteArrayView line)
{
    // The standard library's hash of the bytes: the same in every run, and a
    // small part of the cost of reading a line.
    return std::hash<std::string_view> {}(std::string_view(line.data(), size_t(line.size())));
}

void RecordSample::add(QByteArrayView line)
{
    add(line, hashOf(line));
}

void RecordSample::add(QByteArrayView line, quint64 content)
{
    ++added;
    if (!distinctDropped) {
        const auto found = distinct.find(content);
        if (found != distinct.end())
            ++found->times;
        else if (distinct.size() < Size)
            distinct.insert(content, Line {line.toByteArray(), 1, {}});
        else {
            distinctDropped = true;
            distinct.clear();
        }
    }

    // The lines sampled go on being counted to the file's end.
    auto known = tracked.find(content);
    if (known != tracked.end())
        ++known->seen;
    const quint64 hash = placeHash(added, seed);
    const bool full = places.size() >= size_t(Size);
    // Most lines of a large file end here, after one comparison.
    if (full && hash > places.top().hash) {
        return;
    }
    if (known == tracked.end())
        known = tracked.insert(content, Tracked {line.toByteArray(), 1, 0});
    ++known->places;
    places.push(Place {hash, content, known->seen - 1});
    if (full) {
        const Place out = places.top();
        places.pop();
        const auto left = tracked.find(out.content);
        if (--left->places == 0)
            tracked.erase(left);
    }
}

QList<RecordSample::Line> RecordSample::sample() const
{
    // A file of few distinct lines is counted whole; one of more has more
    // than Size lines, and its sample is of places.
    if (!distinctDropped)
        return distinct.values();
    QHash<quint64, Line> byContent;
    std::priority_queue<Place> all = places;
    for (; !all.empty(); all.pop()) {
        const Place& place = all.top();
        const Tracked& line = tracked[place.content];
        Line& out = byContent[place.content];
        if (out.bytes.isNull())
            out.bytes = line.bytes;
        ++out.times;
        out.onwards << line.seen - place.seenTo;
    }
    return byContent.values();
}
