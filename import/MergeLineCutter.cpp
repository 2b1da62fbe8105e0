// MergeLineCutter: report records cut from the bytes of import lines.
#include "import/MergeLineCutter.h"

#include "app/StringUtils.h"
#include "import/ImportTextReader.h"
#include "import/csv.h"

#include <QHashFunctions>

#include <algorithm>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

// Values and key bytes kept per field position and decoding before the memory
// starts over: a file of unique values must not grow it without end.
constexpr qsizetype MemoryLimit = 1 << 16;
constexpr qsizetype KeyBytesLimit = qsizetype(1) << 24;

[[nodiscard]] bool isAscii(QByteArrayView bytes)
{
    for (const char c : bytes)
        if (uchar(c) >= 0x80)
            return false;
    return true;
}

} // namespace

const MergeLineCutter::Value* MergeLineCutter::Memory::find(QByteArrayView bytes, size_t hash) const
{
    if (table.empty())
        return nullptr;
    const size_t mask = table.size() - 1;
    const quint32 check = quint32(quint64(hash) >> 32);
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot slot = table[i];
        if (slot.value < 0)
            return nullptr;
        if (slot.check != check)
            continue;
        const Key& key = keySpans[size_t(slot.value)];
        // An empty text has a null view, which memcmp must never be handed.
        if (key.length == bytes.size()
            && (bytes.empty()
                || std::memcmp(keys.constData() + key.at, bytes.data(), size_t(bytes.size())) == 0))
            return &values[size_t(slot.value)];
    }
}

void MergeLineCutter::Memory::place(size_t hash, qint32 value)
{
    const size_t mask = table.size() - 1;
    size_t i = hash & mask;
    while (table[i].value >= 0)
        i = (i + 1) & mask;
    table[i] = Slot {quint32(quint64(hash) >> 32), value};
}

const MergeLineCutter::Value& MergeLineCutter::Memory::add(
    QByteArrayView bytes, size_t hash, Value value)
{
    if (qsizetype(values.size()) >= MemoryLimit || keys.size() + bytes.size() > KeyBytesLimit)
        clear();
    if (2 * (values.size() + 1) > table.size()) {
        // Twice as many slots, every key placed again.
        table.assign(std::max<size_t>(64, 2 * table.size()), Slot());
        for (size_t v = 0; v < keySpans.size(); ++v)
            place(keySpans[v].hash, qint32(v));
    }
    place(hash, qint32(values.size()));
    keySpans.push_back(Key {keys.size(), bytes.size(), hash});
    keys.append(bytes);
    values.push_back(std::move(value));
    return values.back();
}

void MergeLineCutter::Memory::clear()
{
    table.assign(table.size(), Slot());
    keys.clear();
    keySpans.clear();
    values.clear();
}

MergeLineCutter::MergeLineCutter(const clsMergeFormat& format)
    : format(format), numbers(format.CountLanguage())
{
    usable = true;
    for (int i = 1; i <= clsMergeFormat::FieldCount; ++i) {
        const clsMergeField& f = format.Field(i);
        if (format.Delimited) {
            usable = usable && !f.Entry.isMissing() && f.Entry.toInt() >= 1;
            columns[size_t(i - 1)] = f.Entry.toInt();
        } else {
            usable = usable && !f.Start.isMissing() && !f.FieldLength.isMissing()
                && f.Start.toInt() >= 1 && f.FieldLength.toInt() >= 0;
        }
    }
    if (format.Delimited) {
        const QString resolved = csv::ResolveDelimiter(format.Delimiter);
        usable = usable && resolved.size() == 1 && resolved.at(0).unicode() < 0x80
            && resolved.at(0) != QLatin1Char('"');
        delimiter = usable ? char(resolved.at(0).unicode()) : 0;
        quotedFields = format.Delimiter.compare(QLatin1String("<CSV>"), Qt::CaseInsensitive) == 0;
        for (size_t i = 0; i < byColumn.size(); ++i)
            byColumn[i] = i;
        std::stable_sort(byColumn.begin(), byColumn.end(),
            [this](size_t a, size_t b) { return columns[a] < columns[b]; });
    }
}

const MergeLineCutter::Value& MergeLineCutter::value(int position, QByteArrayView bytes, bool utf8)
{
    Memory& known = memory[size_t(position - 1)][utf8 ? 0 : 1];
    // Qt's hash of short byte strings varies little in its low bits, which
    // pick the slot: they are mixed in from the high ones first.
    quint64 hash = qHash(bytes);
    hash ^= hash >> 33;
    hash *= 0xff51afd7ed558ccdULL;
    hash ^= hash >> 33;
    if (const Value* found = known.find(bytes, size_t(hash)))
        return *found;
    Value v;
    // As the plain path: a delimited field loses its quotes and then the
    // blanks at its edges, a fixed-width one the other way round.
    const QLatin1Char quote('"');
    v.text = ImportTextReader::decode(bytes, utf8);
    v.text = format.Delimited ? StringUtils::Trim(v.text.remove(quote))
                              : StringUtils::Trim(v.text).remove(quote);
    v.accepted = ParseLabData::FieldAccepted(
        position, v.text, format.DateFormat, &v.number, &v.date, numbers);
    return known.add(bytes, size_t(hash), std::move(v));
}

unsigned MergeLineCutter::delimitersIn(const char* bytes, qsizetype count) const
{
    // A bit for each of the count (at most 16) bytes that is the delimiter.
#ifdef __SSE2__
    if (count == 16)
        return unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes)), _mm_set1_epi8(delimiter))));
#endif
    unsigned found = 0;
    for (qsizetype i = 0; i < count; ++i)
        if (bytes[i] == delimiter)
            found |= 1u << i;
    return found;
}

bool MergeLineCutter::split(QByteArrayView line, Fields& parts, bool* utf8) const
{
    if (!usable || (quotedFields && line.contains('"')))
        return false;
    parts = Fields();
    if (utf8)
        *utf8 = true;
    if (format.Delimited) {
        if (utf8)
            *utf8 = line.isValidUtf8();
        // Column by column up to the last one a field takes; the fields of
        // columns beyond the line stay empty. The delimiters are found
        // sixteen bytes a step, with no call (most values are a few bytes).
        const char* const bytes = line.data();
        const qsizetype size = line.size();
        int column = 1;
        qsizetype from = 0;
        size_t next = 0; // in byColumn: the next field to cut
        // Cuts the column that ends at `at`; true once every field is cut.
        const auto columnEnds = [&](qsizetype at) {
            for (; next < byColumn.size() && columns[byColumn[next]] == column; ++next)
                parts[byColumn[next]] = line.sliced(from, at - from);
            ++column;
            from = at + 1;
            return next == byColumn.size();
        };
        for (qsizetype base = 0; base < size; base += 16) {
            const unsigned found = delimitersIn(bytes + base, std::min<qsizetype>(16, size - base));
            for (unsigned rest = found; rest != 0; rest &= rest - 1)
                if (columnEnds(base + qsizetype(__builtin_ctz(rest))))
                    return true;
        }
        columnEnds(size);
        return true;
    }
    if (!isAscii(line))
        return false;
    for (int i = 1; i <= clsMergeFormat::FieldCount; ++i) {
        const clsMergeField& f = format.Field(i);
        const qsizetype start = f.Start.toInt() - 1;
        parts[size_t(i - 1)] = start >= line.size()
            ? QByteArrayView()
            : line.sliced(start, std::min<qsizetype>(f.FieldLength.toInt(), line.size() - start));
    }
    return true;
}

MergeLineCutter::Verdict MergeLineCutter::cut(QByteArrayView line, Record& record)
{
    Fields parts;
    bool utf8 = true;
    if (!split(line, parts, &utf8))
        return Verdict::Undecided;
    bool valid = true;
    const Value* values[clsMergeFormat::FieldCount];
    for (int i = 0; i < clsMergeFormat::FieldCount && valid; ++i) {
        values[i] = &value(i + 1, parts[size_t(i)], utf8);
        valid = values[i]->accepted;
    }
    if (!valid)
        return Verdict::Invalid;
    record.adverseEvent = &values[0]->text;
    record.drug = &values[1]->text;
    record.numAEs = &values[2]->text;
    record.numRisk = &values[3]->text;
    record.date = &values[4]->text;
    record.reportDate = values[4]->date;
    record.count = values[2]->number;
    record.atRisk = values[3]->number;
    return Verdict::Valid;
}
