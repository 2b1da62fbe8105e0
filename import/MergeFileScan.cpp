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

    QList<qint64> ends = request.earlier.keys();
    std::sort(ends.begin(), ends.end());
    ends.erase(std::unique(ends.begin(), ends.end()), ends.end());
    qsizetype nextEnd = 0;
    qint64 lines = 0;
    // The lines read up to each end where the file begins with an earlier
    // part: the lines after it are counted to the file's end.
    QHash<qint64, qint64> linesTo;
    // The samples of the lines after those ends, each filled from the line
    // after the one its end falls in (a list: its elements stay where they are).
    std::list<std::pair<qint64, RecordSample>> sampling;
    const auto take = [&](qint64 end, const QByteArray& digest) {
        if (digest.isEmpty())
            return;
        result.digests.insert(end, digest);
        if (request.earlier.contains(end, digest)) {
            linesTo.insert(end, lines);
            sampling.emplace_back(end, RecordSample());
        }
    };
    // The digests of the ends the line last read reaches: its end, or a
    // place inside it, where an earlier read ended before the line went on.
    // The digest of an end the read starts at (an empty file, a part of
    // nothing but its byte-order mark) is taken before any line.
    const auto takeDigests = [&] {
        const qint64 at = reader.pos();
        for (; nextEnd < ends.size() && ends[nextEnd] <= at; ++nextEnd) {
            const qint64 end = ends[nextEnd];
            take(end, end == at ? reader.digestSoFar() : reader.digestWithin(end));
        }
    };
    std::optional<ThousandsLook::LineTally> tally;
    if (request.tally)
        tally.emplace(request.format);
    const auto tallying = [&] { return tally && !tally->tally().settled(); };
    const int dateEntry = request.format.Field(clsMergeFormat::Date).Entry.toInt();
    const auto datesWanted = [&] { return request.dates && !result.dates.settled(); };
    std::optional<DateOrderLook::LineTally> dateOrder;
    if (request.dateOrder.dateFormat >= 0)
        dateOrder.emplace(request.format, request.dateOrder);
    const auto orderWanted = [&] { return dateOrder && !dateOrder->tally().settled(); };
    // The looks' own cutters cut as this one does: the same format.
    const MergeLineCutter fieldCutter(request.format);

    // A heading is the file's first line that is not blank, when it is no
    // record: a spreadsheet's column names in any language. It is no record
    // of the sample's, which would count it as one in its estimate.
    std::optional<MergeRecordCut> headingCut;
    if (request.sample)
        headingCut.emplace(request.format);
    const auto isRecord = [&](QByteArrayView first) {
        try {
            return headingCut->cut(first);
        } catch (const std::exception&) {
            return false;
        }
    };

    // Each line is one probe of the hashes of every earlier merge's sketch.
    QHash<quint64, QList<qint32>> sketched;
    if (request.sample)
        for (auto it = request.sketches.constBegin(); it != request.sketches.constEnd(); ++it)
            for (const quint64 hash : it.value())
                sketched[hash] << it.key();
    QSet<quint64> found; // the sketched hashes met
    const auto sampleLine = [&](QByteArrayView record) {
        const quint64 hash = RecordSample::hashOf(record);
        if (!sketched.isEmpty() && sketched.contains(hash))
            found.insert(hash);
        result.sample.add(record, hash);
    };

    takeDigests();
    QByteArrayView line;
    // The stop flag and the progress are looked at every few thousand lines:
    // often enough to stop within a blink, seldom enough to cost nothing.
    constexpr int CheckEvery = 4096;
    int untilCheck = CheckEvery;
    const auto stopped = [&] {
        progress.read.store(reader.pos(), std::memory_order_relaxed);
        return progress.stop.load(std::memory_order_relaxed);
    };
    while ((request.sample || tallying() || datesWanted() || orderWanted() || nextEnd < ends.size()
               || !linesTo.isEmpty())
        && reader.readLineBytes(line)) {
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
            // The line is cut once for both looks at its fields.
            const bool counts = tallying();
            const bool order = orderWanted();
            MergeLineCutter::Fields fields;
            const bool cut = (counts || order) && fieldCutter.split(line, fields, /*utf8=*/nullptr);
            if (counts)
                tally->add(line, cut ? &fields : nullptr);
            if (datesWanted())
                result.dates.add(ExportDateOrder::CsvField(line, dateEntry));
            if ((request.sample || !sampling.empty()) && !MergeRecordCut::Blank(line)
                && !OwnCsvExport::IsHeadingLine(line)) {
                // The file's first line may be a heading in any language.
                bool record = true;
                if (headingCut) {
                    record = isRecord(line);
                    headingCut.reset();
                }
                if (record && request.sample)
                    sampleLine(line);
                if (record)
                    for (auto& after : sampling)
                        after.second.add(line);
            }
            if (order)
                dateOrder->add(line, cut ? &fields : nullptr);
        }
        if (nextEnd < ends.size())
            takeDigests();
        if (--untilCheck == 0) {
            untilCheck = CheckEvery;
            if (stopped())
                return false;
        }
    }
    progress.read.store(reader.pos(), std::memory_order_relaxed);
    if (tally)
        result.tally = tally->tally();
    if (dateOrder)
        result.dateOrder = dateOrder->tally();
    for (auto& after : sampling)
        result.samplesAfter.insert(after.first, std::move(after.second));
    for (const quint64 hash : std::as_const(found))
        for (const qint32 merge : sketched.value(hash))
            ++result.sketchFound[merge];
    for (auto it = linesTo.constBegin(); it != linesTo.constEnd(); ++it) {
        result.linesAfter.insert(it.key(), lines - it.value());
        result.linesBefore.insert(it.key(), it.value());
    }
    return !progress.stop.load(std::memory_order_relaxed);
}

} // namespace MergeFileScan
