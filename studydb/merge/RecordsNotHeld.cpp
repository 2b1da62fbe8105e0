// RecordsNotHeld: the study's records, each answering for one line.
#include "studydb/merge/RecordsNotHeld.h"

#include "studydb/CountText.h"
#include "studydb/SqliteStatement.h"

#include <QHashFunctions>

#include <algorithm>
#include <bit>

namespace {

// A hash step: splitmix64's finaliser of the value mixed into h, which
// spreads it over all 64 bits.
[[nodiscard]] quint64 mix(quint64 h, quint64 value)
{
    quint64 z = h ^ (value + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2));
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

// The values of a slot that hold no record: a record's value never has its
// upper half 0.
constexpr quint64 Empty = 0;
constexpr quint64 Taken = 1;
// The bit of a slot whose report a stored line of its day (another count)
// corrects; a record's value never has it.
constexpr quint64 Corrected = 1;
constexpr quint64 DayBits = ~quint64(0) << 32;

// A record's value: its adverse event, drug and day hashed in the upper half
// (so that the reports of a day start from one slot), the whole record hashed
// in the lower half, its lowest bit clear.
[[nodiscard]] quint64 keyOf(
    qint64 ae, qint64 drug, qint64 date, qint64 orgAE, qint64 orgDrug, double count, double atRisk)
{
    quint64 day = 0;
    for (const quint64 value :
        {quint64(ae), quint64(drug), quint64(date), quint64(orgAE), quint64(orgDrug)})
        day = mix(day, value);
    const quint64 record
        = mix(mix(day, std::bit_cast<quint64>(count + 0.0)), std::bit_cast<quint64>(atRisk + 0.0));
    const quint64 upper = (day & DayBits) == 0 ? quint64(1) << 32 : day & DayBits;
    return upper | (record & ~DayBits & ~Corrected);
}

// Whether the slot holds a report of the record's day that no line took.
[[nodiscard]] bool ofDay(quint64 slot, quint64 record)
{
    return slot > Taken && (slot & DayBits) == (record & DayBits);
}

// The most hashes room is made for before the reports are read (1 GB): a
// study with more grows the array as it is read.
constexpr qint64 MostReserved = qint64(1) << 27;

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
    for (const quint64 key : keys) {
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
    const quint64 wanted = keyOf(ae.aliasedTo, drug.aliasedTo, day.value(), ae.id, drug.id,
        CountText::value(record.count), CountText::value(record.atRisk));
    // A slot a line took stays in the way of the others, so that every
    // report of the record, and of its day, is still found after it.
    const size_t mask = table.size() - 1;
    const size_t home = slotOf(wanted);
    size_t open = table.size(); // a report of its day no line took or corrects
    for (size_t at = home; table[at] != Empty; at = (at + 1) & mask) {
        const quint64 slot = table[at];
        if ((slot & ~Corrected) == wanted) {
            table[at] = Taken;
            ++found;
            // The line its correction was told beside corrects another
            // report of the day no line took, or none.
            if ((slot & Corrected) != 0 && !markCorrected(home, wanted))
                --beside;
            return false;
        }
        if (open == table.size() && ofDay(slot, wanted) && (slot & Corrected) == 0)
            open = at;
    }
    if (open != table.size()) {
        table[open] |= Corrected;
        ++beside;
    }
    return true;
}

bool RecordsNotHeld::markCorrected(size_t home, quint64 record)
{
    const size_t mask = table.size() - 1;
    for (size_t at = home; table[at] != Empty; at = (at + 1) & mask)
        if (ofDay(table[at], record) && (table[at] & Corrected) == 0) {
            table[at] |= Corrected;
            return true;
        }
    return false;
}
