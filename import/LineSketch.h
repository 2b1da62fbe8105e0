// LineSketch: a small fixed-size summary of the lines a merge stored, kept
// with its merge log, so that a later file that holds most of those lines is
// known whatever share of that file they are (a cumulative extract holds the
// earlier one whole).
//
// It keeps the Size smallest distinct hashes of the lines (RecordSample's
// hash of a line's bytes): a uniform random sample of the merge's distinct
// lines, chosen by the lines alone, whatever their order. The share of its
// hashes a file holds is the share of the merge's distinct lines the file
// holds, within 1.6 hundredths (one standard error at most, 0.5/sqrt(Size)),
// off by more than a tenth with a chance below 10^-8; exact for a merge of at
// most Size distinct lines.
//
// Costs one comparison a line for most lines; Size hashes of memory.
#pragma once

#include <QByteArray>
#include <QList>
#include <QSet>

#include <queue>

class LineSketch {
public:
    static constexpr int Size = 1024;

    // Adds a line by its hash (RecordSample::hashOf).
    void add(quint64 hash);
    // The hashes kept, in ascending order.
    [[nodiscard]] QList<quint64> hashes() const;

    // The hashes as stored: 8 bytes each, least significant first, in
    // ascending order; and back (a blob of another length gives none).
    [[nodiscard]] QByteArray toBytes() const;
    [[nodiscard]] static QList<quint64> fromBytes(const QByteArray& bytes);

private:
    std::priority_queue<quint64> largestOnTop; // the hashes kept
    QSet<quint64> kept;                        // the same, to find a repeat
};
