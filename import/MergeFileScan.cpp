// MergeFileScan: the tally and the digests of an import file in one read.
#include "import/MergeFileScan.h"

#include "import/ImportTextReader.h"
#include "import/MergeLineCutter.h"
#include "import/MergeRecordCut.h"
#include "import/OwnCsvExport.h"

#include <QSet>

#include <algorithm>
#include <list>
#include <optional>
#include <utility>

namespace MergeFileScan {

namespace {

// The digests of the first parts the request asks about, at the offsets the
// read reaches, and for each part the file begins with: the lines before it,
// the lines after it (counted to the file's end) and a sample of those.
class EarlierPartsLook {
public:
    EarlierPartsLook(const EarlierParts& earlier, quint64 seed, Result& result)
        : earlier(earlier), seed(seed), result(result), ends(earlier.keys())
    {
        std::sort(ends.begin(), ends.end());
        ends.erase(std::unique(ends.begin(), ends.end()), ends.end());
    }

    // Whether the read must go on for it: a digest still to take, or the
    // lines after a part the file begins with still to count.
    [[nodiscard]] bool wanted() const { return nextEnd < ends.size() || !linesTo.isEmpty(); }
    // Whether the lines after a part the file begins with are sampled.
    [[nodiscard]] bool sampling() const { return !samples.empty(); }

    // The digests of the ends the line last read (the lines-th) reaches: its
    // end, or a place inside it, where an earlier read ended before the line
    // went on. The digest of an end the read starts at (an empty file, a part
    // of nothing but its byte-order mark) is taken before any line.
    void takeDigests(const ImportTextReader& reader, qint64 lines)
    {
        if (nextEnd >= ends.size())
            return;
        const qint64 at = reader.pos();
        for (; nextEnd < ends.size() && ends[nextEnd] <= at; ++nextEnd) {
            const qint64 end = ends[nextEnd];
            take(end, end == at ? reader.digestSoFar() : reader.digestWithin(end), lines);
        }
    }

    // A line that may be a record, after every part the file begins with.
    void sampleAfter(QByteArrayView record)
    {
        for (auto& after : samples)
            after.second.add(record);
    }

    // Hands the counts and samples to the result, lines being the file's.
    void finish(qint64 lines)
    {
        for (auto& after : samples)
            result.samplesAfter.insert(after.first, std::move(after.second));
        for (auto it = linesTo.constBegin(); it != linesTo.constEnd(); ++it) {
            result.linesAfter.insert(it.key(), lines - it.value());
            result.linesBefore.insert(it.key(), it.value());
        }
    }

private:
    void take(qint64 end, const QByteArray& digest, qint64 lines)
    {
        if (digest.isEmpty())
            return;
        result.digests.insert(end, digest);
        if (earlier.contains(end, digest)) {
            linesTo.insert(end, lines);
            samples.emplace_back(end, RecordSample(seed));
        }
    }

    const EarlierParts& earlier;
    const quint64 seed; // of the samples
    Result& result;
    QList<qint64> ends;    // the parts' ends, in order, each once
    qsizetype nextEnd = 0; // the first end the read has not reached
    // The lines read up to each end where the file begins with an earlier
    // part: the lines after it are counted to the file's end.
    QHash<qint64, qint64> linesTo;
    // The samples of the lines after those ends, each filled from the line
    // after the one its end falls in (a list: its elements stay where they are).
    std::list<std::pair<qint64, RecordSample>> samples;
};

// The looks at a line's fields: its counts for the thousands question, the
// dates of an older export, and the dates for the order the format reads them
// in; each stops once it is settled.
class FieldLooks {
public:
    FieldLooks(const Request& request, Result& result)
        : result(result),
          dates(request.dates),
          dateEntry(request.format.Field(clsMergeFormat::Date).Entry.toInt()),
          cutter(request.format) // the looks' own cutters cut as this one does
    {
        if (request.tally)
            tally.emplace(request.format);
        if (request.dateOrder.dateFormat >= 0)
            dateOrder.emplace(request.format, request.dateOrder);
    }

    [[nodiscard]] bool wanted() const { return tallying() || datesWanted() || orderWanted(); }

    // Looks at a line that is not too long to be a record; it is cut once
    // for both looks at its fields.
    void add(QByteArrayView line)
    {
        const bool counts = tallying();
        const bool order = orderWanted();
        MergeLineCutter::Fields fields;
        const bool cut = (counts || order) && cutter.split(line, fields, /*utf8=*/nullptr);
        if (counts)
            tally->add(line, cut ? &fields : nullptr);
        if (datesWanted())
            result.dates.add(ExportDateOrder::CsvField(line, dateEntry));
        if (order)
            dateOrder->add(line, cut ? &fields : nullptr);
    }

    // Hands the tallies to the result (the export's dates are tallied there).
    void finish()
    {
        if (tally)
            result.tally = tally->tally();
        if (dateOrder)
            result.dateOrder = dateOrder->tally();
    }

private:
    [[nodiscard]] bool tallying() const { return tally && !tally->tally().settled(); }
    [[nodiscard]] bool datesWanted() const { return dates && !result.dates.settled(); }
    [[nodiscard]] bool orderWanted() const { return dateOrder && !dateOrder->tally().settled(); }

    Result& result;
    const bool dates;    // the export's dates are tallied for their order
    const int dateEntry; // the date's field, for the export's dates
    const MergeLineCutter cutter;
    std::optional<ThousandsLook::LineTally> tally;
    std::optional<DateOrderLook::LineTally> dateOrder;
};

// The sample of the file's records (RecordSample), every record also looked
// up in the line sketches of earlier merges; and which lines may be records
// at all, for it and for the samples of the lines after a part merged before.
class RecordLook {
public:
    RecordLook(const Request& request, quint64 seed, Result& result)
        : result(result), sampled(request.sample)
    {
        result.sample = RecordSample(seed);
        if (!sampled)
            return;
        headingCut.emplace(request.format);
        // Each line is one probe of the hashes of every earlier merge's sketch.
        for (auto it = request.sketches.constBegin(); it != request.sketches.constEnd(); ++it)
            for (const quint64 hash : it.value())
                sketched[hash] << it.key();
    }

    [[nodiscard]] bool wanted() const { return sampled; }

    // Whether the line may be a record: not blank, not the heading of the
    // program's export, and, when the sample is taken, not the file's first
    // line that is not blank where that is no record (a spreadsheet's column
    // names in any language), which the sample would count as one in its
    // estimate.
    [[nodiscard]] bool isRecord(QByteArrayView line)
    {
        if (MergeRecordCut::Blank(line) || OwnCsvExport::IsHeadingLine(line))
            return false;
        if (!headingCut)
            return true;
        bool record = false;
        try {
            record = headingCut->cut(line);
        } catch (const std::exception&) {
            record = false;
        }
        headingCut.reset();
        return record;
    }

    void add(QByteArrayView record)
    {
        if (!sampled)
            return;
        const quint64 hash = RecordSample::hashOf(record);
        if (!sketched.isEmpty() && sketched.contains(hash))
            found.insert(hash);
        result.sample.add(record, hash);
    }

    // Counts, for each sketch, the hashes of it the sample met.
    void finish()
    {
        for (const quint64 hash : std::as_const(found))
            for (const qint32 merge : sketched.value(hash))
                ++result.sketchFound[merge];
    }

private:
    Result& result;
    const bool sampled; // the request asks for the sample
    // The file's first line that is not blank, cut to know whether it is a record.
    std::optional<MergeRecordCut> headingCut;
    QHash<quint64, QList<qint32>> sketched; // the earlier merges of each sketched hash
    QSet<quint64> found;                    // the sketched hashes met
};

} // namespace

bool Needed(const Request& request)
{
    return request.tally || request.dates || request.sample || request.dateOrder.dateFormat >= 0
        || !request.earlier.isEmpty();
}

Request ForMerge(const QString& path, const clsMergeFormat& format, EarlierParts earlier)
{
    // A file read in the language the format names is read as the user said.
    return Request {path, format, format.NumberLanguage.isEmpty(), std::move(earlier)};
}

bool Run(const Request& request, Result& result, Progress& progress)
{
    result = Result();
    if (!Needed(request))
        return true;
    ImportTextReader reader;
    if (!reader.open(request.path))
        return true;
    result.length = reader.size();
    progress.total.store(reader.size(), std::memory_order_relaxed);
    reader.stopAtOpenedSize(true);

    const quint64 seed = request.seed ? *request.seed : RecordSample::NewSeed();
    EarlierPartsLook earlier(request.earlier, seed, result);
    FieldLooks fields(request, result);
    RecordLook records(request, seed, result);
    qint64 lines = 0;
    earlier.takeDigests(reader, lines);
    QByteArrayView line;
    // The stop flag and the progress are looked at every few thousand lines:
    // often enough to stop within a blink, seldom enough to cost nothing.
    constexpr int CheckEvery = 4096;
    int untilCheck = CheckEvery;
    const auto stopped = [&] {
        progress.read.store(reader.pos(), std::memory_order_relaxed);
        return progress.stop.load(std::memory_order_relaxed);
    };
    while (
        (records.wanted() || fields.wanted() || earlier.wanted()) && reader.readLineBytes(line)) {
        ++lines;
        if (reader.longLine()) {
            // No record (the merge leaves it over): it tells nothing, and is
            // read through piece by piece, for the digests, a stop looked at
            // after each.
            while (reader.readPiece(line))
                if (stopped())
                    return false;
            if (reader.failed())
                break;
        } else {
            fields.add(line);
            if ((records.wanted() || earlier.sampling()) && records.isRecord(line)) {
                records.add(line);
                earlier.sampleAfter(line);
            }
        }
        earlier.takeDigests(reader, lines);
        if (--untilCheck == 0) {
            untilCheck = CheckEvery;
            if (stopped())
                return false;
        }
    }
    progress.read.store(reader.pos(), std::memory_order_relaxed);
    fields.finish();
    earlier.finish(lines);
    records.finish();
    return !progress.stop.load(std::memory_order_relaxed);
}

} // namespace MergeFileScan
