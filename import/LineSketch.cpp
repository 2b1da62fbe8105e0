// LineSketch: the smallest distinct hashes of a merge's lines.
#include "import/LineSketch.h"

#include <QtEndian>

#include <algorithm>

void LineSketch::add(quint64 hash)
{
    const bool full = kept.size() >= Size;
    if (full && hash >= largestOnTop.top())
        return;
    if (kept.contains(hash))
        return;
    if (full) {
        kept.remove(largestOnTop.top());
        largestOnTop.pop();
    }
    kept.insert(hash);
    largestOnTop.push(hash);
}

QList<quint64> LineSketch::hashes() const
{
    QList<quint64> out(kept.begin(), kept.end());
    std::sort(out.begin(), out.end());
    return out;
}

QByteArray LineSketch::toBytes() const
{
    const QList<quint64> all = hashes();
    QByteArray bytes(all.size() * 8, Qt::Uninitialized);
    for (qsizetype i = 0; i < all.size(); ++i)
        qToLittleEndian(all.at(i), bytes.data() + i * 8);
    return bytes;
}

QList<quint64> LineSketch::fromBytes(const QByteArray& bytes)
{
    QList<quint64> out;
    if (bytes.size() % 8 != 0)
        return out;
    out.reserve(bytes.size() / 8);
    for (qsizetype at = 0; at < bytes.size(); at += 8)
        out << qFromLittleEndian<quint64>(bytes.constData() + at);
    return out;
}
