// EngineRunFrame: what the three engine libraries share around their computations: the
// working-folder paths, the options file, the count lines, the code-and-name lists, the
// time-window records and the guard that keeps every failure inside the library.
//
// Working-folder files are reached as folder + bare name; installed data files (templates,
// the trend table) by bare name from the current directory, which the program keeps at its
// program folder.
#pragma once

#include "DrugWindow.h"
#include "EngineOptions.h"
#include "FixedColumns.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace EngineRunFrame {

// The folder text cut at `length` (and at a NUL within it) with trailing blanks removed;
// a file's path is this text followed directly by its name. Length 0 gives "" (bare names).
std::string workingFolder(const char* folder, std::int32_t length);

// Runs `run` with the working folder and swallows every failure: an engine never throws
// into, aborts or exits its caller. A failure ends the run where it happened.
void runGuarded(const char* folder, std::int32_t length, void (*run)(const std::string& folder));

// True when a file of that bare name exists in the current directory.
bool existsInCurrentDirectory(const char* name);

// Reads options.set (created empty when missing): label lines compared as 21-character
// fields, each followed by a value line read as one free-format integer; a label matching
// none of the four has its value line read and ignored; a later pair overwrites an earlier one.
EngineOptions readEngineOptions(const std::string& path);

// The count line of a selection file (its first line, one free-format integer).
long long readCountLine(const std::string& path);

// A selection file in file order: codes (8 characters) and names (padded to their width).
struct CodeNameList {
    std::vector<std::string> codes;
    std::vector<std::string> names;

    int size() const { return int(codes.size()); }
    // Position (from 1) of the first equal code, 0 when absent.
    int find(std::string_view code) const;

    std::unordered_map<std::string, int> firstPosition; // code -> first position
};

// Reads the count line and then that many (A8,1X,A<nameWidth>) records.
CodeNameList readCodeNameList(const std::string& path, int nameWidth);

// Position (from 1) of the first equal name in `names`, or `absent`.
int findName(const std::vector<std::string>& names, std::string_view name, int absent);

// The general window record (A8,3(1X,I2,1X,I4),3(1X,I2)) and the adverse-event-specific
// one (A64,A8,3(1X,I2,1X,I4),3(1X,I2)).
const FixedColumns::RecordLayout& windowLayout();
const FixedColumns::RecordLayout& specificWindowLayout();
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
    const DrugWindow* find(int drug, int adverseEvent) const;
    const std::vector<DrugWindow>& windows() const { return m_windows; }

private:
    std::vector<DrugWindow> m_windows;
    std::vector<std::vector<int>> m_byDrug; // per drug position, its records in order
};

// The windows of an inter-drug run: the records of time4.sit (adverse-event specific; only
// when `specificLines` > 0) first, then those of time3.sit whose drug is a background drug.
// A time3.sit line of another drug is skipped unread; time4.sit records are all read.
// Drug positions are in `background` (0 when the code is not there); the adverse event of a
// time4.sit record is its name's position in `adverseEvents`, -1 when not there.
DrugWindowTable readInterWindows(const std::string& folder, const CodeNameList& background,
    const CodeNameList& adverseEvents, long long specificLines);

} // namespace EngineRunFrame
