// SampleGroup: combines the samples of one plotted point into one number.
//
// The sample list is a date-ordered MemoryRecordset with the columns Date,
// Result (the number of adverse events), Limit (the number at risk),
// boolDetected and boolOutlier (empty counts as False), Well and Constituent
// (read only when a drug or adverse-event filter is given) and optionally
// chkIncludeSample (a row whose value is set and not True is left out; an
// empty value keeps it). SampleRows reads the columns of every row once, so a
// whole series costs one pass over the recordset whatever its groups.
//
// Date rule: a date value (or a text "yyyy-mm-dd", as the study stores dates)
// gives its yyyymmdd number; a 32-bit integer column holding a number below
// 18,000,000 holds a day number (day 0 is 30 December 1899) and gives that
// day's yyyymmdd; any other value is taken as a yyyymmdd number.
//
// Results, limits and the running total are doubles: a count stays whole up
// to 2^53, where single precision already lost counts above 2^24.
#pragma once

#include "analysis/clsStatOptions.h"
#include "studydb/MemoryRecordset.h"

#include <QString>

#include <vector>

// The columns of a sample list as the group reader needs them.
class SampleRows {
public:
    // One sample.
    struct Row {
        qint32 Date = 0;        // yyyymmdd by the date rule
        double Result = 0;      // valid when HasResult
        double Limit = 0;       // valid when HasLimit
        bool HasResult = false; // Result is not empty
        bool HasLimit = false;  // Limit is not empty
        bool Detected = false;  // boolDetected is True
        bool Outlier = false;   // boolOutlier is True
        bool Skipped = false;   // chkIncludeSample is set and not True
        bool Included = false;  // chkIncludeSample is True
    };

    // Reads the rows. DatabaseError 3265 when Date, Result, Limit, boolDetected
    // or boolOutlier is missing. Well and Constituent are read from samples when
    // asked for, so it must outlive this object.
    explicit SampleRows(const MemoryRecordset& samples);

    [[nodiscard]] qsizetype size() const { return qsizetype(rows.size()); }
    [[nodiscard]] const Row& at(qsizetype i) const { return rows[size_t(i)]; }
    [[nodiscard]] bool hasIncludeColumn() const { return includeColumn; }
    // The first row at or after from whose date is at least date (rows in
    // ascending date order), size() when there is none.
    [[nodiscard]] qsizetype FirstOnOrAfter(qsizetype from, qint32 date) const;
    // Well and Constituent of a row; DatabaseError 3265 when the list lacks the column.
    [[nodiscard]] QString Well(qsizetype i) const;
    [[nodiscard]] QString Constituent(qsizetype i) const;

    // The yyyymmdd of a Date value by the date rule (fieldIsInt: the column is
    // a 32-bit integer column).
    [[nodiscard]] static qint32 DateNumber(const QVariant& value, bool fieldIsInt);

private:
    [[nodiscard]] QString Text(qsizetype i, int column) const;

    const MemoryRecordset* source; // the list the rows were read from
    std::vector<Row> rows;
    int wellColumn = -1;        // Well in source, -1 when missing
    int constituentColumn = -1; // Constituent in source, -1 when missing
    bool includeColumn = false; // the list has chkIncludeSample
};

namespace SampleGroup {

// What a group gave.
struct Result {
    bool Detected = false;    // a detect was counted: the point is a detect
    double Total = 0;         // sum of the counted values
    qint32 Count = 0;         // samples counted
    bool AllOutliers = false; // some samples were outliers and none was not
};

// Reads the group that starts at row `row`: the consecutive rows whose date
// lies within start..end (a bound of 0 or less is none) and, when filters are
// given, whose Well and Constituent equal them (letter case ignored). Leaves
// `row` on the first row after the group (unchanged when the first row is
// already outside). The options read are CombineND, NDNumericalValue,
// ClassifyJValue, DiscardManualOutliers and UseJValue.
//
// Which rows take part and which of them are detects is settled once per
// group and used throughout: rows left out by chkIncludeSample never take
// part; with DiscardManualOutliers the outliers take part only in a group of
// nothing but outliers; a detect takes part as a detect only with a Result. A
// non-detect with neither Result nor Limit has no value and is not counted.
[[nodiscard]] Result ReadSampleSeries(const SampleRows& samples, qsizetype& row, qint32 start,
    qint32 end, const QString& drugFilter, const QString& aeFilter, const clsStatOptions& options);

} // namespace SampleGroup
