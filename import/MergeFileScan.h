// MergeFileScan: the read of an import file before it is merged. One pass
// serves every question asked before anything is stored: it tallies the
// file's counts for the thousands question (ThousandsLook), the dates of an
// older export for their order (ExportDateOrder), the dates of any other file
// for the order the format reads them in (DateOrderLook), and takes the digests of the
// first parts the study's merge log asks about (whether the file was merged
// before, or begins with what an earlier merge read), counting and sampling
// the lines that follow such a part, and a sample of its lines (RecordSample)
// to look up in the study, which tells how many of its records the study
// holds already, whatever road they came by, looking each of those lines up
// in the line sketches of earlier merges (LineSketch), which tells which
// merges' lines the file holds most of. Lines are looked at in their bytes; a pass stops as
// soon as it knows all it was asked, and is not made at all when nothing is
// asked: a file whose number language the format names and whose date format
// puts the year first (no other order to read its dates in), merged into a
// study that holds no reports and no merge it may begin with. A file whose
// language is named is still read for its dates' order otherwise.
//
// It runs on a thread of its own while the progress window shows how far it
// is, so it shares its progress through atomics and stops when asked to.
#pragma once

#include "import/DateOrderLook.h"
#include "import/ExportDateOrder.h"
#include "import/RecordSample.h"
#include "import/ThousandsLook.h"
#include "import/clsMergeFormat.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <atomic>
#include <optional>

namespace MergeFileScan {

// The digests of the lines earlier merges read (ImportTextReader's), by the
// offset after the last of them: a file whose digest up to such an offset is
// one of those there begins with what that merge read.
using EarlierParts = QMultiHash<qint64, QByteArray>;

// The line sketches of earlier merges (LineSketch's hashes), by the merge's
// edit-log row: the lines of the file are looked for in them, to know a file
// that holds most of an earlier merge's lines whatever share of the file
// they are.
using Sketches = QHash<qint32, QList<quint64>>;

struct Request {
    QString path;
    clsMergeFormat format;
    bool tally = false;     // tally the counts, for the thousands question
    EarlierParts earlier;   // the first parts whose digests are wanted
    bool dates = false;     // tally the dates of the format's date field for their order
    bool sample = false;    // sample the lines, to look up how many the study holds
    Sketches sketches = {}; // with the sample: the earlier merges' lines to look for
    // Tally the dates for the order the format reads them in, when its
    // dateFormat is set (DateOrderLook::ReadingOf).
    DateOrderLook::Reading dateOrder {};
    // The seed of the read's samples (RecordSample); none: one drawn at
    // random for this read, so that no file can be laid out against the
    // places its sample takes.
    std::optional<quint64> seed = std::nullopt;
};

// Whether the request asks anything, so that the file must be read.
[[nodiscard]] bool Needed(const Request& request);

// The request's tally, when it asked for one: the format names no number language.
[[nodiscard]] Request ForMerge(
    const QString& path, const clsMergeFormat& format, EarlierParts earlier);

struct Result {
    // The file's length when the read began; -1 when it was not read. A file
    // longer when the merge opens it is still being written.
    qint64 length = -1;
    ThousandsLook::Tally tally;
    ExportDateOrder::Tally dates;
    DateOrderLook::Tally dateOrder;
    // The file's digest up to each offset of the request's earlier parts that
    // it reaches: up to a line start, as ImportTextReader::Digest takes it, or,
    // at an offset inside a line, as a read of the file cut there would have
    // taken it (ImportTextReader::digestWithin); none past the file's end.
    QHash<qint64, QByteArray> digests;
    // The lines of the file after each of those offsets where its digest is
    // an earlier part's, up to the file's end as it was when the read began.
    QHash<qint64, qint64> linesAfter;
    // The lines of the file before each of those offsets.
    QHash<qint64, qint64> linesBefore;
    // A sample of the lines after each of those offsets that may be records
    // (not blank, no heading): the lines that follow a part merged before are
    // judged by themselves, whatever the study holds of the part.
    QHash<qint64, RecordSample> samplesAfter;
    // The sample of the lines that may be records (not blank, no heading), when
    // the request asked for it.
    RecordSample sample;
    // Of each sketch of the request, how many of its hashes the file's lines
    // (those of the sample) hold; a sketch none of them holds is not named.
    QHash<qint32, int> sketchFound;
};

// What the reading thread shares with the one that waits for it.
struct Progress {
    std::atomic<qint64> read {0};   // bytes read so far
    std::atomic<qint64> total {0};  // the file's length, once it is open
    std::atomic<bool> stop {false}; // set by the waiting thread to stop the read
};

// Reads the file as asked. False when the read was stopped (result is then
// incomplete); a file that cannot be read gives an empty result, and the
// merge tells why.
[[nodiscard]] bool Run(const Request& request, Result& result, Progress& progress);

} // namespace MergeFileScan
