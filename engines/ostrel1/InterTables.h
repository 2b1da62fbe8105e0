// InterTables: the inter-drug comparison. For each adverse event, the background group (the
// reports of the background drugs, each counted only inside its own time window) against
// each comparator drug (counted whatever the date), with the Poisson upper prediction limit
// of the comparator's AEs; the two tables of inter.tbl and the records of limits.in.
#pragma once

#include "engines/common/CountCells.h"
#include "engines/common/EngineInputs.h"
#include "engines/common/EngineOptions.h"
#include "engines/common/EngineTextFile.h"

#include <string>
#include <string_view>
#include <vector>

namespace InterTables {

// A background report inside its drug's window. A large data.in holds millions of
// them: the date is kept in place rather than as a string of its own.
struct BackgroundRecord {
    double aes = 0.0;    // number of AEs, as read
    double atRisk = 0.0; // number at risk, as read
    int drug = 0;        // the background drug's position in up.sit (from 1)
    unsigned char dateSize = 0;
    char dateText[11] = {}; // "mm/dd/yyyy" from the report's date texts (A2, A2, A4)

    // Sets the date from the month, day and year texts.
    void setDate(std::string_view month, std::string_view day, std::string_view year);
    [[nodiscard]] std::string_view date() const { return std::string_view(dateText, dateSize); }
};

// The background of one adverse event.
struct BackgroundTotals {
    std::vector<BackgroundRecord> records; // in data.in order
    CountCells::CountSum atRisk;           // B: the sum of the records' numbers at risk
    CountCells::CountSum aes;              // S: the sum of the records' AEs
};

// One adverse event with one comparator: the sums of all its reports.
struct PairTotals {
    CountCells::CountSum atRisk; // R
    CountCells::CountSum aes;    // C
    bool hasLimit = false;
    double limit = 0.0; // L, the upper prediction limit of C
    int exceedance = 0; // 1 when C > L
};

// Everything one run computes.
struct InterData {
    EngineInputs::CodeNameList adverseEvents;
    EngineInputs::CodeNameList background;
    EngineInputs::CodeNameList comparators;
    std::vector<BackgroundTotals> backgrounds; // per adverse event
    std::vector<PairTotals> pairs;             // adverse event major: i * comparators + j
    long long minimum = 100;                   // Background Minimum
    std::vector<int> sameNameAs; // per background drug, the first one of the same name (0-based)
    // The names as the background table's cells show them (A64, A32), made once for its
    // many rows by FormatNameCells.
    std::vector<std::string> adverseEventCells;
    std::vector<std::string> backgroundCells;

    PairTotals& pair(int ae, int comparator)
    {
        return pairs[std::size_t(ae) * std::size_t(comparators.size()) + std::size_t(comparator)];
    }
    [[nodiscard]] const PairTotals& pair(int ae, int comparator) const
    {
        return pairs[std::size_t(ae) * std::size_t(comparators.size()) + std::size_t(comparator)];
    }
    // An adverse event is compared when its background's sum at risk reaches the minimum
    // (and holds someone at risk, so that the ratio of exposures exists).
    [[nodiscard]] bool compared(int ae) const
    {
        const double b = backgrounds[std::size_t(ae)].atRisk.value();
        return b >= double(minimum) && b > 0;
    }
};

// Computes the Poisson upper limit L of the comparator's AEs (NumericRoutines::
// PoissonUpperLimit with the background's S AEs, the exposure ratio q = R / B and z = 1.645,
// the one-sided 95 % point) and the exceedance flag of every pair whose adverse event is compared
// and whose comparator has someone at risk.
void ComputeLimits(InterData& data);

// The two tables and limits.in are written group by group; each group's text depends on
// the data alone, so groups can be made on several threads and joined in order. A group's
// text holds its lines with their CR LF ends, with the "-" line in front of every group but
// the first.

// Fills the name cells of InterData.
void FormatNameCells(InterData& data);

// Each background drug's first position (from 0) with the same name: drugs of the same
// name list each other's reports. Fills InterData::sameNameAs.
[[nodiscard]] std::vector<int> SameNameClasses(const EngineInputs::CodeNameList& background);

// The first table (background reports): one group per adverse event (adverse-event major)
// or per background drug; a drug group has a sub-group per adverse event, and lists the
// reports of every background drug of the same name. Each group's text is appended to
// `out`, as are those below.
[[nodiscard]] int BackgroundGroupCount(const InterData& data, bool adverseEventMajor);
void BackgroundGroup(std::string& out, const InterData& data, bool adverseEventMajor, int group);

// The second table (comparison): one group per adverse event or per comparator.
[[nodiscard]] int ComparisonGroupCount(const InterData& data, bool adverseEventMajor);
void ComparisonGroup(std::string& out, const InterData& data, bool adverseEventMajor, int group);

// The records of limits.in of one adverse event (0-based), comparators in order; limits.in
// holds the adverse events in order, whatever the sort order, with no separators.
void LimitsGroup(std::string& out, const InterData& data, int adverseEvent);

} // namespace InterTables
