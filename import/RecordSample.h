// RecordSample: a sample of the lines of an import file, for the look at how
// many of its records the study holds already before anything is merged.
//
// The lines chosen are a uniform random sample of the file's lines, repeats
// counted: each line read gets a hash of its place in the file (the how-many-
// th line added it is) and of the sample's seed, and the Size lines with the
// smallest such hashes are kept (bottom-k). A read seeds its sample afresh
// (NewSeed), so that no file can put lines on the places a sample takes: one
// whose new lines sat on the places of a fixed choice would seem to hold none
// of the study's records. Every line of the file, a repeat as much as any other, is
// as likely to be kept, so a share counted in the sample is the file's share,
// whatever the lines repeat: within 0.78 hundredths (one standard error at
// most, 0.5 / sqrt(Size)), and off by more than five hundredths with a chance
// below 10^-8 (Hoeffding's bound, which holds for a sample drawn without
// putting back). The sample is exact for a file of at most Size lines, and
// for one of at most Size distinct lines, each then counted as often as the
// file holds it.
//
// For each sampled line the sample also counts how often the file holds that
// line from the sampled place to its end (the place itself included): so the
// lines of the file that are among the last n of their kind can be counted
// from the sample, which is how a record the file holds more often than the
// study is weighed (RecordsHeld).
//
// Costs per line a hash of its place, a hash of its bytes and a look in a
// small table; memory about two Size lines.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QList>

#include <queue>
#include <vector>

class RecordSample {
public:
    // The lines sampled at most.
    static constexpr int Size = 4096;

    struct Line {
        QByteArray bytes; // the line, without its line end
        // How often the sample holds it: how often the file holds it when the
        // sample is whole.
        qint64 times = 0;
        // For each sampled place of the line, how often the file holds it
        // from there to its end; empty when the sample is whole (all of its
        // places are then counted in times).
        QList<qint64> onwards;
    };

    // A sample that takes the places of seed 0, the same in every run.
    RecordSample() = default;
    // A sample whose places are chosen by the seed.
    explicit RecordSample(quint64 seed) : seed(seed) { }

    // A new seed, at random.
    [[nodiscard]] static quint64 NewSeed();

    // Adds a line of the file that may be a record (blank lines and a heading
    // are left out by the caller).
    void add(QByteArrayView line);
    // The same, the line's hash (hashOf) taken already.
    void add(QByteArrayView line, quint64 hash);

    // The lines added, duplicates included.
    [[nodiscard]] qint64 lines() const { return added; }
    // Whether the sample holds every line added: the shares it gives are then
    // exact.
    [[nodiscard]] bool whole() const { return !distinctDropped; }
    // The lines of the sample, in no particular order; each distinct line
    // once.
    [[nodiscard]] QList<Line> sample() const;

    // The hash of a line's bytes, the same in every run.
    [[nodiscard]] static quint64 hashOf(QByteArrayView line);

private:
    struct Place {
        quint64 hash;    // the hash of the place, which chose it
        quint64 content; // the hash of its line's bytes
        qint64 seenTo;   // the line's occurrences counted before this place
        bool operator<(const Place& other) const { return hash < other.hash; }
    };
    struct Tracked {
        QByteArray bytes; // the line
        qint64 seen = 0;  // its occurrences since it was first sampled
        int places = 0;   // the sampled places that hold it
    };

    // Every distinct line with how often it came, while there are no more
    // than Size of them.
    QHash<quint64, Line> distinct;
    bool distinctDropped = false;
    // The sampled places, the largest hash on top, and their lines.
    std::priority_queue<Place> places;
    QHash<quint64, Tracked> tracked; // by the hash of the line's bytes
    qint64 added = 0;                // lines added
    quint64 seed = 0;                // mixed into each place's hash
};
