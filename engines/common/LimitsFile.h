// LimitsFile: limits.in, the hand-over from the inter-drug tables engine to the inter-drug
// graphs engine: one record per adverse event and comparator, adverse events outer and
// comparators inner whatever the sort order, matched to pairs by position alone.
//
// Full record (2I4,2F20.4,1X,A13,I4), 66 characters: adverse-event index, comparator index,
// limit rate, comparator rate, method label, exceedance flag. Short record (2I4): the two
// indexes only, for a pair without limits; it reads as 0.0, 0.0, blanks and 0. A rate of
// 10^15 per 1000 or more does not fit F20.4: it is written in its 20 columns with a power of
// ten and 15 significant digits (14 when negative), which the F20.4 read takes, so every
// finite rate comes back to the graphs engine. Indexes of
// 10,000 or more do not fit their I4 fields and are written as asterisks; the reader never
// uses them.
#pragma once

#include <string>
#include <string_view>

namespace LimitsFile {

struct LimitsRecord {
    double limitRate = 0.0;      // first limit value: 1000 x L / R
    double comparatorRate = 0.0; // second limit value: 1000 x C / R
    std::string method;          // 13 characters, "POISSON" and six blanks in a full record
    long long exceedance = 0;    // 1 when C > L
};

[[nodiscard]] std::string fullRecord(
    long long adverseEvent, long long comparator, const LimitsRecord& record);
[[nodiscard]] std::string shortRecord(long long adverseEvent, long long comparator);
// Reads either form; throws FixedColumns::RecordError on a malformed value.
[[nodiscard]] LimitsRecord readLimitsRecord(std::string_view line);

} // namespace LimitsFile
