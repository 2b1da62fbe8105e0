// RecordsNotHeld: the study's records, each answering for one line.
#include "studydb/merge/RecordsNotHeld.h"

#include "studydb/CountText.h"
#include "studydb/SqliteStatement.h"

#include <QHashFunctions>

#include <algorithm>
#include <bit>

namespace {

// The record's hash: its seven stored values folded by splitmix64's
// finaliser, which spreads them over all 64 bits.
[[nodiscard]] quint64 mix(quint64 h, quint64 value)
{
    quint64 z = h ^ (value + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2));
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

[[nodiscard]] quint64 keyOf(
    qint64 ae, qint64 drug, qint64 date, qint64 orgAE, qint64 orgDrug, double count, double atRisk)
{
    quint64 h = 0;
    for (const quint64 value :
        {quint64(ae), quint64(drug), quint64(date), quint64(orgAE), quint64(orgDrug),
            std::bit_cast<quint64>(count + 0.0), std::bit_cast<quint64>(atRisk + 0.0)})
        h = mix(h, value);
    return h;
}

// The most hashes room is made for before the reports are read (1 GB): a
// study with more grows the array as it is read.
constexpr qint64 MostReserved = qint64(1) << 27;

// The values of a slot that hold no record's hash: a record's hash is never
// one of them (hashes 0 and 1 are taken as 2 and 3).
constexpr quint64 Empty = 0;
constexpr quint64 Taken = 1;

quint64 slotKey(quint64 hash)
{
    return hash < 2 ? hash + 2 : hash;
}

} // namespace

RecordsNotHeld::RecordsNotHeld(sqlite3* study, const Progress& progress, bool& stopped)
{
    stopped = false;
    std::vector<quint64> keys; // the hashes as read
    qint64 total = 0;
    {
        // Each in a query of its own: SQLite looks up a lone MIN or MAX of
        // the key at once, but reads the whole table for the two together,
        // seconds in a study of millions of reports before the gauge moves.
        SqliteStatement count(study,
            "SELECT (SELECT MIN(\"ID\") FROM \"Report\"), (SELECT MAX(\"ID\") FROM \"Report\")");
        if (count.step())
            total = count.intAt(1);
        // Room for a report each ID of their range, at most: what no report
        // takes is never touched, and costs no memory.
        if (total > 0)
            keys.reserve(size_t(std::min<qint64>(total - count.intAt(0) + 1, MostReserved)));
    }
    SqliteStatement all(study,
        "SELECT \"AEID\", \"DrugID\", \"SampleDateID\", \"OrgAEID\", \"OrgDrugID\", \"Count\","
        " \"AtRisk\", \"ID\" FROM \"Report\"");
    // Reading takes most of the time; the table is filled in the rest.
    constexpr double ReadShare = 0.85;
    // Often enough that the gauge moves in the first second on a loaded
    // machine; a telling is an atomic store.
    constexpr int TellEvery = 8192;
    while (all.step()) {
        keys.push_back(keyOf(all.intAt(0), all.intAt(1), all.intAt(2), all.intAt(3), all.intAt(4),
            CountText::value(all.doubleAt(5)), CountText::value(all.doubleAt(6))));
        if (progress && keys.size() % TellEvery == 0
            && !progress(
                total > 0 ? ReadShare * std::min(1.0, double(all.intAt(7)) / double(total)) : 0)) {
            stopped = true;
            return;
        }
    }
    read = qint64(keys.size());
    // A third to two thirds of the table taken: a look-up reads one slot, or
    // a few side by side.
    const int bits = std::max(1, int(std::bit_width(keys.size() + keys.size() / 2)));
    shift = 64 - bits;
    table.assign(size_t(1) << bits, Empty);
    const size_t mask = table.size() - 1;
    size_t filled = 0;
    for (const quint64 hash : keys) {
        const quint64 key = slotKey(hash);
        size_t at = slotOf(key);
        while (table[at] != Empty)
            at = (at + 1) & mask;
        table[at] = key;
        if (progress && ++filled % TellEvery == 0
            && !progress(ReadShare + (1 - ReadShare) * double(filled) / double(keys.size()))) {
            stopped = true;
            return;
        }
    }
}

bool RecordsNotHeld::rowOf(const BatchNames& names, QHash<QString, BatchNamedRow>& met,
    const QString& name, BatchNamedRow& row)
{
    const auto seen = met.constFind(name);
    if (seen != met.constEnd()) {
        row = seen.value();
        return row.id != 0;
    }
    const auto found = names.rows.constFind(BatchAddState::nameKey(name));
    row = found == names.rows.constEnd() ? BatchNamedRow {} : found.value();
    // A name not found yet may be added by the merge: looked up again then.
    if (row.id != 0)
        met.insert(name, row);
    return row.id != 0;
}

bool RecordsNotHeld::notHeld(const BatchAddState& names, const MergeLineCutter::Record& record)
{
    BatchNamedRow ae, drug;
    if (!rowOf(names.adverseEvents, adverseEvents, *record.adverseEvent, ae)
        || !rowOf(names.drugs, drugs, *record.drug, drug))
        return true;
    const auto day = names.dates.constFind(record.reportDate.toJulianDay());
    if (day == names.dates.constEnd())
        return true;
    const quint64 key = keyOf(ae.aliasedTo, drug.aliasedTo, day.value(), ae.id, drug.id,
        CountText::value(record.count), CountText::value(record.atRisk));
    // A slot a line took stays in the way of the others, so that every
    // report of the record is still found after it.
    const quint64 wanted = slotKey(key);
    const size_t mask = table.size() - 1;
    for (size_t at = slotOf(wanted); table[at] != Empty; at = (at + 1) & mask) {
        if (table[at] == wanted) {
            table[at] = Taken;
            ++found;
            return false;
        }
    }
    return true;
}
