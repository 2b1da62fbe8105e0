// MergeLineCutter: report records cut from the bytes of import lines.
#include "MergeLineCutter.h"

#include "ImportTextReader.h"
#include "StringUtils.h"
#include "csv.h"

#include <cstring>

namespace {

// Values kept per field position and decoding before the memory starts over:
// a file of unique values must not grow it without end.
constexpr qsizetype MemoryLimit = 1 << 16;

bool isAscii(QByteArrayView bytes)
{
    for (const char c : bytes)
        if (uchar(c) >= 0x80)
            return false;
    return true;
}

} // namespace

MergeLineCutter::MergeLineCutter(const clsMergeFormat& format) : format(format)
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
        for (const int entry : columns)
            lastColumn = std::max(lastColumn, entry);
    }
}

const MergeLineCutter::Value& MergeLineCutter::value(int position, QByteArrayView bytes, bool utf8)
{
    QHash<QByteArray, Value>& known = memory[size_t(position - 1)][utf8 ? 0 : 1];
    const auto found = known.constFind(QByteArray::fromRawData(bytes.data(), bytes.size()));
    if (found != known.constEnd())
        return found.value();
    if (known.size() >= MemoryLimit)
        known.clear();
    Value v;
    // As the plain path: a delimited field loses its quotes and then the
    // blanks at its edges, a fixed-width one the other way round.
    const QLatin1Char quote('"');
    v.text = ImportTextReader::decode(bytes, utf8);
    v.text = format.Delimited ? StringUtils::Trim(v.text.remove(quote))
                              : StringUtils::Trim(v.text).remove(quote);
    v.accepted
        = ParseLabData::FieldAccepted(position, v.text, format.DateFormat, &v.number, &v.date);
    return known.insert(QByteArray(bytes.data(), bytes.size()), v).value();
}

MergeLineCutter::Verdict MergeLineCutter::cut(QByteArrayView line, Record& record)
{
    if (!usable || (quotedFields && line.contains('"')))
        return Verdict::Undecided;
    std::array<QByteArrayView, clsMergeFormat::FieldCount> parts;
    bool utf8 = true;
    if (format.Delimited) {
        utf8 = line.isValidUtf8();
        // Column by column up to the last one a field takes; the fields of
        // columns beyond the line stay empty.
        int column = 1;
        qsizetype from = 0;
        for (;;) {
            const void* at = std::memchr(line.data() + from, delimiter, size_t(line.size() - from));
            const qsizetype stop = at ? static_cast<const char*>(at) - line.data() : line.size();
            for (int i = 0; i < clsMergeFormat::FieldCount; ++i)
                if (columns[size_t(i)] == column)
                    parts[size_t(i)] = line.sliced(from, stop - from);
            if (!at || column == lastColumn)
                break;
            ++column;
            from = stop + 1;
        }
    } else {
        if (!isAscii(line))
            return Verdict::Undecided;
        for (int i = 1; i <= clsMergeFormat::FieldCount; ++i) {
            const clsMergeField& f = format.Field(i);
            const qsizetype start = f.Start.toInt() - 1;
            parts[size_t(i - 1)] = start >= line.size()
                ? QByteArrayView()
                : line.sliced(
                    start, std::min<qsizetype>(f.FieldLength.toInt(), line.size() - start));
        }
    }
    bool valid = true;
    const Value* values[clsMergeFormat::FieldCount];
    for (int i = 0; i < clsMergeFormat::FieldCount && valid; ++i) {
        values[i] = &value(i + 1, parts[size_t(i)], utf8);
        valid = values[i]->accepted;
    }
    if (!valid)
        return Verdict::Invalid;
    ParseLabData::RecordFields& fields = record.fields;
    fields.adverseEvent = values[0]->text;
    fields.drug = values[1]->text;
    fields.numAEs = values[2]->text;
    fields.numRisk = values[3]->text;
    fields.date = values[4]->text;
    fields.reportDate = values[4]->date;
    record.count = values[2]->number;
    record.atRisk = values[3]->number;
    return Verdict::Valid;
}
