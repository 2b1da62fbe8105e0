// RecordSample: a sample of the lines of an import file, for the look at how
// many of its records the study holds already before anything is merged.
//
// The lines chosen are those whose hashes are the smallest: a bottom-k sample
// of the file's distinct lines. What is chosen depends on the lines' bytes
// alone, never on their order or their number, so the same lines in another
// order, or a file that grew, or one whose lines changed here and there, give
// the same or nearly the same sample. A good hash spreads lines evenly, so the
// sample is a uniform random sample of the distinct lines: the share of them
// the study holds is the file's share within a few hundredths (with Size
// lines, the chance that the share seen is off by a sixth is below 10^-20), and
// exact for a file with no more than Size distinct lines, which is sampled
// whole. Each sampled line carries how often the file holds it, so that the
// shares count lines, not only distinct ones.
//
// Costs one hash a line and, for the few lines below the largest hash kept,
// a look in a small table; memory is Size lines.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QList>

#include <queue>
#include <vector>

class RecordSample {
public:
    // The distinct lines kept at most.
    static constexpr int Size = 4096;

    struct Line {
        QByteArray bytes; // the line, without its line end
        qint64 times = 0; // how often the file holds it
    };

    // Adds a line of the file that may be a record (blank lines and a heading
    // are left out by the caller).
    void add(QByteArrayView line);

    // The lines added, duplicates included.
    qint64 lines() const { return added; }
    // Whether the sample holds every distinct line added: the shares it gives
    // are then exact.
    bool whole() const { return !dropped; }
    // The lines of the sample, in no particular order.
    QList<Line> sample() const { return kept.values(); }

private:
    QHash<quint64, Line> kept;                 // by the line's hash
    std::priority_queue<quint64> largestOnTop; // the hashes kept, the largest first
    qint64 added = 0;                          // lines added
    bool dropped = false;                      // a distinct line was left out
};
