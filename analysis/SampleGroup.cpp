// SampleGroup: the group reader of the sample-series reader, over the sample
// rows read once.
#include "analysis/SampleGroup.h"

#include "app/TypeConvUtils.h"
#include "studydb/DatabaseError.h"

#include <QDate>
#include <QDateTime>
#include <QSqlField>

#include <algorithm>

namespace {

// Every missing-column failure here goes through this one throw. It fires whether a required
// column is absent when the rows are read or Well or Constituent is asked for later, so the caller
// sees the same error number, 3265, either way.
[[noreturn]] void MissingColumn()
{
    throw DatabaseError(QStringLiteral("Item cannot be found in the collection corresponding to "
                                       "the requested name or ordinal."),
        3265);
}

[[nodiscard]] int RequiredColumn(const QSqlRecord& structure, const char* name)
{
    // The index of a required column, never negative: a missing name throws instead of returning
    // -1.
    const int i = structure.indexOf(QString::fromLatin1(name));
    if (i < 0)
        MissingColumn();
    return i;
}

[[nodiscard]] bool IsEmpty(const QVariant& v)
{
    // A variant that holds no value and one that holds a null both count as empty.
    return !v.isValid() || v.isNull();
}

// A Boolean column's value: True for a true Boolean or a non-zero number, or
// the text "True"; empty and anything else is False.
[[nodiscard]] bool IsTrue(const QVariant& v)
{
    if (IsEmpty(v))
        return false;
    // Text is trimmed, then taken as "True" in any case, or else as a number. For example, " 1 "
    // is true, while "0", "False" and "yes" are false ("yes" parses as no number).
    if (v.metaType().id() == QMetaType::QString) {
        const QString t = v.toString().trimmed();
        if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
            return true;
        bool ok = false;
        const double n = t.toDouble(&ok);
        return ok && n != 0;
    }
    return v.toBool();
}

// A number column's value; false when empty.
[[nodiscard]] bool NumberOf(const QVariant& v, double& out)
{
    // An empty value returns false and leaves out untouched. A value that is set but is no number
    // throws Type mismatch (13) instead of passing as empty.
    if (IsEmpty(v))
        return false;
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok)
        throw DatabaseError(QStringLiteral("Type mismatch"), 13);
    out = d;
    return true;
}

[[nodiscard]] bool IsInt32(const QMetaType& type)
{
    return type.id() == QMetaType::Int;
}

} // namespace

qint32 SampleRows::DateNumber(const QVariant& value, bool fieldIsInt)
{
    // An empty date gives 0, which no start or end bound above 0 lets into a group.
    if (IsEmpty(value))
        return 0;
    switch (value.metaType().id()) {
    case QMetaType::QDate:
        return TypeConvUtils::DateToYYYYMMDD(value.toDate());
    case QMetaType::QDateTime:
        return TypeConvUtils::DateToYYYYMMDD(value.toDateTime());
    case QMetaType::QString: {
        const QString text = value.toString().trimmed();
        // Only a text of at least 10 characters with '-' at index 4 is tried as an ISO date. An
        // invalid one, such as month 13, falls through to the integer parse below, fails there on
        // the '-', and throws.
        if (text.size() >= 10 && text.at(4) == u'-') {
            const QDate date = QDate::fromString(text.left(10), Qt::ISODate);
            if (date.isValid())
                return TypeConvUtils::DateToYYYYMMDD(date);
        }
        break;
    }
    default:
        break;
    }
    bool ok = false;
    const qint64 n = value.toLongLong(&ok);
    if (!ok)
        throw DatabaseError(QStringLiteral("Type mismatch"), 13);
    // Only an integer column turns small numbers into day counts. An eight-digit yyyymmdd is at
    // least 10,000,000, and any from year 1800 on is 18,000,000 or more, so it passes through
    // unchanged.
    if (fieldIsInt && n < 18000000) {
        static const QDate dayZero(1899, 12, 30);
        return TypeConvUtils::DateToYYYYMMDD(dayZero.addDays(n));
    }
    return qint32(n);
}

SampleRows::SampleRows(const MemoryRecordset& samples) : source(&samples)
{
    const QSqlRecord& s = samples.structure;
    // The five required columns are checked before any row is read, so a missing one throws before
    // rows is filled.
    const int date = RequiredColumn(s, "Date");
    const int result = RequiredColumn(s, "Result");
    const int limit = RequiredColumn(s, "Limit");
    const int detected = RequiredColumn(s, "boolDetected");
    const int outlier = RequiredColumn(s, "boolOutlier");
    const int include = s.indexOf(QStringLiteral("chkIncludeSample"));
    wellColumn = s.indexOf(QStringLiteral("Well"));
    constituentColumn = s.indexOf(QStringLiteral("Constituent"));
    includeColumn = include >= 0;
    // The Date column's type is read once from the structure, not from each value, so every row is
    // dated by the same rule.
    const bool dateIsInt = IsInt32(s.field(date).metaType());

    // Row i here is row i of the source, which Text relies on to read Well and Constituent from
    // the same row.
    rows.resize(size_t(samples.rows.size()));
    for (qsizetype i = 0; i < samples.rows.size(); ++i) {
        const QSqlRecord& r = samples.rows.at(i);
        Row& row = rows[size_t(i)];
        row.Date = DateNumber(r.value(date), dateIsInt);
        row.HasResult = NumberOf(r.value(result), row.Result);
        row.HasLimit = NumberOf(r.value(limit), row.Limit);
        row.Detected = IsTrue(r.value(detected));
        row.Outlier = IsTrue(r.value(outlier));
        // Without chkIncludeSample, Included and Skipped stay false for every row, so every row
        // takes part.
        if (includeColumn) {
            const QVariant v = r.value(include);
            row.Included = IsTrue(v);
            // An empty value neither skips the row nor marks it Included.
            row.Skipped = !IsEmpty(v) && !row.Included;
        }
    }
}

qsizetype SampleRows::FirstOnOrAfter(qsizetype from, qint32 date) const
{
    from = std::clamp<qsizetype>(from, 0, size());
    // A binary search from the clamped start. It needs ascending dates from there on; for example,
    // dates 1, 3, 3, 5 and date 3 give index 1.
    const auto it = std::partition_point(
        rows.begin() + from, rows.end(), [date](const Row& row) { return row.Date < date; });
    return qsizetype(it - rows.begin());
}

QString SampleRows::Text(qsizetype i, int column) const
{
    // Well or Constituent that is absent from the list throws only here, when a filter asks for
    // it.
    if (column < 0)
        MissingColumn();
    return source->rows.at(i).value(column).toString();
}

QString SampleRows::Well(qsizetype i) const
{
    return Text(i, wellColumn);
}

QString SampleRows::Constituent(qsizetype i) const
{
    return Text(i, constituentColumn);
}

namespace SampleGroup {

namespace {

[[nodiscard]] bool IsJValue(const SampleRows::Row& r, const clsStatOptions& o)
{
    // For example, a non-detect with Result 4 and Limit 10 is a J value, while one with Result 10
    // and Limit 10 is not.
    return !r.Detected && o.UseJValue && r.HasResult && r.Result != 0
        && (!r.HasLimit || r.Limit != r.Result);
}

[[nodiscard]] bool IsDetect(const SampleRows::Row& r, bool jValue, const clsStatOptions& o)
{
    return r.Detected || (jValue && o.ClassifyJValue == clsStatOptions::JIsDetect);
}

// The contribution of a non-detect's value by NDNumericalValue.
[[nodiscard]] double Contribution(double v, bool jValue, const clsStatOptions& o)
{
    // A J value always keeps its full value; a setting other than NDLimit or NDLimitOverTwo makes
    // a non-detect contribute 0.
    if (o.NDNumericalValue == clsStatOptions::NDLimit || jValue)
        return v;
    if (o.NDNumericalValue == clsStatOptions::NDLimitOverTwo)
        return v / 2;
    return 0;
}

} // namespace

Result ReadSampleSeries(const SampleRows& samples, qsizetype& row, qint32 start, qint32 end,
    const QString& drugFilter, const QString& aeFilter, const clsStatOptions& options)
{
    // The group: rows from `row` up to the first that falls outside.
    auto inGroup = [&](qsizetype i) {
        // The group ends at the first row that fails any test; no row is passed over, so a group
        // is always consecutive rows.
        if (i >= samples.size())
            return false;
        if (!drugFilter.isEmpty() && samples.Well(i).compare(drugFilter, Qt::CaseInsensitive) != 0)
            return false;
        if (!aeFilter.isEmpty()
            && samples.Constituent(i).compare(aeFilter, Qt::CaseInsensitive) != 0)
            return false;
        const qint32 date = samples.at(i).Date;
        if (start > 0 && date < start)
            return false;
        if (end > 0 && date > end)
            return false;
        return true;
    };
    // A negative row starts at 0, and row is then set to 0 even when the group is empty.
    const qsizetype first = std::max<qsizetype>(row, 0);
    qsizetype last = first;
    bool anyOutlier = false, anyNonOutlier = false;
    while (inGroup(last)) {
        const SampleRows::Row& r = samples.at(last);
        // Skipped rows count as neither outlier nor non-outlier, so they decide neither
        // AllOutliers nor whether outliers are discarded.
        if (!r.Skipped) {
            if (r.Outlier)
                anyOutlier = true;
            else
                anyNonOutlier = true;
        }
        ++last;
    }

    // Which rows take part, decided once for both passes.
    auto takesPart = [&](const SampleRows::Row& r) {
        if (r.Skipped)
            return false;
        return !(r.Outlier && options.DiscardManualOutliers && anyNonOutlier);
    };

    // Facts of the group: is there a counted detect, and the largest one.
    bool anyDetect = false;
    double largestDetect = 0;
    // This pass must come first: NDDilution in the next pass needs the largest counted detect, and
    // the pooled case needs to know whether there was any detect.
    for (qsizetype i = first; i < last; ++i) {
        const SampleRows::Row& r = samples.at(i);
        if (!takesPart(r) || !IsDetect(r, IsJValue(r, options), options) || !r.HasResult)
            continue;
        largestDetect = anyDetect ? std::max(largestDetect, r.Result) : r.Result;
        anyDetect = true;
    }

    Result out;
    const qint32 mode = options.CombineND;
    // With no counted detect, NDDilution and NDAggregate both collapse the group to its smallest
    // non-detect value.
    const bool pooledNoDetect
        = !anyDetect && (mode == clsStatOptions::NDDilution || mode == clsStatOptions::NDAggregate);
    bool haveSmallest = false;
    double smallest = 0;
    for (qsizetype i = first; i < last; ++i) {
        const SampleRows::Row& r = samples.at(i);
        if (!takesPart(r))
            continue;
        const bool jValue = IsJValue(r, options);
        if (IsDetect(r, jValue, options)) {
            if (!r.HasResult)
                continue;
            out.Detected = true;
            out.Total += r.Result;
            ++out.Count;
            continue;
        }
        if (pooledNoDetect) {
            // No detect: the group becomes its smallest non-detect value.
            double v = 0;
            if (!r.HasLimit || jValue) {
                if (!r.HasResult)
                    continue;
                v = r.Result;
            } else if (options.NDNumericalValue == clsStatOptions::NDLimit) {
                v = r.Limit;
            } else if (options.NDNumericalValue == clsStatOptions::NDLimitOverTwo) {
                v = r.Limit / 2;
            }
            ++out.Count;
            // The first value is taken whatever it is; later values replace it only when positive
            // and smaller. For example, 5, 0, 3 gives 3.
            if (!haveSmallest || (v > 0 && v < smallest))
                smallest = v;
            haveSmallest = true;
            continue;
        }
        double v = 0;
        switch (mode) {
        case clsStatOptions::NDDiscard:
            // Under NDDiscard, a non-detect counts only when the list has chkIncludeSample and the
            // row is True; it is then valued as under NDAverage.
            if (!(samples.hasIncludeColumn() && r.Included))
                continue;
            [[fallthrough]];
        case clsStatOptions::NDAverage:
        default:
            if (r.HasLimit && !jValue)
                v = r.Limit;
            else if (r.HasResult)
                v = r.Result;
            else
                continue;
            break;
        case clsStatOptions::NDDilution:
            // For example, with a largest detect of 8, a non-detect with Limit 10 is dropped and
            // one with Limit 5 counts, at its Result if present.
            if (!r.HasLimit || r.Limit > largestDetect)
                continue;
            v = r.HasResult ? r.Result : r.Limit;
            break;
        case clsStatOptions::NDAggregate:
            // With a detect in the group, NDAggregate drops every non-detect, so only the detects
            // are summed.
            continue;
        }
        ++out.Count;
        // Every counted non-detect, NDDilution's included, passes through Contribution, so
        // NDNumericalValue still sets its share.
        out.Total += Contribution(v, jValue, options);
    }
    if (pooledNoDetect) {
        // A pooled group counts as one sample of its smallest value, and Detected stays false.
        out.Total = haveSmallest ? smallest : 0;
        if (out.Count > 0)
            out.Count = 1;
    }
    out.AllOutliers = anyOutlier && !anyNonOutlier;
    row = last;
    return out;
}

} // namespace SampleGroup
