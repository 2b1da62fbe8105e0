// EngineInputs: the input files of an engine run, in one place for both sides: the analysis
// run writes them from the study, the engines read them. Names, record layouts (written and
// read), the options file's labels, and the readers the engines share.
//
// Files (working folder; UTF-8 text, every line ending CR LF):
//   options.set   four label lines, each followed by its value line (a plain integer):
//                 "Background Minimum", "Sort", "Trend Estimator", "Trend Conf Level".
//   pcode.in      adverse events; up.sit, down.sit, well.sit: background, comparator, intra
//                 drugs. The count N (a plain integer), then N selection records.
//   time.sit, time3.sit   general window records (intra, inter).
//   time2.sit, time4.sit  adverse-event specific window records (intra, inter); read when
//                 present, never written by this program.
//   data.in       one data record per report.
// A code is a study ID as eight digits. The writer's layouts zero-fill codes, months, days and
// years; the readers take codes as text (compared as written) and the numbers as numbers.
// The engines pair the records of data.in with the lists by position, so every file lists its
// adverse events and drugs in the one order data.in is grouped in.
#pragma once

#include "engines/common/DataRecordReader.h"
#include "engines/common/DrugWindow.h"
#include "engines/common/EngineOptions.h"
#include "engines/common/EngineTextFile.h"
#include "engines/common/FixedColumns.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace EngineInputs {

inline constexpr const char* kOptionsFile = "options.set";
inline constexpr const char* kAdverseEventsFile = "pcode.in";
inline constexpr const char* kBackgroundFile = "up.sit";
inline constexpr const char* kComparatorFile = "down.sit";
inline constexpr const char* kIntraDrugsFile = "well.sit";
inline constexpr const char* kIntraWindowsFile = "time.sit";
inline constexpr const char* kIntraSpecificWindowsFile = "time2.sit";
inline constexpr const char* kInterWindowsFile = "time3.sit";
inline constexpr const char* kInterSpecificWindowsFile = "time4.sit";
inline constexpr const char* kDataFile = "data.in";
// The result stamp, one line: an engine handed it writes its graph file in the form the
// result windows read, the stamp first (GraphSeriesForm), so that the run need not rewrite it.
inline constexpr const char* kGraphStampFile = "stamp.in";

// The labels of options.set in the order they are written; a reader compares a label line
// with them as 21-character fields.
inline constexpr std::array<const char*, 4> kOptionLabels
    = {"Background Minimum", "Sort", "Trend Estimator", "Trend Conf Level"};
inline constexpr int kOptionLabelWidth = 21;

inline constexpr int kCodeWidth = 8;
inline constexpr int kAdverseEventNameWidth = 64; // pcode.in
inline constexpr int kDrugNameWidth = 32;         // the drug lists

// Selection record: code, blank, name filled with blanks to its width.
// Written (I8.8,1X,A<width>), read (A8,1X,A<width>); width 64 or 32.
[[nodiscard]] const FixedColumns::RecordLayout& selectionRecordWritten(int nameWidth);
[[nodiscard]] const FixedColumns::RecordLayout& selectionRecordRead(int nameWidth);

// General window record, 41 characters: code, then month and year of the display start,
// window start and window end, then their three days.
// Written (I8.8,3(1X,I2.2,1X,I4.4),3(1X,I2.2)), read (A8,3(1X,I2,1X,I4),3(1X,I2)).
[[nodiscard]] const FixedColumns::RecordLayout& windowRecordWritten();
[[nodiscard]] const FixedColumns::RecordLayout& windowRecordRead();
// Adverse-event specific window record: the name (A64) in front of a general record.
[[nodiscard]] const FixedColumns::RecordLayout& specificWindowRecordRead();

// Data record, 77 characters: blank, adverse-event code, blank, drug code, "# of AEs" and
// "# at Risk" in 25 columns each, blank, date as YYYYMMDD. Codes and date are written I8.8.
// A count is written exactly, as the study holds it: the shortest decimal that reads back as
// the same double, with a decimal point, right-aligned in its 25 columns behind at least one
// blank ("388.0", "0.35", "382.221"); one whose decimal would be wider than 24 characters
// (a count very small or very large) with an exponent, its shortest too ("1.2345e-20"). The inter
// engines read the record as (1X,A8,1X,A8,1X,F24.4,1X,F24.4,1X,A4,2A2), the date as texts, the
// intra engine the date as numbers (..., I4,2I2); the decimal point written makes every decimal
// count.
inline constexpr std::size_t kDataAdverseEventAt = 1; // code, 8 digits
inline constexpr std::size_t kDataDrugAt = 10;        // code, 8 digits
inline constexpr std::size_t kDataAesAt = 18;         // "# of AEs", kDataCountWidth columns
inline constexpr std::size_t kDataAtRiskAt = 43;      // "# at Risk", kDataCountWidth columns
inline constexpr std::size_t kDataDateAt = 69;        // YYYYMMDD
inline constexpr std::size_t kDataCountWidth = 25;
inline constexpr std::size_t kDataRecordSize = 77; // without its line end
static_assert(kDataAesAt == kDataDrugAt + 8 && kDataAtRiskAt == kDataAesAt + kDataCountWidth
    && kDataDateAt == kDataAtRiskAt + kDataCountWidth + 1 && kDataRecordSize == kDataDateAt + 8);
// Writes a count over field[0, kDataCountWidth) as the record holds it; false (the field
// unspecified) for an infinity or NaN, which no record can hold.
[[nodiscard]] bool writeDataCount(char* field, double value);
// A whole record, without its line end; codes and date of 0 to 99999999. Throws
// std::invalid_argument for a count writeDataCount refuses.
[[nodiscard]] std::string formatDataRecord(
    long long adverseEvent, long long drug, double aes, double atRisk, long long date);
[[nodiscard]] const FixedColumns::RecordLayout& interDataRecordRead();
[[nodiscard]] const FixedColumns::RecordLayout& intraDataRecordRead();
// The values of a data record as read, by position.
enum DataField : std::size_t { AdverseEvent, Drug, AEs, AtRisk, Year, Month, Day };

// ---- readers (they throw EngineRunError or FixedColumns::RecordError) ----------------------

// Reads options.set (an empty one keeps the defaults; a missing one ends the run): label lines
// compared as 21-character fields, each followed by a value line read as one free-format integer; a
// label matching none of the four has its value line read and ignored; a later pair overwrites an
// earlier one.
[[nodiscard]] EngineOptions readEngineOptions(const std::string& path);

// The count line of a selection file (its first line, one free-format integer).
[[nodiscard]] long long readCountLine(const std::string& path);

// A selection file in file order: codes (8 characters) and names (padded to their width).
struct CodeNameList {
    std::vector<std::string> codes;
    std::vector<std::string> names;

    [[nodiscard]] int size() const { return int(codes.size()); }
    // Position (from 1) of the first equal code, 0 when absent.
    [[nodiscard]] int find(std::string_view code) const;
    // Appends a record; a code met before keeps its first position.
    void append(const std::string& code, const std::string& name);

private:
    void addToTable(std::uint64_t key, int position);

    std::unordered_map<std::string, int> m_firstPosition; // code -> first position
    // Codes of eight bytes (those the program writes), their bytes taken as one number, in
    // an open-addressing table: every record of data.in looks its codes up.
    std::vector<std::uint64_t> m_keys;
    std::vector<int> m_positions; // 0: an empty slot
    std::size_t m_keyCount = 0;
};

// Reads the count line and then that many selection records.
[[nodiscard]] CodeNameList readCodeNameList(const std::string& path, int nameWidth);

// Position (from 1) of the first equal name in `names`, or `absent`.
[[nodiscard]] int findName(
    const std::vector<std::string>& names, std::string_view name, int absent);

// Fills the nine date fields from values[first..first+8] in file order (month and year of
// StartDisplay, StartWindow, EndWindow, then their three days).
void readWindowDates(
    DrugWindow& window, const std::vector<FixedColumns::FieldValue>& values, std::size_t first);

// Windows of one run in lookup order, with a per-drug index so that a lookup costs the
// drug's own records only.
class DrugWindowTable {
public:
    void append(const DrugWindow& window) { m_windows.push_back(window); }
    // Builds the per-drug index; call after the last append. `drugCount` bounds positions.
    void index(int drugCount);
    // The first record whose drug is `drug` and whose adverse event is 0 or `adverseEvent`;
    // nullptr when there is none.
    [[nodiscard]] const DrugWindow* find(int drug, int adverseEvent) const;
    [[nodiscard]] const std::vector<DrugWindow>& windows() const { return m_windows; }

private:
    std::vector<DrugWindow> m_windows;
    std::vector<std::vector<int>> m_byDrug; // per drug position, its records in order
};

// Which general window records are read.
enum class GeneralWindows {
    ListedDrugsOnly, // a line of a drug not in the list is skipped unread
    All,             // every line is read; one of an unlisted drug gets drug 0
};

// The windows of a run: the records of the specific file (only when `specificLines` > 0)
// first, then those of the general file. Drug positions are in `drugs` (0 when the code is
// not there); the adverse event of a specific record is its name's position in
// `adverseEvents`, -1 when not there.
[[nodiscard]] DrugWindowTable readWindows(const std::string& specificPath,
    const std::string& generalPath, const CodeNameList& drugs, const CodeNameList& adverseEvents,
    long long specificLines, GeneralWindows general);

// The inputs of an inter-drug run (both inter engines read them alike).
struct InterInputs {
    EngineOptions options;
    CodeNameList adverseEvents; // pcode.in
    CodeNameList background;    // up.sit
    CodeNameList comparators;   // down.sit
    DrugWindowTable windows;    // time4.sit, then the background drugs' lines of time3.sit
};

// Reads everything of an inter-drug run but data.in: the count lines first (a missing file
// ends the run, naming it), then the options, the lists and the windows. time4.sit is read
// when a file of that name exists in the current directory, and only where the working
// folder has one: it is optional, and never made.
[[nodiscard]] InterInputs readInterInputs(const std::string& folder);

// The inputs of an intra-drug run.
struct IntraInputs {
    EngineOptions options;
    CodeNameList adverseEvents; // pcode.in
    CodeNameList drugs;         // well.sit
    DrugWindowTable windows;    // time2.sit, then every line of time.sit
};

// Reads everything of an intra-drug run but data.in, in the order readInterInputs reads
// (well.sit in place of the two drug lists); time2.sit is read when a file of that name
// exists in the current directory, and only where the working folder has one.
[[nodiscard]] IntraInputs readIntraInputs(const std::string& folder);

// One report of data.in as the inter engines see it.
struct InterReport {
    int adverseEvent = 0; // position in pcode.in (from 1); reports of others are not handed out
    int background = 0;   // position in up.sit, 0 when the drug is no background drug
    int comparator = 0;   // position in down.sit, 0 when the drug is no comparator
    double aes = 0.0;     // number of AEs, as read
    double atRisk = 0.0;  // number at risk, as read
    std::string_view year, month, day; // the date's texts (A4, A2, A2), views of the record
};

// The report of a data record for an inter-drug run; false (report unspecified) for a
// record of an adverse event that is not listed. The date texts are the record's views.
[[nodiscard]] bool interReportOf(const DataRecord& record, const CodeNameList& adverseEvents,
    const CodeNameList& background, const CodeNameList& comparators, InterReport& report);

// A date text of the inter layout (A4 or A2) as a number, as the general integer field
// reads it: a blank text is 0. Throws FixedColumns::RecordError when it is no integer.
[[nodiscard]] int dateTextNumber(std::string_view text);

} // namespace EngineInputs
